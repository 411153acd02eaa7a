#include "KorvantoSifteron.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

using korvanto::sft::CSifteron;
using korvanto::sft::CSifteronEx;
using korvanto::sft::CSifteronModule;

namespace {

const unsigned char kSomeBytes[] = "P<UTO";

TEST(Api, VersionTextsAgree) {
    EXPECT_STREQ(SFT_GetVersion(), "2.4.30.2755");
    EXPECT_STREQ(KV_GetLibVersion(), "2.4.30.2755");
    EXPECT_STREQ(CSifteronModule::GetVersion(), "2.4.30.2755");
}

// Run on its own (as CTest runs every case), these are the process's first
// instances: both threads initialise the cryptography library and load the
// default setting once, without a race (ThreadSanitizer checks in CI).
TEST(Api, FirstInstancesOnTwoThreads) {
    void* handles[2] = {nullptr, nullptr};
    std::thread other([&handles] { handles[0] = SFT_CreateInstance(); });
    handles[1] = SFT_CreateInstance();
    other.join();
    for (void* handle : handles) {
        EXPECT_NE(handle, nullptr);
        SFT_DestroyInstance(handle);
    }
}

TEST(Api, NullHandles) {
    char buffer[16] = "untouched";
    EXPECT_EQ(SFT_InitSettings(nullptr, "{}", buffer, sizeof buffer), -10002);
    EXPECT_EQ(SFT_InitSettingsFromFile(nullptr, "x", buffer, sizeof buffer), -10002);
    EXPECT_EQ(SFT_ResetSettings(nullptr), -10002);
    EXPECT_STREQ(buffer, "untouched");
    int code = 12345;
    EXPECT_EQ(SFT_Parse(nullptr, kSomeBytes, 5, nullptr, &code), nullptr);
    EXPECT_EQ(code, 12345) << "the code destination is untouched for a null handle";
    SFT_DestroyInstance(nullptr);
}

TEST(Api, EmptyOrNegativeInputIsRejected) {
    void* handle = SFT_CreateInstance();
    ASSERT_NE(handle, nullptr);
    struct Case {
        const unsigned char* bytes;
        int length;
    } cases[] = {{kSomeBytes, 0}, {nullptr, 5}, {kSomeBytes, -1}, {kSomeBytes, -2147483647 - 1}};
    for (const auto& c : cases) {
        int code = 0;
        EXPECT_EQ(SFT_Parse(handle, c.bytes, c.length, nullptr, &code), nullptr);
        EXPECT_EQ(code, -90004) << c.length;
        EXPECT_EQ(SFT_Parse(handle, c.bytes, c.length, nullptr, nullptr), nullptr);
    }
    auto* instance = static_cast<CSifteronEx*>(handle);
    int code = 0;
    EXPECT_EQ(instance->Parse(kSomeBytes, 0, nullptr, &code), nullptr);
    EXPECT_EQ(code, -90004);
    code = 0;
    EXPECT_EQ(instance->parseInner(kSomeBytes, -5, nullptr, &code), nullptr);
    EXPECT_EQ(code, -90004);
    SFT_DestroyInstance(handle);
}

TEST(Api, NamedTaskSettingThatDoesNotExist) {
    void* handle = SFT_CreateInstance();
    int code = 0;
    EXPECT_EQ(SFT_Parse(handle, kSomeBytes, 5, "NoSuchTask", &code), nullptr);
    EXPECT_EQ(code, -10036);
    SFT_DestroyInstance(handle);
}

TEST(Api, FreeStringClearsThePointer) {
    char* text = static_cast<char*>(std::malloc(4));
    SFT_FreeString(&text);
    EXPECT_EQ(text, nullptr);
    SFT_FreeString(&text);  // a null text pointer is ignored
    SFT_FreeString(nullptr);
}

TEST(Api, ResetLoadTemplateAndCertificate) {
    CSifteronEx instance;
    EXPECT_EQ(instance.ResetSettings(), 0);
    char first[] = "first";
    char* names[] = {first, nullptr};
    EXPECT_EQ(instance.LoadTemplate(names, 2), 0);
    EXPECT_EQ(instance.LoadTemplate(names, 0), 0);
    EXPECT_EQ(instance.LoadTemplate(nullptr, 3), 0);
    EXPECT_EQ(instance.LoadCodeMap(names, 1), 0);
    const unsigned char certificate[] = {1, 2, 3};
    instance.SetCertificate(certificate, 3);
    instance.SetCertificate(nullptr, 3);
    instance.SetCertificate(certificate, 0);
    instance.SetCertificate(certificate, -1);
}

}  // namespace
