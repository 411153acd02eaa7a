// AADHAAR secure QR numbers, built as the issuing side builds them, parsed
// through the default setting: every record field, the mapped codes, the
// indicator's hashes, and codes of a layout the dedicated library does not
// read.
#include "setting_support.h"

#include "tests/dedicated_conversions/aadhaar_payload.h"

#include <gtest/gtest.h>

#include <string>

namespace sftshipped {
namespace {

using sftv_test::AadhaarPayload;
using sftv_test::QrNumber;

constexpr const char* kEmailHash = "1111111111111111111111111111111111111111111111111111111111111111";
constexpr const char* kMobileHash = "2222222222222222222222222222222222222222222222222222222222222222";

class AadhaarTest : public ::testing::Test {
protected:
    Instance instance = DefaultInstance();

    Result Parse(const std::string& text) {
        int code = 1;
        Result result = ParseDefault(instance.get(), text, &code);
        return ExpectCodeType(std::move(result), code, "AADHAAR_SECURE_QR");
    }
};

TEST_F(AadhaarTest, EveryRecordAttributeIsAField) {
    Result result = Parse(QrNumber(AadhaarPayload().Bytes()));
    ASSERT_TRUE(result);
    ExpectFields(*result, {
                              {"EmailMobileIndicator", "E-mail and mobile", "3", kNone, kSucceeded},
                              {"ReferenceId", "123420190101123456789", nullptr, kNone, kNone},
                              {"FullName", "Asha Rao", nullptr, kNone, kNone},
                              {"DateOfBirth", "01-01-1990", nullptr, kSucceeded, kNone},
                              {"Sex", "Female", "F", kNone, kSucceeded},
                              {"CareOf", "D/O Ravi Rao", nullptr, kNone, kNone},
                              {"District", "Bengaluru", nullptr, kNone, kNone},
                              {"Landmark", "Near Temple", nullptr, kNone, kNone},
                              {"House", "12", nullptr, kNone, kNone},
                              {"Locality", "Indiranagar", nullptr, kNone, kNone},
                              {"PostalCode", "560038", nullptr, kSucceeded, kNone},
                              {"PostOffice", "Indiranagar", nullptr, kNone, kNone},
                              {"State", "Karnataka", nullptr, kNone, kNone},
                              {"Street", "100 Feet Road", nullptr, kNone, kNone},
                              {"SubDistrict", "Bengaluru East", nullptr, kNone, kNone},
                              {"VillageTownCity", "Bengaluru", nullptr, kNone, kNone},
                              {"Photo", "/9j/4EpGSUYA//8=", nullptr, kNone, kNone},
                              {"EmailHash", kEmailHash, nullptr, kSucceeded, kNone},
                              {"MobileHash", kMobileHash, nullptr, kSucceeded, kNone},
                          });
    const char* signature = result->GetFieldValue("Signature");
    ASSERT_NE(signature, nullptr);
    EXPECT_EQ(std::string(signature).size(), 344u);
    EXPECT_EQ(result->GetFieldValidationStatus("Signature"), kSucceeded);
}

// The indicator says which hashes stand before the signature; the photo takes
// the rest.
TEST_F(AadhaarTest, IndicatorPlacesTheHashes) {
    struct Case {
        const char* indicator;
        std::string hashes;
        const char* words;
        const char* email;
        const char* mobile;
    } cases[] = {
        {"0", "", "Neither e-mail nor mobile", "", ""},
        {"1", std::string(32, '\x11'), "E-mail", kEmailHash, ""},
        {"2", std::string(32, '\x22'), "Mobile", "", kMobileHash},
    };
    for (const Case& c : cases) {
        AadhaarPayload payload;
        payload.indicator = c.indicator;
        payload.hashes = c.hashes;
        Result result = Parse(QrNumber(payload.Bytes()));
        ASSERT_TRUE(result) << c.indicator;
        ExpectFields(*result, {
                                  {"EmailMobileIndicator", c.words, c.indicator, kNone, kSucceeded},
                                  {"EmailHash", c.email, nullptr, kSucceeded, kNone},
                                  {"MobileHash", c.mobile, nullptr, kSucceeded, kNone},
                                  {"Photo", "/9j/4EpGSUYA//8=", nullptr, kNone, kNone},
                              });
    }
}

TEST_F(AadhaarTest, Latin1TextReadsAsUtf8AndCodesMapToWords) {
    AadhaarPayload payload;
    payload.fields[1] = "Jos\xE9 D'Souza";
    payload.fields[3] = "T";
    payload.fields[9] = "56003";  // one digit short of a PIN code
    Result result = Parse(QrNumber(payload.Bytes()));
    ASSERT_TRUE(result);
    ExpectFields(*result, {
                              {"FullName", "Jos\xC3\xA9 D'Souza", nullptr, kNone, kNone},
                              {"Sex", "Transgender", "T", kNone, kSucceeded},
                              {"PostalCode", "56003", nullptr, kFailed, kNone},
                          });
}

// A PVC record that was converted before reads like the number it came from.
TEST_F(AadhaarTest, ConvertedRecordReadsAsTheNumber) {
    Result fromNumber = Parse(QrNumber(AadhaarPayload().Bytes()));
    ASSERT_TRUE(fromNumber);
    const char* prefix = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PVC ";
    const std::string record =
        std::string(prefix) +
        "Email_mobile_present_bit_indicator_value=\"0\" co=\"\" dist=\"Pune\" dob=\"1985\" email=\"\" gender=\"M\" "
        "house=\"7\" i=\"\" lm=\"\" loc=\"\" m=\"\" name=\"Ravi Kumar\" pc=\"411001\" po=\"\" referenceId=\"5678\" "
        "s=\"" + std::string(342, 'A') + "==\" state=\"Maharashtra\" street=\"\" subdist=\"\" vtc=\"Pune\" />";
    Result fromRecord = Parse(record);
    ASSERT_TRUE(fromRecord);
    ExpectFields(*fromRecord, {
                                  {"FullName", "Ravi Kumar", nullptr, kNone, kNone},
                                  {"DateOfBirth", "1985", nullptr, kSucceeded, kNone},
                                  {"Sex", "Male", "M", kNone, kSucceeded},
                                  {"VillageTownCity", "Pune", nullptr, kNone, kNone},
                              });
}

// Codes the dedicated library does not read give no result rather than
// fields in the wrong places: a version 2 code starts with "V2" and shifts
// every field by one; a number that is no gzip stream converts to nothing.
TEST_F(AadhaarTest, CodesOfAnotherLayoutGiveNoResult) {
    AadhaarPayload version2;
    version2.indicator = "V2";
    version2.fields.insert(version2.fields.begin(), "3");
    for (const std::string& text : {QrNumber(version2.Bytes()), std::string("1234567890123")}) {
        int code = 1;
        Result result = ParseDefault(instance.get(), text, &code);
        EXPECT_FALSE(result) << text.substr(0, 20) << ": " << (result ? result->GetCodeType() : "");
        EXPECT_NE(code, 0);
    }
}

}  // namespace
}  // namespace sftshipped
