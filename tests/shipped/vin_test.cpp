// The shipped VIN specification through the default setting: the sections of
// a VIN, its check digit, and the texts that are no VIN.
#include "shipped_support.h"

#include <gtest/gtest.h>

#include <string>

namespace sftshipped {
namespace {

// Made up, with a valid check digit (4) and the model-year code G.
const std::string kVin = "1KV2A4B54GN123456";

std::string WithCharacter(std::string vin, size_t index, char c) {
    vin[index] = c;
    return vin;
}

class VinTest : public ::testing::Test {
protected:
    Instance instance = DefaultInstance();
};

TEST_F(VinTest, SectionsOfANorthAmericanVin) {
    int code = 1;
    Result result = ParseDefault(instance.get(), kVin, &code);
    ASSERT_TRUE(result) << code;
    EXPECT_STREQ(result->GetCodeType(), "VIN");

    ExpectFields(*result, {
        {"VehicleIdentificationNumber", kVin.c_str(), nullptr, kSucceeded, kNone},
        {"WorldManufacturerIdentifier", "1KV", nullptr, kSucceeded, kNone},
        {"Region", "North America", "1", kNone, kSucceeded},
        {"Country", "United States", "1K", kNone, kSucceeded},
        {"VehicleDescriptorSection", "2A4B5", nullptr, kSucceeded, kNone},
        {"CheckDigit", "4", nullptr, kSucceeded, kNone},
        {"ModelYear", "1986,2016", "G", kSucceeded, kNone},
        {"PlantCode", "N", nullptr, kSucceeded, kNone},
        {"SerialNumber", "123456", nullptr, kSucceeded, kNone},
    });
}

// Each text is a VIN; the table says which checks fail.
TEST_F(VinTest, ChecksOfAlteredAndForeignVins) {
    struct Case {
        const char* what;
        std::string text;
        int vin;             // VehicleIdentificationNumber: check digit and alphabet
        const char* failed;  // the section whose own rule fails, or null
        const char* country;
    };
    const Case cases[] = {
        {"blanks and line ends around it", "  " + kVin + " \r\n", kSucceeded, nullptr, "United States"},
        {"check digit altered", WithCharacter(kVin, 8, '5'), kFailed, nullptr, "United States"},
        {"serial altered", WithCharacter(kVin, 16, '7'), kFailed, nullptr, "United States"},
        {"check digit X where 4 is due", WithCharacter(kVin, 8, 'X'), kFailed, nullptr, "United States"},
        // The check reads a letter as 0; this VIN's sum leaves remainder 0.
        {"letter where a check digit 0 is due", "WVWZZZ1KZAW123457", kFailed, "CheckDigit", "Germany"},
        {"O in the descriptor", WithCharacter(kVin, 5, 'O'), kFailed, "VehicleDescriptorSection", "United States"},
        {"I in the serial", WithCharacter(kVin, 12, 'I'), kFailed, "SerialNumber", "United States"},
        {"Q as the plant", WithCharacter(kVin, 10, 'Q'), kFailed, "PlantCode", "United States"},
        {"U, no model-year code", WithCharacter(kVin, 9, 'U'), kFailed, "ModelYear", "United States"},
        // Remainder 10: the check digit is X.
        {"check digit X", "JKSNA12BXEK012357", kSucceeded, nullptr, "Japan"},
    };
    for (const Case& c : cases) {
        int code = 1;
        Result result = ParseDefault(instance.get(), c.text, &code);
        ASSERT_TRUE(result) << c.what << ": code " << code;
        EXPECT_STREQ(result->GetCodeType(), "VIN") << c.what;
        EXPECT_EQ(result->GetFieldValidationStatus("VehicleIdentificationNumber"), c.vin) << c.what;
        for (const char* section : {"WorldManufacturerIdentifier", "VehicleDescriptorSection", "CheckDigit",
                                    "ModelYear", "PlantCode", "SerialNumber"}) {
            const bool fails = c.failed && std::string(section) == c.failed;
            EXPECT_EQ(result->GetFieldValidationStatus(section), fails ? kFailed : kSucceeded)
                << c.what << ": " << section;
        }
        EXPECT_STREQ(result->GetFieldValue("Country"), c.country) << c.what;
    }
}

TEST_F(VinTest, ModelYearCodesGiveTheirYearsEveryThirtyYears) {
    struct Case {
        char code;
        const char* years;
    };
    // The years run up to the current one, so these hold from 2025 to 2039.
    const Case cases[] = {{'A', "1980,2010"}, {'H', "1987,2017"}, {'S', "1995,2025"}, {'9', "2009"}};
    for (const Case& c : cases) {
        std::string text = WithCharacter(kVin, 9, c.code);
        int code = 1;
        Result result = ParseDefault(instance.get(), text, &code);
        ASSERT_TRUE(result) << c.code;
        EXPECT_STREQ(result->GetFieldValue("ModelYear"), c.years) << c.code;
        EXPECT_EQ(result->GetFieldValidationStatus("ModelYear"), kSucceeded) << c.code;
    }
}

TEST_F(VinTest, RegionAndCountryFromTheFirstCharacters) {
    struct Case {
        const char* wmi;
        const char* region;
        const char* country;  // null: a block that was never allocated
    };
    const Case cases[] = {
        {"2T1", "North America", "Canada"},  {"3VW", "North America", "Mexico"},
        {"SAL", "Europe", "United Kingdom"}, {"VF1", "Europe", "France"},
        {"VX1", "Europe", "Serbia"},         {"V21", "Europe", "Serbia"},
        {"ZFA", "Europe", "Italy"},          {"LVS", "Asia", "China"},
        {"9BW", "South America", "Brazil"},  {"93H", "South America", "Brazil"},
        {"AAV", "Africa", "South Africa"},   {"6T1", "Oceania", "Australia"},
        {"AP1", "Africa", nullptr},
    };
    for (const Case& c : cases) {
        const std::string text = c.wmi + kVin.substr(3);
        int code = 1;
        Result result = ParseDefault(instance.get(), text, &code);
        ASSERT_TRUE(result) << c.wmi;
        EXPECT_STREQ(result->GetFieldValue("Region"), c.region) << c.wmi;
        if (c.country) {
            EXPECT_STREQ(result->GetFieldValue("Country"), c.country) << c.wmi;
            EXPECT_EQ(result->GetFieldMappingStatus("Country"), kSucceeded) << c.wmi;
        } else {
            EXPECT_EQ(result->GetFieldMappingStatus("Country"), kFailed) << c.wmi;
        }
    }
}

TEST_F(VinTest, TextsThatAreNoVinGiveNoVin) {
    const std::string cases[] = {
        kVin.substr(0, 16),
        kVin + "7",
        "1kv2a4b54gn123456",
        "VIN: " + kVin,
        kVin + "\n" + kVin,
        "12345678901234567",
    };
    for (const std::string& text : cases) EXPECT_NE(ParsedCodeType(instance.get(), text), "VIN") << text;
}

}  // namespace
}  // namespace sftshipped
