// Parses through the process-wide default setting, which loads every packed
// specification of build/bin/ParserResources, so that they all compete.
#pragma once

#include "KorvantoSifteron.h"
#include "KorvantoSifteronResult.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace sftshipped {

using korvanto::sft::CParsedResultItem;

// Mapping and validation statuses of a field.
constexpr int kNone = 0;
constexpr int kSucceeded = 1;
constexpr int kFailed = 2;

struct ItemRelease {
    void operator()(CParsedResultItem* item) const { item->Release(); }
};
using Result = std::unique_ptr<CParsedResultItem, ItemRelease>;

struct InstanceDestroy {
    void operator()(void* handle) const { SFT_DestroyInstance(handle); }
};
using Instance = std::unique_ptr<void, InstanceDestroy>;

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An instance without task settings of its own: parses without a task name
// use the default setting.
inline Instance DefaultInstance() { return Instance(SFT_CreateInstance()); }

// Parses with the default setting; *code gets the parse's error code.
inline Result ParseDefault(void* handle, const std::string& text, int* code) {
    *code = 1;
    auto* item = static_cast<korvanto::basic_structures::KTRItemBase*>(
        SFT_Parse(handle, reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()), nullptr,
                  code));
    Result result(item ? dynamic_cast<CParsedResultItem*>(item) : nullptr);
    if (item && !result) item->release();
    return result;
}

}  // namespace sftshipped
