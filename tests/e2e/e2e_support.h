// Shared pieces of the end-to-end tests: an instance with the example and
// test specifications, parses that hand back owned results, file reading.
#pragma once

#include "KorvantoSifteron.h"
#include "KorvantoSifteronResult.h"

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>

namespace sfte2e {

using korvanto::sft::CParsedResultItem;
using korvanto::sft::CSifteron;

// Mapping and validation statuses of a field.
constexpr int kNone = 0;
constexpr int kSucceeded = 1;
constexpr int kFailed = 2;

struct ItemRelease {
    void operator()(CParsedResultItem* item) const { item->Release(); }
};
using Result = std::unique_ptr<CParsedResultItem, ItemRelease>;

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Task settings: "mrz" holds the shipped TD3 specification, "json" and
// "xml" the test specifications of JSON-coded and XML attribute content.
inline std::string TaskSettings() {
    auto setting = [](const char* name, const std::string& folder, const char* spec) {
        return std::string("{\"Name\":\"") + name + "\",\"ResourcesPath\":\"" + folder +
               "\",\"CodeSpecifications\":[\"" + spec + "\"]}";
    };
    return "{\"SifteronTaskSettingOptions\":[" + setting("mrz", SFT_SHIPPED_RESOURCES, "MRZ_TD3") + "," +
           setting("json", SFT_E2E_RESOURCES, "LicenceJson") + "," + setting("xml", SFT_E2E_RESOURCES, "PvcXml") +
           "]}";
}

inline std::unique_ptr<CSifteron> MakeInstance() {
    auto instance = std::make_unique<CSifteron>();
    char message[256] = {};
    EXPECT_EQ(instance->InitSettings(TaskSettings().c_str(), message, sizeof message), 0) << message;
    return instance;
}

inline Result Parse(CSifteron& instance, const std::string& text, const char* task, int* code) {
    *code = 1;
    return Result(instance.Parse(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()),
                                 task, code));
}

// Each text gives no result and the code.
inline void ExpectNoResult(CSifteron& instance, std::initializer_list<std::string> texts, const char* task,
                           int expectedCode) {
    for (const std::string& text : texts) {
        int code = 1;
        Result result = Parse(instance, text, task, &code);
        EXPECT_FALSE(result) << text;
        EXPECT_EQ(code, expectedCode) << text;
    }
}

}  // namespace sfte2e
