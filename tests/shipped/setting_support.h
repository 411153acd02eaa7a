// Parses through one task setting of a resource folder: a shipped
// specification beside test-made files, or a test-only derivative.
#pragma once

#include "shipped_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

namespace sftshipped {

using korvanto::sft::CSifteron;

constexpr const char* kTask = "test";

// An instance whose only task setting, kTask, loads the specification from
// the folder.
inline std::unique_ptr<CSifteron> SettingInstance(const std::string& folder, const std::string& specification) {
    auto instance = std::make_unique<CSifteron>();
    const std::string settings = "{\"SifteronTaskSettingOptions\":[{\"Name\":\"" + std::string(kTask) +
                                 "\",\"ResourcesPath\":\"" + folder + "\",\"CodeSpecifications\":[\"" +
                                 specification + "\"]}]}";
    char message[256] = {};
    EXPECT_EQ(instance->InitSettings(settings.c_str(), message, sizeof message), 0) << message;
    return instance;
}

inline Result ParseTask(CSifteron& instance, const std::string& text, int* code) {
    *code = 1;
    return Result(instance.Parse(reinterpret_cast<const unsigned char*>(text.data()),
                                 static_cast<int>(text.size()), kTask, code));
}

// The parse gave a result, of the code type.
inline Result ExpectCodeType(Result result, int code, const char* codeType) {
    EXPECT_TRUE(result) << "code " << code;
    if (result) {
        EXPECT_STREQ(result->GetCodeType(), codeType);
    }
    return result;
}

}  // namespace sftshipped
