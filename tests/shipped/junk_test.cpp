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
        {"a JSON document", R"({"data": {"name": "x", "items": [1, 2]}, "sig": "none"})"},
        {"a seal's shape without its members", R"({"data": {"hdr": {}, "msg": {}}, "sig": {"sigvl": ""}})"},
        {"an XML element", R"(<?xml version="1.0" encoding="UTF-8"?> <PVC name="x" dob="1990"/>)"},
        {"the size of a licence barcode, as text", std::string(720, 'A')},
        {"the size of a licence barcode, bytes that decrypt to no record", std::string(720, '\x90')},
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
