#include "export_calls.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace {

using sftv_test::Check;
using sftv_test::Convert;

struct VinCase {
    const char* name;
    std::string vin;
    std::string check;
    int expected;
};

void PrintTo(const VinCase& c, std::ostream* os) { *os << c.name; }

class VinCheckDigit : public testing::TestWithParam<VinCase> {};

TEST_P(VinCheckDigit, MatchesWeightedSumModEleven) {
    const VinCase& c = GetParam();
    EXPECT_EQ(Check(SFTV_VIN_verification, c.vin, c.check), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VinCheckDigit,
    testing::Values(
        // The classic example of the check-digit calculation: remainder 10.
        VinCase{"RemainderTenWithX", "1M8GDM9AXKP042788", "X", 0},
        VinCase{"RemainderTenWithXAndMore", "1M8GDM9AXKP042788", "XYZ", 0},
        VinCase{"RemainderTenWithLowerX", "1M8GDM9AXKP042788", "x", -1},
        VinCase{"RemainderTenWithDigits", "1M8GDM9AXKP042788", "10", -1},
        // Published VINs whose ninth byte is their check digit.
        VinCase{"Honda", "1HGCM82633A004352", "3", 0},
        VinCase{"HondaWrongDigit", "1HGCM82633A004352", "4", -1},
        VinCase{"Chevrolet", "5GZCZ43D13S812715", "1", 0},
        VinCase{"AllOnes", "11111111111111111", "1", 0},
        // The classic VIN with its last digit changed to give remainder 0:
        // 'X' reads as the number 0, so it passes like '0'.
        VinCase{"RemainderZeroWithZero", "1M8GDM9AXKP042783", "0", 0},
        VinCase{"RemainderZeroWithX", "1M8GDM9AXKP042783", "X", 0},
        VinCase{"RemainderZeroWithOne", "1M8GDM9AXKP042783", "1", -1},
        // I, O and Q count 0 but are accepted bytes: same sum as with '0'.
        VinCase{"LetterICountsZero", "1HGCM82633A0I4352", "3", 0},
        // Not a VIN: wrong length or a byte outside '0'-'9', 'A'-'Z'.
        VinCase{"SixteenBytes", "WDB1234567890123", "0", -20},
        VinCase{"EighteenBytes", "1HGCM82633A0043520", "3", -20},
        VinCase{"Empty", "", "3", -20},
        VinCase{"LowerCase", "1hgcm82633a004352", "3", -20},
        VinCase{"Hyphen", "1HGCM-2633A004352", "3", -20},
        VinCase{"ZeroByte", std::string("1HGCM82633A00435\0", 17), "3", -20}),
    [](const testing::TestParamInfo<VinCase>& info) { return std::string(info.param.name); });

int CurrentLocalYear() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_year + 1900;
}

// The years a code stands for: first, then every 30 years up to this year.
std::string ExpectedYears(int first) {
    std::string years = std::to_string(first);
    for (int year = first + 30; year <= CurrentLocalYear(); year += 30) years += "," + std::to_string(year);
    return years;
}

TEST(VinModelYear, ListsEveryCycleUpToThisYear) {
    struct Case {
        std::string code;
        int firstYear;
    } cases[] = {
        {"A", 1980}, {"H", 1987}, {"J", 1988}, {"R", 1994},
        {"Y", 2000}, {"1", 2001}, {"9", 2009},
        {"RXYZ", 1994},  // only the first byte is read
    };
    for (const Case& c : cases) {
        const auto converted = Convert(SFTV_VIN_getModelYear, c.code);
        EXPECT_EQ(converted.result, 0) << c.code;
        EXPECT_EQ(converted.output, ExpectedYears(c.firstYear)) << c.code;
    }
}

TEST(VinModelYear, FirstYearIsWrittenEvenInTheFuture) {
    // '9' is 2009 and its next cycle 2039; 'A' gets 2010 from 2010 on.
    EXPECT_EQ(Convert(SFTV_VIN_getModelYear, "9").output.substr(0, 4), "2009");
    const std::string a = Convert(SFTV_VIN_getModelYear, "A").output;
    EXPECT_EQ(a.substr(0, 9), "1980,2010");
}

TEST(VinModelYear, NoCodeGivesNoOutput) {
    // U, Z and 0 are never year codes; I, O, Q never VIN letters.
    for (const std::string& code : {std::string(), std::string("U"), std::string("Z"), std::string("0"),
                                    std::string("I"), std::string("O"), std::string("Q"),
                                    std::string("a"), std::string("\0", 1)}) {
        const auto converted = Convert(SFTV_VIN_getModelYear, code);
        EXPECT_EQ(converted.result, -1) << "code byte count " << code.size();
        EXPECT_FALSE(converted.hasOutput);
    }
}

TEST(Lrc, ComparesExclusiveOrWithFirstCheckByte) {
    struct Case {
        std::string text;
        std::string check;
        int expected;
    } cases[] = {
        {"\x01\x02\x03", "", 0},        // xor 0 against the empty check's zero byte
        {"", "", 0},
        {"ABC", "@", 0},               // 0x41 ^ 0x42 ^ 0x43 = 0x40
        {"ABC", "@junk", 0},           // only the first check byte counts
        {"ABC", "A", -1},
        {"AB", "", -1},
        {"\xff\x0f", "\xf0", 0},       // bytes above 0x7f
        {std::string("\x00\x41", 2), "A", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Check(SFTV_LRC_verification, c.text, c.check), c.expected)
            << "text bytes " << c.text.size() << " check '" << c.check << "'";
    }
}

TEST(Lrc, CheckWithZeroByteFirst) {
    EXPECT_EQ(Check(SFTV_LRC_verification, "\x01\x02\x03", std::string("\0X", 2)), 0);
}

}  // namespace
