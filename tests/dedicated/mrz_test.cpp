#include "export_calls.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using sftv_test::Check;
using sftv_test::Convert;

// The specimen documents of ICAO Doc 9303: Anna Maria Eriksson of Utopia.
const std::string kTd3Line2 = "L898902C36UTO7408122F1204159ZE184226B<<<<<10";
const std::string kTd2Line2 = "D231458907UTO7408122F1204159<<<<<<<6";
const std::string kTd1Line1 = "I<UTOD231458907<<<<<<<<<<<<<<<";
const std::string kTd1Line2 = "7408122F1204159UTO<<<<<<<<<<<6";
const std::string kTd1Line3 = "ERIKSSON<<ANNA<MARIA<<<<<<<<<<";

struct CheckDigitCase {
    const char* name;
    std::string text;
    std::string check;
    int expected;
};

void PrintTo(const CheckDigitCase& c, std::ostream* os) { *os << c.name; }

class MrzCheckDigit : public testing::TestWithParam<CheckDigitCase> {};

TEST_P(MrzCheckDigit, WeighsSevenThreeOne) {
    const CheckDigitCase& c = GetParam();
    EXPECT_EQ(Check(SFTV_MRZ_verification, c.text, c.check), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MrzCheckDigit,
    testing::Values(
        // The fields of the TD3 specimen's line 2.
        CheckDigitCase{"DocumentNumber", "L898902C3", "6", 0},
        CheckDigitCase{"DocumentNumberWrongDigit", "L898902C3", "5", -1},
        CheckDigitCase{"BirthDate", "740812", "2", 0},
        CheckDigitCase{"ExpiryDate", "120415", "9", 0},
        CheckDigitCase{"PersonalNumberWithFillers", "ZE184226B<<<<<", "1", 0},
        // TD2 specimen document number.
        CheckDigitCase{"Td2DocumentNumber", "D23145890", "7", 0},
        // The filler counts 0, so an all-filler field sums to 0 and the
        // filler check reads as 0 as well.
        CheckDigitCase{"FillerFieldFillerCheck", "<<<<<<<<<<<<<<", "<", 0},
        CheckDigitCase{"FillerCheckNonZeroSum", "L898902C3", "<", -1},
        // Lower case letters are no MRZ characters and count 0: "l" is not "L".
        CheckDigitCase{"LowerCaseCountsZero", "l898902C3", "6", -1},
        // The check text is read like atoi: blanks, a sign, digits up to the
        // first other byte.
        CheckDigitCase{"CheckWithBlanksAndSign", "L898902C3", " +6", 0},
        CheckDigitCase{"CheckWithTrailingText", "L898902C3", "6<", 0},
        CheckDigitCase{"CheckIsWholeNumberNotFirstDigit", "L898902C3", "61", -1},
        CheckDigitCase{"CheckNegative", "L898902C3", "-6", -1},
        CheckDigitCase{"EmptyTextEmptyCheck", "", "", 0},
        CheckDigitCase{"HugeCheckNumber", "L898902C3", "99999999999999999999", -1}),
    [](const testing::TestParamInfo<CheckDigitCase>& info) { return std::string(info.param.name); });

TEST(MrzCheckDigit, ReadsNoFurtherThanTheGivenLengths) {
    // Only "L898902C3" and "6" are given; the bytes after them must not count.
    const char text[] = "L898902C3XYZ";
    const char check[] = "67";
    int result = -1;
    SFTV_MRZ_verification(text, 9, check, 1, &result);
    EXPECT_EQ(result, 0);
}

TEST(MrzCheckDigit, ZeroBytesInsideTheTextAreCharacters) {
    // A zero byte counts 0 like a filler but still takes its weight's place.
    const std::string withZero("L898902C3\0", 10);
    EXPECT_EQ(Check(SFTV_MRZ_verification, withZero, "6"), 0);
    const std::string shifted = std::string("\0\0", 2) + "L898902C3";
    EXPECT_EQ(Check(SFTV_MRZ_verification, shifted, "6"), -1);
}

TEST(MrzComposite, SpecimenLinesPass) {
    EXPECT_EQ(Check(SFTV_MRZ_TD3_compositeVerification, kTd3Line2, "0"), 0);
    EXPECT_EQ(Check(SFTV_MRZ_TD3_compositeVerification, kTd3Line2, "1"), -1);
    EXPECT_EQ(Check(SFTV_MRZ_TD2_compositeVerification, kTd2Line2, "6"), 0);
    EXPECT_EQ(Check(SFTV_MRZ_TD2_compositeVerification, kTd2Line2, "5"), -1);
}

TEST(MrzComposite, CoversOnlyTheCompositeFields) {
    // Nationality (10-12) and sex (20) are outside the composite, so changing
    // them keeps the check; a change to the birth date does not.
    std::string td3 = kTd3Line2;
    td3.replace(10, 3, "XYZ");
    td3[20] = 'M';
    EXPECT_EQ(Check(SFTV_MRZ_TD3_compositeVerification, td3, "0"), 0);
    td3[15] = '5';
    EXPECT_EQ(Check(SFTV_MRZ_TD3_compositeVerification, td3, "0"), -1);

    // TD2 ends its composite at 34: the final check digit at 35 is outside.
    std::string td2 = kTd2Line2;
    td2[35] = '9';
    EXPECT_EQ(Check(SFTV_MRZ_TD2_compositeVerification, td2, "6"), 0);
}

TEST(MrzComposite, NeedsTheWholeCompositeButNotTheFinalDigit) {
    // The last composite byte is 42 (TD3) and 34 (TD2): one byte less fails
    // without reading past the text.
    EXPECT_EQ(Check(SFTV_MRZ_TD3_compositeVerification, kTd3Line2.substr(0, 43), "0"), 0);
    EXPECT_EQ(Check(SFTV_MRZ_TD3_compositeVerification, kTd3Line2.substr(0, 42), "0"), -1);
    EXPECT_EQ(Check(SFTV_MRZ_TD3_compositeVerification, kTd3Line2.substr(0, 40), "0"), -1);
    EXPECT_EQ(Check(SFTV_MRZ_TD2_compositeVerification, kTd2Line2.substr(0, 35), "6"), 0);
    EXPECT_EQ(Check(SFTV_MRZ_TD2_compositeVerification, kTd2Line2.substr(0, 34), "6"), -1);
    EXPECT_EQ(Check(SFTV_MRZ_TD2_compositeVerification, "", "0"), -1);
}

TEST(MrzTd1Composite, SpecimenTextVerifiesWithItsCompositeDigit) {
    const auto converted = Convert(SFTV_MRZ_TD1_getFieldForCompositeCheck, kTd1Line1 + kTd1Line2);
    ASSERT_EQ(converted.result, 0);
    ASSERT_TRUE(converted.hasOutput);
    // Line 1 from position 5, then line 2 without sex (7) and nationality (15-17)
    // and without the composite digit (29).
    EXPECT_EQ(converted.output, "D231458907<<<<<<<<<<<<<<<" "7408122" "1204159" "<<<<<<<<<<<");
    EXPECT_EQ(Check(SFTV_MRZ_verification, converted.output, kTd1Line2.substr(29, 1)), 0);
}

TEST(MrzTd1Composite, ReadsOnlyTheFirstSixtyBytes) {
    const auto twoLines = Convert(SFTV_MRZ_TD1_getFieldForCompositeCheck, kTd1Line1 + kTd1Line2);
    const auto threeLines =
        Convert(SFTV_MRZ_TD1_getFieldForCompositeCheck, kTd1Line1 + kTd1Line2 + kTd1Line3);
    EXPECT_EQ(threeLines.result, 0);
    EXPECT_EQ(threeLines.output, twoLines.output);
}

TEST(MrzTd1Composite, ShortInputGivesNoOutput) {
    for (const std::string& input : {std::string(), (kTd1Line1 + kTd1Line2).substr(0, 59)}) {
        const auto converted = Convert(SFTV_MRZ_TD1_getFieldForCompositeCheck, input);
        EXPECT_EQ(converted.result, -1) << input.size();
        EXPECT_FALSE(converted.hasOutput) << input.size();
    }
}

}  // namespace
