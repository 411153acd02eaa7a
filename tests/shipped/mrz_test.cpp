// The shipped MRZ specifications (TD1, TD2, TD3, MRV-A, MRV-B) through the
// default setting, where every shipped specification competes: the fields of
// specimens and of zones that use the rarer rules, OCR layouts of one zone,
// and one wrong check digit at a time.
#include "shipped_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sftshipped {
namespace {

std::string Lines(const std::vector<std::string>& lines, const std::string& end = "\n") {
    std::string text;
    for (const std::string& line : lines) text += line + end;
    return text;
}

// ICAO Doc 9303 specimens, as given in its Parts 4 to 7.
const std::vector<std::string> kTd1 = {"I<UTOD231458907<<<<<<<<<<<<<<<", "7408122F1204159UTO<<<<<<<<<<<6",
                                       "ERIKSSON<<ANNA<MARIA<<<<<<<<<<"};
const std::vector<std::string> kTd2 = {"I<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<", "D231458907UTO7408122F1204159<<<<<<<6"};
const std::vector<std::string> kTd3 = {"P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<",
                                       "L898902C36UTO7408122F1204159ZE184226B<<<<<10"};
const std::vector<std::string> kMrvA = {"V<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<",
                                        "L898902C<3UTO6908061F9406236ZE184226B<<<<<<<"};
const std::vector<std::string> kMrvB = {"V<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<", "L898902C<3UTO6908061F9406236ZE184226"};

struct Expected {
    const char* path;
    const char* value;
    int validation;
};

struct ZoneCase {
    const char* what;
    std::vector<std::string> lines;
    const char* codeType;
    std::vector<Expected> fields;
};

TEST(MrzTest, ZonesGiveTheirTypeAndFields) {
    // Zones other than the specimens carry made-up data with valid check digits.
    const ZoneCase cases[] = {
        {"TD1 specimen", kTd1, "MRZ_TD1",
         {{"DocumentCode", "Identity card", kNone},
          {"IssuingState", "Utopia", kNone},
          {"DocumentNumber", "D23145890", kSucceeded},
          {"OptionalData1", "", kNone},
          {"Nationality", "Utopia", kNone},
          {"Surname", "ERIKSSON", kNone},
          {"GivenNames", "ANNA MARIA", kNone},
          {"Composite", "D231458907<<<<<<<<<<<<<<<74081221204159<<<<<<<<<<<", kSucceeded}}},
        {"TD1 with a 12-character document number",
         {"I<UTOD23145890<7349<<<<<<<<<<<", "7408122F1204159UTO<<<<<<<<<<<6", "ERIKSSON<<ANNA<MARIA<<<<<<<<<<"},
         "MRZ_TD1",
         {{"DocumentNumber", "D23145890734", kSucceeded},
          {"DocumentNumberCheckDigit", "9", kNone},
          {"OptionalData1", "", kNone},
          {"Composite", "D23145890<7349<<<<<<<<<<<74081221204159<<<<<<<<<<<", kSucceeded}}},
        {"TD1 with a long document number and optional data after it",
         {"I<UTOABC123456<7892<XY<Z<<<<<<", "7408122F1204159UTO<<<<<<<<<<<6", "ERIKSSON<<ANNA<MARIA<<<<<<<<<<"},
         "MRZ_TD1",
         {{"DocumentNumber", "ABC123456789", kSucceeded},
          {"DocumentNumberCheckDigit", "2", kNone},
          {"OptionalData1", "XY Z", kNone},
          {"Composite", nullptr, kSucceeded}}},
        {"TD2 specimen", kTd2, "MRZ_TD2",
         {{"DocumentNumber", "D23145890", kSucceeded},
          {"Surname", "ERIKSSON", kNone},
          {"GivenNames", "ANNA MARIA", kNone},
          {"OptionalData", "", kNone},
          {"Composite", "D231458907UTO7408122F1204159<<<<<<<", kSucceeded}}},
        {"TD2 with a 12-character document number",
         {"I<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<", "D23145890<UTO7408122F12041597349<<<2"}, "MRZ_TD2",
         {{"DocumentNumber", "D23145890734", kSucceeded},
          {"DocumentNumberCheckDigit", "9", kNone},
          {"Nationality", "Utopia", kNone},
          {"OptionalData", "", kNone},
          {"Composite", nullptr, kSucceeded}}},
        {"TD2 with an 11-character document number and optional data after it",
         {"I<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<", "D23145890<UTO7408122F1204159735<AB<1"}, "MRZ_TD2",
         {{"DocumentNumber", "D2314589073", kSucceeded},
          {"DocumentNumberCheckDigit", "5", kNone},
          {"OptionalData", "AB", kNone}}},
        {"TD3 specimen", kTd3, "MRZ_TD3",
         {{"DocumentCode", "Passport", kNone},
          {"Surname", "ERIKSSON", kNone},
          {"GivenNames", "ANNA MARIA", kNone},
          {"DocumentNumber", "L898902C3", kSucceeded},
          {"Sex", "Female", kNone},
          {"PersonalNumber", "ZE184226B", kSucceeded},
          {"Composite", "L898902C36UTO7408122F1204159ZE184226B<<<<<1", kSucceeded}}},
        // ICAO's one-letter code for Germany, and an empty personal number
        // whose check digit may be '<' or '0'.
        {"TD3 with an empty personal number checked by '<'",
         {"P<D<<MUSTERMANN<<ERIKA<<<<<<<<<<<<<<<<<<<<<<", "C01X00T478D<<6408125F2702283<<<<<<<<<<<<<<<4"}, "MRZ_TD3",
         {{"IssuingState", "Germany", kNone},
          {"Nationality", "Germany", kNone},
          {"PersonalNumber", "", kSucceeded},
          {"PersonalNumberCheckDigit", "", kNone},
          {"Composite", nullptr, kSucceeded}}},
        {"TD3 with an empty personal number checked by '0'",
         {"P<D<<MUSTERMANN<<ERIKA<<<<<<<<<<<<<<<<<<<<<<", "C01X00T478D<<6408125F2702283<<<<<<<<<<<<<<04"}, "MRZ_TD3",
         {{"PersonalNumber", "", kSucceeded}, {"PersonalNumberCheckDigit", "0", kNone}, {"Composite", nullptr, kSucceeded}}},
        {"TD3 with a surname that fills the name field",
         {"P<UTOERIKSSONWITHAVERYLONGSURNAMEFILLINGTHEF", "L898902C36UTO7408122F1204159ZE184226B<<<<<10"}, "MRZ_TD3",
         {{"Surname", "ERIKSSONWITHAVERYLONGSURNAMEFILLINGTHEF", kNone}, {"GivenNames", nullptr, kNone}}},
        {"MRV-A specimen", kMrvA, "MRZ_MRVA",
         {{"DocumentCode", "Visa", kNone},
          {"DocumentNumber", "L898902C", kSucceeded},
          {"DateOfBirth", "690806", kSucceeded},
          {"DateOfExpiry", "940623", kSucceeded},
          {"OptionalData", "ZE184226B", kNone}}},
        {"MRV-B specimen", kMrvB, "MRZ_MRVB",
         {{"DocumentCode", "Visa", kNone},
          {"DocumentNumber", "L898902C", kSucceeded},
          {"GivenNames", "ANNA MARIA", kNone},
          {"OptionalData", "ZE184226", kNone}}},
        // Zones of one size are told apart by their document code alone.
        {"TD3 zone with a visa's code", {"V" + kTd3[0].substr(1), kTd3[1]}, "MRZ_MRVA",
         {{"DocumentNumber", "L898902C3", kSucceeded}, {"OptionalData", "ZE184226B     10", kNone}}},
        {"TD2 zone with a visa's code", {"V" + kTd2[0].substr(1), kTd2[1]}, "MRZ_MRVB",
         {{"DocumentNumber", "D23145890", kSucceeded}, {"OptionalData", "6", kNone}}},
    };
    Instance instance = DefaultInstance();
    for (const ZoneCase& c : cases) {
        int code = 1;
        Result result = ParseDefault(instance.get(), Lines(c.lines), &code);
        ASSERT_TRUE(result) << c.what << ": code " << code;
        EXPECT_STREQ(result->GetCodeType(), c.codeType) << c.what;
        for (const Expected& field : c.fields) {
            const char* value = result->GetFieldValue(field.path);
            if (!field.value && field.validation == kNone) {
                EXPECT_EQ(value, nullptr) << c.what << ": " << field.path;
            } else if (field.value) {
                ASSERT_NE(value, nullptr) << c.what << ": " << field.path;
                EXPECT_STREQ(value, field.value) << c.what << ": " << field.path;
            }
            EXPECT_EQ(result->GetFieldValidationStatus(field.path), field.validation) << c.what << ": " << field.path;
        }
        EXPECT_EQ(std::string(result->GetJsonString()).find("VS_FAILED"), std::string::npos) << c.what;
    }
}

TEST(MrzTest, OcrLayoutsOfAZoneGiveTheSameResult) {
    const std::vector<std::string> zones[] = {kTd1, kTd2, kTd3, kMrvA, kMrvB};
    Instance instance = DefaultInstance();
    for (const std::vector<std::string>& zone : zones) {
        int code = 1;
        Result plain = ParseDefault(instance.get(), Lines(zone), &code);
        ASSERT_TRUE(plain) << zone[0];
        std::string padded;
        for (const std::string& line : zone) padded += "  " + line + " \t\r\n\r\n";
        const std::string layouts[] = {
            Lines(zone, "\r\n"),
            padded,
            "Scanned page 1 of 1\nName: Erika\n\n" + Lines(zone) + "-- end of scan --\n",
            Lines(zone, ""),  // lines run together
            Lines(zone, "") + "\n",
        };
        for (const std::string& text : layouts) {
            Result result = ParseDefault(instance.get(), text, &code);
            ASSERT_TRUE(result) << text;
            EXPECT_STREQ(result->GetJsonString(), plain->GetJsonString()) << text;
        }
    }
}

TEST(MrzTest, AWrongDigitFailsTheFieldsItCoversAndKeepsTheType) {
    struct Case {
        const char* what;
        const std::vector<std::string>& zone;
        const char* codeType;
        size_t line;
        size_t position;
        std::vector<std::string> failing;
    };
    const Case cases[] = {
        {"TD1 document number", kTd1, "MRZ_TD1", 0, 7, {"DocumentNumber", "Composite"}},
        {"TD1 document number check digit", kTd1, "MRZ_TD1", 0, 14, {"DocumentNumber", "Composite"}},
        {"TD1 birth check digit", kTd1, "MRZ_TD1", 1, 6, {"DateOfBirth", "Composite"}},
        {"TD1 expiry date", kTd1, "MRZ_TD1", 1, 9, {"DateOfExpiry", "Composite"}},
        {"TD1 composite check digit", kTd1, "MRZ_TD1", 1, 29, {"Composite"}},
        {"TD2 document number check digit", kTd2, "MRZ_TD2", 1, 9, {"DocumentNumber", "Composite"}},
        {"TD2 birth date", kTd2, "MRZ_TD2", 1, 15, {"DateOfBirth", "Composite"}},
        {"TD2 expiry check digit", kTd2, "MRZ_TD2", 1, 27, {"DateOfExpiry", "Composite"}},
        {"TD2 composite check digit", kTd2, "MRZ_TD2", 1, 35, {"Composite"}},
        {"TD3 document number", kTd3, "MRZ_TD3", 1, 1, {"DocumentNumber", "Composite"}},
        {"TD3 birth check digit", kTd3, "MRZ_TD3", 1, 19, {"DateOfBirth", "Composite"}},
        {"TD3 expiry date", kTd3, "MRZ_TD3", 1, 22, {"DateOfExpiry", "Composite"}},
        {"TD3 personal number", kTd3, "MRZ_TD3", 1, 30, {"PersonalNumber", "Composite"}},
        {"TD3 personal number check digit", kTd3, "MRZ_TD3", 1, 42, {"PersonalNumber", "Composite"}},
        {"TD3 composite check digit", kTd3, "MRZ_TD3", 1, 43, {"Composite"}},
        {"MRV-A document number check digit", kMrvA, "MRZ_MRVA", 1, 9, {"DocumentNumber"}},
        {"MRV-A birth date", kMrvA, "MRZ_MRVA", 1, 14, {"DateOfBirth"}},
        {"MRV-B expiry check digit", kMrvB, "MRZ_MRVB", 1, 27, {"DateOfExpiry"}},
        {"TD3 sex, covered by no check digit", kTd3, "MRZ_TD3", 1, 20, {}},
    };
    const char* const checked[] = {"DocumentNumber", "DateOfBirth", "DateOfExpiry", "PersonalNumber", "Composite"};
    Instance instance = DefaultInstance();
    for (const Case& c : cases) {
        std::vector<std::string> zone = c.zone;
        char& changed = zone[c.line][c.position];
        changed = changed == 'F' ? 'M' : changed == '9' ? '0' : static_cast<char>(changed + 1);
        int code = 1;
        Result result = ParseDefault(instance.get(), Lines(zone), &code);
        ASSERT_TRUE(result) << c.what << ": code " << code;
        EXPECT_STREQ(result->GetCodeType(), c.codeType) << c.what;
        for (const char* field : checked) {
            if (!result->GetFieldValue(field)) continue;
            bool fails = false;
            for (const std::string& name : c.failing) fails = fails || name == field;
            EXPECT_EQ(result->GetFieldValidationStatus(field), fails ? kFailed : kSucceeded) << c.what << ": " << field;
        }
    }
}

// The record functions read a result of SFT_Parse through the core-library
// record that holds it third.
TEST(MrzTest, RecordFunctionsReadAParseResult) {
    void* handle = SFT_CreateInstance();
    ASSERT_NE(handle, nullptr);
    const std::string text = Lines(kTd3);
    int code = 1;
    auto* item = static_cast<korvanto::basic_structures::KTRItemBase*>(SFT_Parse(
        handle, reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()), nullptr, &code));
    SFT_DestroyInstance(handle);  // the result outlives the instance
    ASSERT_NE(item, nullptr) << code;
    EXPECT_EQ(code, 0);
    const void* record[3] = {nullptr, nullptr, static_cast<const CParsedResultItem*>(item->GetCapturedItem())};
    EXPECT_STREQ(SFT_PRI_GetFieldValue(record, "Sex"), "Female");
    EXPECT_STREQ(SFT_PRI_GetFieldRawValue(record, "Sex"), "F");
    EXPECT_EQ(SFT_PRI_GetFieldMappingStatus(record, "Sex"), kSucceeded);
    EXPECT_STREQ(SFT_PRI_GetFieldRawValue(record, "line2.nationality"), "UTO");
    EXPECT_EQ(SFT_PRI_GetFieldValidationStatus(record, "DateOfExpiry"), kSucceeded);
    EXPECT_EQ(SFT_PRI_GetFieldValue(record, "NoSuchField"), nullptr);
    item->release();
}

}  // namespace
}  // namespace sftshipped
