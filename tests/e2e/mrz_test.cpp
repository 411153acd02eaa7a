// The shipped TD3 passport specification on the ICAO 9303 specimen.
#include "e2e_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sfte2e {
namespace {

constexpr int kPreProcessFailed = -90005;

const std::string kLine1 = "P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<";
const std::string kLine2 = "L898902C36UTO7408122F1204159ZE184226B<<<<<10";

// The fields whose check digits the specification verifies.
const char* const kCheckedFields[] = {"DocumentNumber", "DateOfBirth", "DateOfExpiry", "OptionalData", "Line2"};

class MrzTest : public ::testing::Test {
protected:
    std::unique_ptr<CSifteron> instance = MakeInstance();
};

TEST_F(MrzTest, SpecimenGivesEveryFieldWithValidCheckDigits) {
    int code = 1;
    Result result = Parse(*instance, ReadFile(SFT_SAMPLES_DIR "/td3_specimen_passport.txt"), "mrz", &code);
    ASSERT_TRUE(result) << code;
    EXPECT_EQ(code, 0);
    EXPECT_STREQ(result->GetCodeType(), "MRZ_TD3");

    struct Field {
        const char* path;
        const char* value;
        const char* rawValue;
        int validation;
        int mapping;
    };
    const Field fields[] = {
        {"Line1", kLine1.c_str(), kLine1.c_str(), kNone, kNone},
        {"Line1.DocumentCode", "Passport", "P<", kNone, kSucceeded},
        {"IssuingState", "UTO", "UTO", kNone, kNone},
        {"Name", "ERIKSSON, ANNA MARIA", "ERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<", kNone, kNone},
        {"Line2", kLine2.c_str(), kLine2.c_str(), kSucceeded, kNone},
        {"Line2.DocumentNumber", "L898902C3", "L898902C3", kSucceeded, kNone},
        {"documentnumbercheckdigit", "6", "6", kNone, kNone},
        {"Nationality", "UTO", "UTO", kNone, kNone},
        {"DateOfBirth", "740812", "740812", kSucceeded, kNone},
        {"DateOfBirthCheckDigit", "2", "2", kNone, kNone},
        {"Sex", "Female", "F", kNone, kSucceeded},
        {"DateOfExpiry", "120415", "120415", kSucceeded, kNone},
        {"DateOfExpiryCheckDigit", "9", "9", kNone, kNone},
        {"OptionalData", "ZE184226B<<<<<", "ZE184226B<<<<<", kSucceeded, kNone},
        {"OptionalDataCheckDigit", "1", "1", kNone, kNone},
        {"CompositeCheckDigit", "0", "0", kNone, kNone},
    };
    for (const Field& f : fields) {
        ASSERT_NE(result->GetFieldValue(f.path), nullptr) << f.path;
        EXPECT_STREQ(result->GetFieldValue(f.path), f.value) << f.path;
        EXPECT_STREQ(result->GetFieldRawValue(f.path), f.rawValue) << f.path;
        EXPECT_EQ(result->GetFieldValidationStatus(f.path), f.validation) << f.path;
        EXPECT_EQ(result->GetFieldMappingStatus(f.path), f.mapping) << f.path;
    }
    EXPECT_EQ(result->GetFieldValue("fullCodeString"), kLine1 + kLine2);
}

TEST_F(MrzTest, SpecimenJsonMatchesTheGoldenFile) {
    int code = 1;
    Result result = Parse(*instance, ReadFile(SFT_SAMPLES_DIR "/td3_specimen_passport.txt"), "mrz", &code);
    ASSERT_TRUE(result) << code;
    EXPECT_EQ(std::string(result->GetJsonString()), ReadFile(SFT_TEST_DATA_DIR "/td3_specimen.expected.json"));
}

TEST_F(MrzTest, LayoutsOfTheSameZoneGiveTheSameFields) {
    const std::string layouts[] = {
        kLine1 + kLine2,
        kLine1 + "\r\n" + kLine2 + "\r\n",
        "MRZ:\n" + kLine1 + "\n" + kLine2 + "\nend",
    };
    for (const std::string& text : layouts) {
        int code = 1;
        Result result = Parse(*instance, text, "mrz", &code);
        ASSERT_TRUE(result) << text;
        EXPECT_STREQ(result->GetFieldValue("DocumentNumber"), "L898902C3") << text;
        EXPECT_EQ(result->GetFieldValidationStatus("Line2"), kSucceeded) << text;
    }
}

TEST_F(MrzTest, AWrongCharacterFailsTheFieldsThatCoverIt) {
    struct Case {
        const char* what;
        size_t position;  // in line 2
        char replacement;
        std::vector<std::string> failing;
    };
    // The composite check digit covers every other check digit, so line 2
    // fails with each of them.
    const Case cases[] = {
        {"document number check digit", 9, '5', {"DocumentNumber", "Line2"}},
        {"document number", 1, '7', {"DocumentNumber", "Line2"}},
        {"birth date check digit", 19, '3', {"DateOfBirth", "Line2"}},
        {"birth date", 18, '3', {"DateOfBirth", "Line2"}},
        {"expiry date check digit", 27, '8', {"DateOfExpiry", "Line2"}},
        {"optional data check digit", 42, '2', {"OptionalData", "Line2"}},
        {"composite check digit", 43, '1', {"Line2"}},
        {"sex, covered by no check digit", 20, 'M', {}},
    };
    for (const Case& c : cases) {
        std::string line2 = kLine2;
        line2[c.position] = c.replacement;
        int code = 1;
        Result result = Parse(*instance, kLine1 + "\n" + line2 + "\n", "mrz", &code);
        ASSERT_TRUE(result) << c.what << ": " << code;
        for (const char* field : kCheckedFields) {
            bool fails = false;
            for (const std::string& name : c.failing) fails = fails || name == field;
            EXPECT_EQ(result->GetFieldValidationStatus(field), fails ? kFailed : kSucceeded) << c.what << ": " << field;
        }
        const std::string json = result->GetJsonString();
        EXPECT_EQ(json.find("VS_FAILED") != std::string::npos, !c.failing.empty()) << c.what;
    }
}

TEST_F(MrzTest, TextsThatAreNoTd3ZoneGiveNoResult) {
    ExpectNoResult(*instance, {
        "hello world",
        kLine1,                                 // one line only
        kLine2 + "\n" + kLine1,                 // lines swapped
        "p<utoeriksson<<anna<maria<<<<<<<<<<<<<<<<<<<\nl898902c36uto7408122f1204159ze184226b<<<<<10",
        kLine1.substr(0, 43) + "\n" + kLine2,   // line 1 one character short
        "I<UTOD231458907<<<<<<<<<<<<<<<" "7408122F1204159UTO<<<<<<<<<<<6" "ERIKSSON<<ANNA<MARIA<<<<<<<<<<",  // TD1
    }, "mrz", kPreProcessFailed);
}

TEST(MrzRecordTest, ExportedFunctionsReadTheFieldsOfAParse) {
    void* handle = SFT_CreateInstance();
    ASSERT_NE(handle, nullptr);
    char message[256] = {};
    ASSERT_EQ(SFT_InitSettings(handle, TaskSettings().c_str(), message, sizeof message), 0) << message;
    const std::string text = kLine1 + "\n" + kLine2;
    int code = 1;
    auto* item = static_cast<korvanto::basic_structures::KTRItemBase*>(SFT_Parse(
        handle, reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()), "mrz", &code));
    SFT_DestroyInstance(handle);  // the result outlives the instance
    ASSERT_NE(item, nullptr) << code;
    EXPECT_EQ(code, 0);
    // The field functions read a core-library record that holds the item
    // third.
    const void* record[3] = {nullptr, nullptr, static_cast<const CParsedResultItem*>(item->GetCapturedItem())};
    EXPECT_STREQ(SFT_PRI_GetFieldValue(record, "Sex"), "Female");
    EXPECT_STREQ(SFT_PRI_GetFieldRawValue(record, "Sex"), "F");
    EXPECT_EQ(SFT_PRI_GetFieldMappingStatus(record, "Sex"), kSucceeded);
    EXPECT_EQ(SFT_PRI_GetFieldValidationStatus(record, "DateOfExpiry"), kSucceeded);
    EXPECT_EQ(SFT_PRI_GetFieldValue(record, "NoSuchField"), nullptr);
    item->release();
}

}  // namespace
}  // namespace sfte2e
