// What every export of the dedicated library keeps: the version text, the
// handling of unusable arguments, output ownership and re-entrancy.
#include "export_calls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using sftv_test::Check;
using sftv_test::CheckFunction;
using sftv_test::Convert;
using sftv_test::ConversionFunction;

TEST(Version, SameStaticTextEveryCall) {
    const char* first = KV_GetLibVersion();
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first, "1.2.30");
    EXPECT_EQ(KV_GetLibVersion(), first);
}

TEST(FreeString, IgnoresNull) {
    SFTV_freeString(nullptr);
    char* empty = nullptr;
    SFTV_freeString(&empty);
    EXPECT_EQ(empty, nullptr);
}

const CheckFunction kChecks[] = {
    SFTV_MRZ_verification, SFTV_MRZ_TD2_compositeVerification,
    SFTV_MRZ_TD3_compositeVerification, SFTV_VIN_verification, SFTV_LRC_verification,
};

const ConversionFunction kConversions[] = {
    SFTV_MRZ_TD1_getFieldForCompositeCheck, SFTV_VIN_getModelYear,
};

TEST(Checks, UnreadableArgumentsAreInvalid) {
    const char text[] = "L898902C3";
    for (CheckFunction check : kChecks) {
        int result = 99;
        check(text, -1, "6", 1, &result);
        EXPECT_EQ(result, -1);
        result = 99;
        check(text, 9, "6", -1, &result);
        EXPECT_EQ(result, -1);
        result = 99;
        check(nullptr, 9, "6", 1, &result);
        EXPECT_EQ(result, -1);
        // A null pointer with length 0 is simply the empty text.
        result = 99;
        check(nullptr, 0, nullptr, 0, &result);
        EXPECT_NE(result, 99);
        // Without a place for the result there is nothing to do.
        check(text, 9, "6", 1, nullptr);
    }
}

// The exports read the caller's bytes in place: exactly the counted bytes,
// never up to a zero byte. Each text here is followed by bytes that would
// change the result if they were read.
TEST(Checks, ReadExactlyTheCountedBytes) {
    struct Case {
        const char* name;
        CheckFunction check;
        std::string text;  // the counted bytes come first
        int textLength;
        std::string checkText;
        int checkLength;
        int expected;
    };
    const Case cases[] = {
        {"check digit", SFTV_MRZ_verification, "L898902C3ZZZ", 9, "69", 1, 0},
        {"composite", SFTV_MRZ_TD3_compositeVerification,
         "L898902C36UTO7408122F1204159ZE184226B<<<<<10<", 44, "07", 1, 0},
        {"VIN", SFTV_VIN_verification, "1M8GDM9AXKP0427887", 17, "X7", 1, 0},
        {"LRC", SFTV_LRC_verification, std::string("AB\x03", 3), 2, std::string("\x03\x00", 2), 1, 0},
        // Counted as empty: the pointers' bytes are not read at all.
        {"empty check text", SFTV_MRZ_verification, "0<<", 1, "0", 0, 0},
    };
    for (const Case& c : cases) {
        int result = 99;
        c.check(c.text.data(), c.textLength, c.checkText.data(), c.checkLength, &result);
        EXPECT_EQ(result, c.expected) << c.name;
    }
}

TEST(Conversions, ReadExactlyTheCountedBytes) {
    // 59 bytes are one too few for the composite text; the 60th is not read.
    const std::string td1 = "I<UTOD231458907<<<<<<<<<<<<<<<7408122F1204159UTO<<<<<<<<<<<6";
    char* output = nullptr;
    int length = 0;
    int result = 99;
    SFTV_MRZ_TD1_getFieldForCompositeCheck(td1.data(), 59, &output, &length, &result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(output, nullptr);
    EXPECT_EQ(Convert(SFTV_MRZ_TD1_getFieldForCompositeCheck, td1).result, 0);

    // Only the first counted byte names the model year.
    result = 99;
    SFTV_VIN_getModelYear("UA", 1, &output, &length, &result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(output, nullptr);
}

TEST(Conversions, UnreadableArgumentsLeaveTheOutputAlone) {
    const std::string input(90, 'A');
    char sentinel[] = "caller's";
    for (ConversionFunction convert : kConversions) {
        char* output = sentinel;
        int length = 8;
        int result = 99;
        convert(input.data(), -1, &output, &length, &result);
        EXPECT_EQ(result, -1);
        convert(nullptr, 90, &output, &length, &result);
        EXPECT_EQ(result, -1);
        EXPECT_EQ(output, sentinel);
        EXPECT_EQ(length, 8);

        result = 99;
        convert(input.data(), 90, nullptr, &length, &result);
        EXPECT_EQ(result, -1);
        result = 99;
        convert(input.data(), 90, &output, nullptr, &result);
        EXPECT_EQ(result, -1);
        EXPECT_EQ(output, sentinel);

        convert(input.data(), 90, &output, &length, nullptr);
        EXPECT_EQ(output, sentinel);
    }
}

TEST(Conversions, FailureLeavesTheCallersPresetOutput) {
    char sentinel[] = "caller's";
    char* output = sentinel;
    int length = 8;
    int result = 99;
    SFTV_VIN_getModelYear("U", 1, &output, &length, &result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(output, sentinel);
    EXPECT_EQ(length, 8);
}

TEST(Conversions, OutputEndsWithAZeroByteNotCounted) {
    char* output = nullptr;
    int length = 0;
    int result = -1;
    SFTV_VIN_getModelYear("9", 1, &output, &length, &result);
    ASSERT_EQ(result, 0);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(static_cast<size_t>(length), std::strlen(output));
    SFTV_freeString(&output);
    EXPECT_EQ(output, nullptr);
}

TEST(Exports, CallsOnManyThreadsAgree) {
    // No state between calls: every thread must see the single-thread results.
    const std::string vin = "1M8GDM9AXKP042788";
    const std::string td1 = "I<UTOD231458907<<<<<<<<<<<<<<<7408122F1204159UTO<<<<<<<<<<<6";
    const int vinResult = Check(SFTV_VIN_verification, vin, "X");
    const std::string td1Text = Convert(SFTV_MRZ_TD1_getFieldForCompositeCheck, td1).output;
    const std::string years = Convert(SFTV_VIN_getModelYear, "A").output;

    std::vector<int> failures(8, 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < failures.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                if (Check(SFTV_VIN_verification, vin, "X") != vinResult ||
                    Check(SFTV_MRZ_verification, "L898902C3", "6") != 0 ||
                    Convert(SFTV_MRZ_TD1_getFieldForCompositeCheck, td1).output != td1Text ||
                    Convert(SFTV_VIN_getModelYear, "A").output != years) {
                    ++failures[t];
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int f : failures) EXPECT_EQ(f, 0);
}

}  // namespace
