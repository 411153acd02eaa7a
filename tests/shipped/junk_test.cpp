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
        // Machine-readable zones that lack a character, a line or their form.
        {"TD3 zone, line 2 one character short",
         "P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<\nL898902C36UTO7408122F1204159ZE184226B<<<<<1\n"},
        {"TD3 zone, line 1 only", "P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<\n"},
        {"TD3 zone, lines swapped",
         "L898902C36UTO7408122F1204159ZE184226B<<<<<10\nP<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<\n"},
        {"TD3 zone in lower case",
         "p<utoeriksson<<anna<maria<<<<<<<<<<<<<<<<<<<\nl898902c36uto7408122f1204159ze184226b<<<<<10\n"},
        {"TD3 zone with a line of 45 characters",
         "P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<<\nL898902C36UTO7408122F1204159ZE184226B<<<<<10\n"},
        {"TD1 zone without its last line", "I<UTOD231458907<<<<<<<<<<<<<<<\n7408122F1204159UTO<<<<<<<<<<<6\n"},
        {"TD1 zone, line 3 cut short",
         "I<UTOD231458907<<<<<<<<<<<<<<<\n7408122F1204159UTO<<<<<<<<<<<6\nERIKSSON<<ANNA<MARIA<<<<<<<<<\n"},
        {"TD2 zone, line 2 cut short", "I<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<\nD231458907UTO7408122F1204159<<<<<<<\n"},
        {"2 x 36 zone with a passport's code",
         "P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<\nD231458907UTO7408122F1204159<<<<<<<6\n"},
        {"3 x 30 zone with a visa's code",
         "V<UTOD231458907<<<<<<<<<<<<<<<\n7408122F1204159UTO<<<<<<<<<<<6\nERIKSSON<<ANNA<MARIA<<<<<<<<<<\n"},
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
