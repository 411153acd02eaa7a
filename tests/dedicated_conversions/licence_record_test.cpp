#include "KorvantoSifteronVestrel.h"
#include "tests/dedicated/export_calls.h"
#include "tests/dedicated_conversions/licence_samples.h"

#include "tests/support/json_text.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <map>
#include <string>

using namespace sftv_test;

namespace {

std::string Walk(const std::string& record) {
    const Converted converted = Convert(SFTV_SOUTH_AFRICA_DL_Test, record);
    EXPECT_EQ(converted.result, 0);
    EXPECT_TRUE(converted.hasOutput);
    return converted.output;
}

using test_support::ParseJson;

using Members = std::map<std::string, std::string>;

void ExpectMembers(const std::string& record, const Members& expected) {
    const Json::Value json = ParseJson(Walk(record));
    for (const auto& [name, value] : expected) EXPECT_EQ(json[name].asString(), value) << name;
}

std::string VehicleCodes(const Json::Value& json) {
    std::string codes;
    for (const auto& licence : json["vehicleLicense"]) codes += licence["vehicleCode"].asString() + ",";
    return codes;
}

}  // namespace

TEST(LicenceRecordWalk, WritesTheCompactRecord) {
    EXPECT_EQ(Walk(TypicalPersonalSection() + TypicalDateSection()), kTypicalRecordJson);
}

TEST(LicenceRecordWalk, PersonalSectionDelimiters) {
    const std::string tail = "ZA" + E0 + "ZA" + E0 + "0" + E1 + "L1" + E0 + "ID" + IdEnd + TypicalDateSection();
    struct Case {
        const char* name;
        std::string record;
        Members expected;
    } cases[] = {
        {"0xE1 inside the surname belongs to it",
         "A" + E1 + "VAN" + E1 + "DER" + E0 + "J" + E0 + E1 + tail,
         {{"surname", "VAN\xE1" "DER"}, {"initials", "J"}, {"professionalDrivingPermitCodes", ""}}},
        {"a fifth code is read as the surname",
         "A" + E0 + "B" + E0 + "C" + E0 + "D" + E0 + "E" + E0 + "J" + E0 + "P" + E1 + tail,
         {{"surname", "E"}, {"initials", "J"}, {"professionalDrivingPermitCodes", "P"}}},
        {"surname follows any run of 0xE0 and 0xE1",
         "A" + E0 + E1 + E0 + E1 + "SMITH" + E0 + E0 + E0 + "J" + E1 + tail,
         {{"surname", "SMITH"}, {"initials", "J"}, {"professionalDrivingPermitCodes", ""}}},
        {"empty initials",
         "A" + E1 + "SMITH" + E0 + E1 + tail,
         {{"surname", "SMITH"}, {"initials", ""}, {"idIssuedCountry", "ZA"}}},
        {"countries, licence and identity numbers",
         "A" + E1 + "S" + E0 + "I" + E0 + "P" + E1 + "ZA" + E0 + "NA" + E0 + "0" + E1 + E1 + "L1" + E0 + E0 +
             "8001" + IdEnd + TypicalDateSection(),
         {{"idIssuedCountry", "ZA"}, {"licenseIssuedCountry", "NA"}, {"licenseNumber", "L1"},
          {"idNumber", "8001"}, {"idNumberType", "2"}}},
        {"empty licence country",
         "A" + E1 + "S" + E0 + "I" + E0 + "P" + E1 + "ZA" + E0 + E0 + "0" + E1 + "L1" + E0 + "ID" + IdEnd,
         {{"idIssuedCountry", "ZA"}, {"licenseIssuedCountry", ""}, {"licenseNumber", "L1"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectMembers(c.record, c.expected);
    }
}

TEST(LicenceRecordWalk, VehicleGroups) {
    const std::string fourDates =
        Nibbles({2, 0, 1, 0, 0, 1, 0, 1, 2, 0, 1, 1, 0, 1, 0, 1, 2, 0, 1, 2, 0, 1, 0, 1, 2, 0, 1, 3, 0, 1, 0, 1});
    const std::string rest = "S" + E0 + "I" + E0 + "P" + E1 + "ZA" + E0 + "ZA";
    const std::string numbers = E1 + "L1" + E0 + "ID" + IdEnd;
    struct Case {
        const char* name;
        std::string codes;
        std::string restrictions;
        std::string dates;
        const char* vehicleCodes;
    } cases[] = {
        {"empty texts between 0xE0 add nothing", "A" + E0 + E0 + E0 + "B" + E0 + E1,
         E0 + "0" + E0 + E0 + "1" + E0 + "2" + E0 + "3", fourDates, "A,B,"},
        {"a code open at 0xE1 counts", "A" + E0 + "B" + E1, E0 + "0" + E0 + "1" + E0 + "2" + E0 + "3", fourDates,
         "A,B,"},
        {"four codes", "A" + E0 + "B" + E0 + "C" + E0 + "D" + E0 + E1, E0 + "0" + E0 + "1" + E0 + "2" + E0 + "3",
         fourDates, "A,B,C,D,"},
        {"fewest of codes, restrictions and dates", "A" + E0 + "B" + E0 + "C" + E1, E0 + "0" + E0 + "1",
         fourDates, "A,B,"},
        {"no restriction, no vehicle licence", "A" + E0 + "B" + E0 + "C" + E1, "", fourDates, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string record = c.codes + rest + c.restrictions + numbers + c.dates + Nibbles({A, A});
        const Json::Value json = ParseJson(Walk(record));
        EXPECT_EQ(VehicleCodes(json), c.vehicleCodes);
        EXPECT_EQ(json.isMember("vehicleLicense"), std::string(c.vehicleCodes) != "");
        EXPECT_EQ(json["surname"].asString(), "S");
    }
}

TEST(LicenceRecordWalk, DateSectionNibbles) {
    const std::string personal = "A" + E0 + "B" + E0 + "C" + E0 + "D" + E1 + "S" + E0 + "I" + E0 + "P" + E1 +
                                 "ZA" + E0 + "ZA" + E0 + "0" + E0 + "1" + E0 + "2" + E0 + "3" + E0 + E1 + "L1" +
                                 E0 + "ID" + IdEnd;
    struct Case {
        const char* name;
        std::string nibbles;
        Members expected;
        size_t dates;
    } cases[] = {
        {"one date ended by 0xA",
         Nibbles({2, 0, 1, 0, 0, 1, 0, 1, A, A, 3, 4, 2, 0, 2, 6, 0, 1, 0, 1, A, 0, 7, 1, 9, 8, 0, 0, 1, 0, 1,
                  2, 0, 2, 0, 0, 1, 0, 1, 2, 0, 2, 5, 0, 1, 0, 1, 0, 2, 0}),
         {{"driverRestrictionCodes", "34"}, {"professionalDrivingPermitExpiryDate", "20260101"},
          {"licenseIssueNumber", "07"}, {"birthDate", "19800101"}, {"licenseValidityFrom", "20200101"},
          {"licenseValidityTo", "20250101"}, {"gender", "02"}},
         1},
        {"four dates use up the list; the next nibble starts the restriction codes",
         Nibbles({2, 0, 1, 0, 0, 1, 0, 1, 2, 0, 1, 1, 0, 1, 0, 1, 2, 0, 1, 2, 0, 1, 0, 1, 2, 0, 1, 3, 0, 1, 0, 1,
                  3, 5, A, 0, 1, A, A, A, 0, 1}),
         {{"driverRestrictionCodes", "35"}, {"professionalDrivingPermitExpiryDate", ""},
          {"licenseIssueNumber", "01"}, {"birthDate", ""}, {"licenseValidityFrom", ""},
          {"licenseValidityTo", ""}, {"gender", "01"}},
         4},
        {"an absent birth date moves the next date by one nibble",
         Nibbles({A, 0, 0, A, 0, 1, A, 2, 0, 2, 0, 0, 1, 0, 1, 2, 0, 2, 5, 0, 1, 0, 1, 0, 1, 0}),
         {{"driverRestrictionCodes", "00"}, {"licenseIssueNumber", "01"}, {"birthDate", ""},
          {"licenseValidityFrom", "20200101"}, {"licenseValidityTo", "20250101"}, {"gender", "01"}},
         0},
        {"an unfinished date is dropped",
         Nibbles({2, 0, 1, 0, A, A, 0, 0, A, 0, 1, A, A, A, 0, 1}),
         {{"driverRestrictionCodes", "00"}, {"licenseIssueNumber", "01"}, {"gender", "01"}},
         0},
        {"nibbles from 0xB count two digits",
         Nibbles({0xB, 0, 0, 0, 0, 0, 0, A, 0xC, 0xF, A, 0, 1, A, A, A, 0, 1}),
         {{"driverRestrictionCodes", "1215"}, {"licenseIssueNumber", "01"}, {"gender", "01"}},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Json::Value json = ParseJson(Walk(personal + c.nibbles));
        for (const auto& [name, value] : c.expected) EXPECT_EQ(json[name].asString(), value) << name;
        EXPECT_EQ(json["vehicleLicense"].size(), c.dates);
    }
}

TEST(LicenceRecordWalk, ShortRecordsEndWithTheValuesFoundSoFar) {
    struct Case {
        const char* name;
        std::string record;
        Members expected;
    } cases[] = {
        {"empty", "", {{"surname", ""}, {"idNumberType", ""}, {"gender", ""}}},
        {"ends inside the surname", "A" + E1 + "SMI", {{"surname", "SMI"}, {"initials", ""}}},
        {"no identity-number terminator", "A" + E1 + "S" + E0 + "I" + E0 + "P" + E1 + "ZA" + E0 + "ZA" + E0 +
                                              E1 + "L1" + E0 + "8001",
         {{"licenseNumber", "L1"}, {"idNumber", "8001"}, {"idNumberType", ""}, {"birthDate", ""}}},
        {"ends inside the birth date", TypicalPersonalSection() + Nibbles({A, 0, 0, A, 0, 1, 1, 9}),
         {{"licenseIssueNumber", "01"}, {"birthDate", "19"}, {"licenseValidityFrom", ""}, {"gender", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string json = Walk(c.record);
        EXPECT_EQ(json.back(), '\n');
        const Json::Value value = ParseJson(json);
        for (const auto& [name, text] : c.expected) EXPECT_EQ(value[name].asString(), text) << name;
        EXPECT_EQ(value.size(), 15u);
    }
}

TEST(LicenceRecordWalk, NonAsciiTextIsEscapedUnlessThatWouldLoseBytes) {
    const std::string tail = E0 + "J" + E0 + E1 + "ZA" + E0 + "ZA" + E0 + E1 + "L1" + E0 + "ID" + IdEnd;
    struct Case {
        const char* name;
        std::string surname;
        std::string written;
    } cases[] = {
        {"two-byte UTF-8", "M\xC3\xBCLLER", "M\\u00fcLLER"},
        {"four-byte UTF-8", "X\xF0\x9F\x98\x80", "X\\ud83d\\ude00"},
        // Escaping would take the bytes after a stray lead byte with it.
        {"stray lead byte", "VAN\xE1" "DER", "VAN\xE1" "DER"},
        {"lead byte at the end", "VAN\xE1", "VAN\xE1"},
        {"encoded surrogate", "A\xED\xA0\x80", "A\xED\xA0\x80"},
        {"overlong form", "A\xC0\xAF", "A\xC0\xAF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string json = Walk("A" + E1 + c.surname + tail);
        EXPECT_NE(json.find("\"surname\":\"" + c.written + "\""), std::string::npos) << json;
        EXPECT_EQ(ParseJson(json)["surname"].asString(), c.surname);
    }
}
