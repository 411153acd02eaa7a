#include "parser/api/error_output.h"

#include <gtest/gtest.h>

#include <cstring>

using korvanto::sft::ErrorOutput;
using korvanto::sft::WriteError;

namespace {

TEST(WriteError, CopiesOnlyAWholeMessage) {
    struct Case {
        int bufferLength;
        const char* expected;
    } cases[] = {
        {3, "xxxxxxx"},  // "OK." needs 4 bytes
        {4, "OK."},
        {8, "OK."},
        {0, "xxxxxxx"},
        {-1, "xxxxxxx"},
    };
    for (const auto& c : cases) {
        char buffer[8] = "xxxxxxx";
        int code = 1;
        WriteError(ErrorOutput{&code, buffer, c.bufferLength}, "OK.", -7);
        EXPECT_EQ(code, -7);
        EXPECT_STREQ(buffer, c.expected) << c.bufferLength;
    }
    WriteError(ErrorOutput{nullptr, nullptr, 100}, "no destinations", -1);
}

}  // namespace
