// Texts that are no code of any shipped type give no result through the
// default setting, whichever specifications compete for them.
#include "shipped_support.h"

#include <gtest/gtest.h>

#include <string>

namespace sftshipped {
namespace {

TEST(JunkTest, TextsOfNoShippedTypeGiveNoResult) {
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"a greeting", "hello world"},
        {"a run of digits", std::string(60, '7')},
        // As long as a VIN, and its check digit even holds.
        {"a run of digits as long as a VIN", std::string(17, '7')},
        {"filler only", std::string(88, '<')},
        {"a licence barcode header without subfiles", "@\n\x1e\rANSI 636000100001"},
        {"bytes of every value", [] {
             std::string bytes;
             for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
             return bytes;
         }()},
    };
    Instance instance = DefaultInstance();
    for (const Case& c : cases) {
        int code = 1;
        Result result = ParseDefault(instance.get(), c.text, &code);
        EXPECT_FALSE(result) << c.what << ": " << (result ? result->GetCodeType() : "");
        EXPECT_NE(code, 0) << c.what;
    }
}

}  // namespace
}  // namespace sftshipped
