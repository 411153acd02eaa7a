// The shipped AAMVA specification through the default setting: cards of the
// versions whose element IDs differ, DL and ID subfiles, a jurisdiction
// subfile, missing and unknown elements, and texts that are no card. Every
// card is made up.
#include "shipped_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace sftshipped {
namespace {

// A subfile: its type, then its elements (ID and value) separated by LF,
// ending with CR.
std::string Subfile(const std::string& type, std::initializer_list<const char*> elements) {
    std::string data = type;
    for (const char* element : elements) data += std::string(element) + "\n";
    data.back() = '\r';
    return data;
}

// The header with the designators of the subfiles, then the subfiles.
// Versions 00 and 01 have no jurisdiction version.
std::string Card(const std::string& version, const std::vector<std::string>& subfiles,
                 const std::string& fileType = "ANSI ", const std::string& iin = "636000") {
    std::string header = "@\n\x1e\r" + fileType + iin + version;
    if (version != "00" && version != "01") header += "00";
    char number[16];
    std::snprintf(number, sizeof number, "%02zu", subfiles.size());
    header += number;
    size_t offset = header.size() + 10 * subfiles.size();
    std::string designators, body;
    for (const std::string& subfile : subfiles) {
        char designator[16];
        std::snprintf(designator, sizeof designator, "%.2s%04zu%04zu", subfile.c_str(), offset, subfile.size());
        designators += designator;
        body += subfile;
        offset += subfile.size();
    }
    return header + designators + body;
}

struct CardCase {
    const char* what;
    std::string text;
    std::vector<ExpectedField> fields;  // a null value: the field is absent
};

TEST(AamvaTest, CardsOfEveryVersionGiveTheSameFieldNames) {
    const CardCase cases[] = {
        {"version 01: full name split, older IDs, M/F sex, no jurisdiction version",
         Card("01", {Subfile("DL", {"DAQ123456789", "DAAPUBLIC,JOHN,QUINCY,JR", "DAG1 MAIN ST", "DAIALBANY", "DAJNY",
                                    "DAK12345     ", "DARD", "DASB", "DATM", "DBA20301231", "DBB19800101", "DBCM",
                                    "DBD20201231", "DAU510", "DAYBLU", "DBGNONE", "DBNROE,JOHN", "DBOROE", "DBSMR",
                                    "DBHY"})},
                  "AAMVA"),
         {
             {"FileType", "AAMVA", nullptr, kNone, kNone},
             {"AamvaVersion", "01", nullptr, kNone, kNone},
             {"JurisdictionVersion", nullptr, nullptr, kNone, kNone},
             {"NumberOfEntries", "01", nullptr, kNone, kNone},
             {"DocumentNumber", "123456789", nullptr, kNone, kNone},
             {"FullName", "PUBLIC,JOHN,QUINCY,JR", nullptr, kNone, kNone},
             {"Surname", "PUBLIC", "PUBLIC,JOHN,QUINCY,JR", kNone, kNone},
             {"FirstName", "JOHN", "JOHN,QUINCY,JR", kNone, kNone},
             {"MiddleNames", "QUINCY", "QUINCY,JR", kNone, kNone},
             {"NameSuffix", "JR", nullptr, kNone, kNone},
             {"AddressPostalCode", "12345", "12345     ", kNone, kNone},
             {"VehicleClass", "D", nullptr, kNone, kNone},
             {"RestrictionCodes", "B", nullptr, kNone, kNone},
             {"EndorsementCodes", "M", nullptr, kNone, kNone},
             {"DateOfExpiry", "20301231", nullptr, kSucceeded, kNone},
             {"Sex", "Male", "M", kNone, kSucceeded},
             {"Height", "510", nullptr, kNone, kNone},
             {"EyeColour", "Blue", "BLU", kNone, kSucceeded},
             {"OrganDonor", "Y", nullptr, kNone, kNone},
             // DBG, DBN and DBS meant other things before version 02.
             {"MedicalCodes", "NONE", nullptr, kNone, kNone},
             {"AliasGivenName", nullptr, nullptr, kNone, kNone},
             {"AliasFullName", "ROE,JOHN", nullptr, kNone, kNone},
             {"AliasSurname", "ROE", nullptr, kNone, kNone},
             {"AliasPrefix", "MR", nullptr, kNone, kNone},
             {"AliasSuffix", nullptr, nullptr, kNone, kNone},
         }},
        {"version 01: a full name of two parts",
         Card("01", {Subfile("DL", {"DAQ1", "DAADOE,JANE", "DBB19800101"})}),
         {
             {"Surname", "DOE", "DOE,JANE", kNone, kNone},
             {"FirstName", "JANE", nullptr, kNone, kNone},
             {"MiddleNames", nullptr, nullptr, kNone, kNone},
             {"NameSuffix", nullptr, nullptr, kNone, kNone},
         }},
        {"version 03: given names in one element, alias IDs of version 02 on",
         Card("03", {Subfile("DL", {"DCAD", "DCBNONE", "DCDNONE", "DBA01012028", "DCSDOE", "DCTJOHN,Q", "DBD01012020",
                                    "DBB01011970", "DBC1", "DAYBRO", "DAU070 IN", "DAG1 MAIN", "DAIDALLAS", "DAJTX",
                                    "DAK75001", "DAQ11223344", "DCF1", "DCGUSA", "DBNSMITH", "DBGJACK", "DBSSR"})}),
         {
             {"AamvaVersion", "03", nullptr, kNone, kNone},
             {"JurisdictionVersion", "00", nullptr, kNone, kNone},
             {"Surname", "DOE", nullptr, kNone, kNone},
             {"GivenNames", "JOHN,Q", nullptr, kNone, kNone},
             {"FirstName", nullptr, nullptr, kNone, kNone},
             {"Sex", "Male", "1", kNone, kSucceeded},
             {"AliasSurname", "SMITH", nullptr, kNone, kNone},
             {"AliasGivenName", "JACK", nullptr, kNone, kNone},
             {"AliasSuffix", "SR", nullptr, kNone, kNone},
             {"MedicalCodes", nullptr, nullptr, kNone, kNone},
             {"AliasFullName", nullptr, nullptr, kNone, kNone},
             {"AliasPrefix", nullptr, nullptr, kNone, kNone},
         }},
        {"version 08 Canadian ID card: dates CCYYMMDD",
         Card("08", {Subfile("ID", {"DAQ987654321", "DCSTREMBLAY", "DACMARIE", "DADANNE", "DBD20220115", "DBB19851130",
                                    "DBA20300115", "DBC2", "DAYHAZ", "DAU165 CM", "DAG1 RUE EXEMPLE", "DAIMONTREAL",
                                    "DAJQC", "DAKH2X1Y4", "DCFX1", "DCGCAN", "DDEN", "DDFT", "DDGU"})},
              "ANSI ", "604428"),
         {
             {"IssuerIdentificationNumber", "604428", nullptr, kNone, kNone},
             {"DocumentSubfile.SubfileType", "Identification card", "ID", kNone, kSucceeded},
             {"DocumentNumber", "987654321", nullptr, kNone, kNone},
             {"DateOfBirth", "19851130", nullptr, kSucceeded, kNone},
             {"DateOfExpiry", "20300115", nullptr, kSucceeded, kNone},
             {"Sex", "Female", "2", kNone, kSucceeded},
             {"EyeColour", "Hazel", "HAZ", kNone, kSucceeded},
             {"Height", "165 CM", nullptr, kNone, kNone},
             {"IssuingCountry", "CAN", nullptr, kNone, kNone},
             {"SurnameTruncation", "Not truncated", "N", kNone, kSucceeded},
             {"FirstNameTruncation", "Truncated", "T", kNone, kSucceeded},
             {"MiddleNamesTruncation", "Unknown", "U", kNone, kSucceeded},
             {"VehicleClass", nullptr, nullptr, kNone, kNone},
         }},
        {"version 10 with a jurisdiction subfile, an empty and a wrong element",
         Card("10", {Subfile("DL", {"DAQX1", "DCSROE", "DACJANE", "DADQUINN", "DCU", "DBB13011990", "DBC9", "DAYXXX",
                                    "DAZBLN", "DCE4", "DCLW", "DDAN", "DDK1", "DDL1"}),
                     Subfile("ZV", {"ZVA01", "ZVBEXAMPLE"})}),
         {
             {"NumberOfEntries", "02", nullptr, kNone, kNone},
             {"DocumentNumber", "X1", nullptr, kNone, kNone},
             {"NameSuffix", "", nullptr, kNone, kNone},
             // Month 13.
             {"DateOfBirth", "13011990", nullptr, kFailed, kNone},
             {"Sex", "Unspecified", "9", kNone, kSucceeded},
             {"EyeColour", "XXX", nullptr, kNone, kFailed},
             {"HairColour", "Blond", "BLN", kNone, kSucceeded},
             {"WeightRange", "71 to 86 kg (161 to 190 lb)", "4", kNone, kSucceeded},
             {"RaceEthnicity", "White", "W", kNone, kSucceeded},
             {"ComplianceType", "Non-compliant", "N", kNone, kSucceeded},
             {"OrganDonor", "1", nullptr, kNone, kNone},
             {"Veteran", "1", nullptr, kNone, kNone},
             {"JurisdictionSubfile", "ZVA01\nZVBEXAMPLE", nullptr, kNone, kNone},
         }},
    };
    Instance instance = DefaultInstance();
    for (const CardCase& c : cases) {
        int code = 1;
        Result result = ParseDefault(instance.get(), c.text, &code);
        ASSERT_TRUE(result) << c.what << ": code " << code;
        EXPECT_STREQ(result->GetCodeType(), "AAMVA") << c.what;
        ExpectFields(*result, c.fields, std::string(c.what) + ": ");
    }
}

TEST(AamvaTest, ElementsTheStandardDoesNotKnowStayInTheSubfilesExtraInfo) {
    Instance instance = DefaultInstance();
    int code = 1;
    Result result =
        ParseDefault(instance.get(), Card("09", {Subfile("DL", {"DAQ1", "DXYNEW", "DCSROE"})}), &code);
    ASSERT_TRUE(result) << code;
    EXPECT_STREQ(result->GetFieldValue("DocumentNumber"), "1");
    EXPECT_STREQ(result->GetFieldValue("Surname"), "ROE");
    EXPECT_NE(std::string(result->GetJsonString()).find("\"InfoString\" : \"DXYNEW\""), std::string::npos)
        << result->GetJsonString();
}

TEST(AamvaTest, TextsThatAreNoCardGiveNoCard) {
    const std::string card = Card("10", {Subfile("DL", {"DAQ1", "DCSROE"})});
    const std::string cases[] = {
        card.substr(0, 21),                                     // the header alone
        card.substr(0, 31),                                     // no subfile after the designator
        "@\n\x1c\r" + card.substr(4),                           // FS where RS belongs
        "@\r\n" + card.substr(3),                               // line ends turned around
        "x" + card,                                             // text before the header
        "@\n\x1e\rANSI DLDAQ1\nDCSROE\r",                       // no header numbers
        // More than a PDF417 symbol holds.
        Card("10", {Subfile("DL", {"DAQ1", "DCSROE"}).substr(0, 7) + std::string(4100, 'X') + "\r"}),
    };
    Instance instance = DefaultInstance();
    for (const std::string& text : cases) EXPECT_NE(ParsedCodeType(instance.get(), text), "AAMVA") << text;
}

}  // namespace
}  // namespace sftshipped
