// The South African licence specification. No encrypted barcode can be made
// without the issuer's key, so its fields are read from decrypted records
// through a derivative that names the dedicated library's walk of such
// records; the shipped specification itself must refuse everything else.
#include "setting_support.h"

#include "tests/dedicated_conversions/licence_samples.h"

#include <gtest/gtest.h>

#include <string>

namespace sftshipped {
namespace {

using namespace sftv_test;

class SaLicenceTest : public ::testing::Test {
protected:
    std::unique_ptr<CSifteron> instance = SettingInstance(SFT_SHIPPED_TEST_RESOURCES, "SA_DRIVING_LICENCE_TEST");

    Result Parse(const std::string& record) {
        int code = 1;
        Result result = ParseTask(*instance, record, &code);
        return ExpectCodeType(std::move(result), code, "SA_DRIVING_LICENCE");
    }
};

TEST_F(SaLicenceTest, EveryMemberOfTheRecordIsAField) {
    Result result = Parse(TypicalPersonalSection() + TypicalDateSection());
    ASSERT_TRUE(result);
    ExpectFields(*result, {
                              {"VehicleLicences.VehicleCode1", "A", nullptr, kNone, kNone},
                              {"VehicleRestriction1", "0", nullptr, kNone, kNone},
                              {"DateOfFirstIssue1", "20100101", nullptr, kSucceeded, kNone},
                              {"VehicleCode2", "B", nullptr, kNone, kNone},
                              {"VehicleRestriction2", "1", nullptr, kNone, kNone},
                              {"DateOfFirstIssue2", "20120304", nullptr, kSucceeded, kNone},
                              {"Surname", "SMITH", nullptr, kNone, kNone},
                              {"Initials", "J", nullptr, kNone, kNone},
                              {"ProfessionalDrivingPermitCodes", "", nullptr, kNone, kNone},
                              {"IdIssuingState", "ZA", nullptr, kNone, kNone},
                              {"IssuingState", "ZA", nullptr, kNone, kNone},
                              {"DocumentNumber", "12345678AB", nullptr, kNone, kNone},
                              {"IdNumber", "8001015009087", nullptr, kNone, kNone},
                              {"IdNumberType", "2", nullptr, kNone, kNone},
                              {"DriverRestrictionCodes", "00", nullptr, kNone, kNone},
                              {"ProfessionalDrivingPermitExpiry", "", nullptr, kNone, kNone},
                              {"LicenceIssueNumber", "01", nullptr, kNone, kNone},
                              {"DateOfBirth", "19800101", nullptr, kSucceeded, kNone},
                              {"DateOfIssue", "20200101", nullptr, kSucceeded, kNone},
                              {"DateOfExpiry", "20250101", nullptr, kSucceeded, kNone},
                              {"Sex", "Male", "01", kNone, kSucceeded},
                          });
    // The record's own member names do not reach the result.
    EXPECT_EQ(std::string(result->GetJsonString()).find("licenseNumber"), std::string::npos);
}

// Codes, restrictions and issue dates pair up by position; the shortest list
// decides how many vehicle licences there are.
TEST_F(SaLicenceTest, VehicleLicencesPairCodesRestrictionsAndDates) {
    const std::string threeDates = Nibbles({2, 0, 1, 0, 0, 1, 0, 1, 2, 0, 1, 2, 0, 3, 0, 4, 2, 0, 1, 4, 0, 5, 0, 6,
                                            A, A, 0, 0, A, 0, 1, 1, 9, 8, 0, 0, 1, 0, 1, 2, 0, 2, 0, 0, 1, 0, 1, 2,
                                            0, 2, 5, 0, 1, 0, 1, 0, 2, 0});
    const std::string holder = E1 + "NDLOVU" + E0 + "T" + E0 + E1 + "ZA" + E0 + "ZA" + E0;
    const std::string numbers = E1 + "40230000XY" + E0 + "9202204720083" + IdEnd + threeDates;
    const std::string restrictions = "0" + E0 + "1";  // two of them
    struct Case {
        const char* what;
        std::string record;
        int licences;
        const char* lastCode;
        const char* lastDate;
    } cases[] = {
        {"three codes, two restrictions, three dates",
         "A" + E0 + "B" + E0 + "EB" + E0 + holder + restrictions + numbers, 2, "B", "20120304"},
        {"one code, three restrictions, three dates",
         "C1" + E0 + holder + "2" + E0 + restrictions + numbers, 1, "C1", "20100101"},
    };
    for (const Case& c : cases) {
        Result result = Parse(c.record);
        ASSERT_TRUE(result) << c.what;
        EXPECT_STREQ(result->GetFieldValue("Surname"), "NDLOVU") << c.what;
        EXPECT_STREQ(result->GetFieldValue("Sex"), "Female") << c.what;
        const std::string last = std::to_string(c.licences);
        const char* code = result->GetFieldValue(("VehicleCode" + last).c_str());
        ASSERT_NE(code, nullptr) << c.what;
        EXPECT_STREQ(code, c.lastCode) << c.what;
        EXPECT_STREQ(result->GetFieldValue(("DateOfFirstIssue" + last).c_str()), c.lastDate) << c.what;
        EXPECT_EQ(result->GetFieldValue(("VehicleCode" + std::to_string(c.licences + 1)).c_str()), nullptr) << c.what;
    }
}

TEST_F(SaLicenceTest, RecordWithoutVehicleRestrictionsHasNoVehicleLicences) {
    const std::string record = "A" + E0 + E1 + "SMITH" + E0 + "J" + E0 + E1 + "ZA" + E0 + "ZA" + E0 + E1 +
                               "12345678AB" + E0 + "8001015009087" + IdEnd + TypicalDateSection();
    Result result = Parse(record);
    ASSERT_TRUE(result);
    EXPECT_STREQ(result->GetFieldValue("DocumentNumber"), "12345678AB");
    EXPECT_EQ(result->GetFieldValue("VehicleCode1"), nullptr);
}

// A walk that finds no birth date or expiry date of eight digits read bytes
// that were no licence record.
TEST_F(SaLicenceTest, RecordWithoutItsDatesIsRefused) {
    const std::string noBirthDate = Nibbles({2, 0, 1, 0, 0, 1, 0, 1, A, A, 0, 0, A, 0, 1, A, 2, 0, 2, 0, 0, 1, 0,
                                             1, 2, 0, 2, 5, 0, 1, 0, 1, 0, 1});
    for (const std::string& record : {TypicalPersonalSection() + noBirthDate, std::string(40, 'x')}) {
        int code = 1;
        Result result = ParseTask(*instance, record, &code);
        EXPECT_FALSE(result);
        EXPECT_EQ(code, -90005);
    }
}

// The shipped specification decrypts only a 720-byte barcode; nothing else
// reaches its fields.
TEST(SaLicenceShippedTest, OnlyABarcodeOfItsSizeIsDecrypted) {
    auto instance = SettingInstance(SFT_SHIPPED_RESOURCES, "SA_DRIVING_LICENCE");
    const std::string decrypted = TypicalPersonalSection() + TypicalDateSection();
    const std::string high(720, '\x90');
    for (const std::string& text : {decrypted, std::string(720, 'A'), high, high.substr(1), high + 'x'}) {
        int code = 1;
        Result result = ParseTask(*instance, text, &code);
        EXPECT_FALSE(result) << text.size();
        EXPECT_EQ(code, -90005) << text.size();
    }
}

}  // namespace
}  // namespace sftshipped
