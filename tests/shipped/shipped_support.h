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
#include <vector>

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

// The code type the default setting gives the text; empty when no result.
inline std::string ParsedCodeType(void* handle, const std::string& text) {
    int code = 1;
    Result result = ParseDefault(handle, text, &code);
    return result ? result->GetCodeType() : "";
}

// One field of a result as a test expects it.
struct ExpectedField {
    const char* path;
    const char* value;     // null: the field has no value
    const char* rawValue;  // null: as the value
    int validation;
    int mapping;
};

inline void ExpectFields(const CParsedResultItem& result, const std::vector<ExpectedField>& fields,
                         const std::string& context = "") {
    for (const ExpectedField& f : fields) {
        const char* value = result.GetFieldValue(f.path);
        if (!f.value) {
            EXPECT_EQ(value, nullptr) << context << f.path;
            continue;
        }
        ASSERT_NE(value, nullptr) << context << f.path;
        EXPECT_STREQ(value, f.value) << context << f.path;
        EXPECT_STREQ(result.GetFieldRawValue(f.path), f.rawValue ? f.rawValue : f.value) << context << f.path;
        EXPECT_EQ(result.GetFieldValidationStatus(f.path), f.validation) << context << f.path;
        EXPECT_EQ(result.GetFieldMappingStatus(f.path), f.mapping) << context << f.path;
    }
}

}  // namespace sftshipped
