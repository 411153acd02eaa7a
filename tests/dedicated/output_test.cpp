#include "dedicated/common/output.h"

#include "KorvantoSifteronVestrel.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using korvanto::sftv::WriteOutput;

TEST(WriteOutput, CopiesEveryByteAndEndsWithZero) {
    const std::string text("a\0b\xff", 4);
    char* output = nullptr;
    int length = -5;
    ASSERT_TRUE(WriteOutput(text, &output, &length));
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(length, 4);
    EXPECT_EQ(std::string(output, 4), text);
    EXPECT_EQ(output[4], '\0');
    SFTV_freeString(&output);
    EXPECT_EQ(output, nullptr);
}

TEST(WriteOutput, EmptyTextGivesAZeroByte) {
    char* output = nullptr;
    int length = -5;
    ASSERT_TRUE(WriteOutput("", &output, &length));
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(output[0], '\0');
    SFTV_freeString(&output);
}

TEST(WriteOutput, NullDestinationsAreRefusedAndLeftAlone) {
    char* output = nullptr;
    int length = 7;
    EXPECT_FALSE(WriteOutput("x", nullptr, &length));
    EXPECT_EQ(length, 7);
    EXPECT_FALSE(WriteOutput("x", &output, nullptr));
    EXPECT_EQ(output, nullptr);
}

}  // namespace
