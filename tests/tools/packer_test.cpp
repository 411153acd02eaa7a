// The resource packer run as a process: packing, refusing what is not a
// specification, and "--check" over faulty and shipped specifications.
#include "tool_process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using tool_test::Outcome;

Outcome Packer(const std::vector<std::string>& arguments) {
    return tool_test::RunProgram(tool_test::BinPath("sftres-pack"), arguments);
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const char kTicketSpec[] = R"({"CodeType": "Ticket", "Fields": [
  {"FieldName": "Seat", "Location": {"Options": [{"Separator": [
     {"Position": "Start", "Options": ["SEAT="]}, {"Position": "End", "Options": [";"]}]}]}}]})";

class Packing : public tool_test::TempFolderTest {};

TEST_F(Packing, UsageAndHelp) {
    const Outcome help = Packer({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: sftres-pack", 0), 0u) << help.out;
    EXPECT_TRUE(Contains(help.out, "--check")) << help.out;
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {}, {"key", "in"}, {"--check"}, {"--raw", "key", "in"}, {"--frob", "key", "in"}, {"a", "b", "c", "d"}}) {
        const Outcome outcome = Packer(arguments);
        EXPECT_EQ(outcome.status, 2) << arguments.size();
        EXPECT_TRUE(Contains(outcome.err, "usage: sftres-pack")) << outcome.err;
        EXPECT_TRUE(Contains(outcome.err, "sftres-pack --help")) << outcome.err;
    }
}

TEST_F(Packing, RefusesWhatIsNotASpecificationUnlessRaw) {
    struct Case {
        const char* text;
        const char* err;
    } cases[] = {
        {"{\"CodeType\": \"T\",\n \"Fields\": [}\n", "not JSON: Line 2, Column 13: Syntax error: value, object or array expected."},
        {"", "not JSON: Line 1, Column 1"},
        {"[1, 2]", "JSON but an array, not the object a specification is"},
    };
    for (const Case& c : cases) {
        tool_test::WriteFile(Path("in.json"), c.text);
        const Outcome refused = Packer({SFT_PRIVATE_KEY, Path("in.json"), Path("out.sftres")});
        EXPECT_EQ(refused.status, 1) << c.text;
        EXPECT_TRUE(Contains(refused.err, Path("in.json") + ": " + c.err)) << refused.err;
        EXPECT_TRUE(Contains(refused.err, "--raw")) << refused.err;
        EXPECT_FALSE(std::filesystem::exists(Path("out.sftres"))) << c.text;

        const Outcome raw = Packer({"--raw", SFT_PRIVATE_KEY, Path("in.json"), Path("out.sftres")});
        EXPECT_EQ(raw.status, 0) << raw.err;
        EXPECT_TRUE(std::filesystem::exists(Path("out.sftres")));
        std::filesystem::remove(Path("out.sftres"));
    }
    const Outcome noKey = Packer({Path("missing.pem"), Path("in.json"), Path("out.sftres")});
    EXPECT_EQ(noKey.status, 1);
    const Outcome noInput = Packer({SFT_PRIVATE_KEY, Path("missing.json"), Path("out.sftres")});
    EXPECT_EQ(noInput.status, 1);
    EXPECT_TRUE(Contains(noInput.err, "cannot read " + Path("missing.json") + ": No such file or directory"));
}

// What the build's key packs, the library reads; what another key packs
// fails to load, and the host program says why.
TEST_F(Packing, ThePackedSpecificationLoadsOnlyWithTheBuildsKey) {
    tool_test::WriteFile(Path("ticket.json"), kTicketSpec);
    tool_test::WriteFile(Path("settings.json"), "{\"SifteronTaskSettingOptions\":[{\"Name\":\"t\",\"ResourcesPath\":\"" +
                                                    Path("resources") + "\"}]}");
    std::filesystem::create_directory(Path("resources"));
    ASSERT_EQ(Packer({SFT_PRIVATE_KEY, Path("ticket.json"), Path("resources/Ticket.sftres")}).status, 0);
    const Outcome parsed = tool_test::RunProgram(tool_test::BinPath("sifteron"),
                                                 {"--settings", Path("settings.json"), "--field", "Seat", "--text", "SEAT=12A;"});
    EXPECT_EQ(parsed.status, 0) << parsed.err;
    EXPECT_EQ(parsed.out.rfind("Seat\n\tValue: 12A\n", 0), 0u) << parsed.out;

    ASSERT_EQ(tool_test::RunProgram(SFT_OPENSSL, {"genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:1024",
                                                 "-out", Path("other.pem")}).status, 0);
    ASSERT_EQ(Packer({Path("other.pem"), Path("ticket.json"), Path("resources/Ticket.sftres")}).status, 0);
    const Outcome refused = tool_test::RunProgram(tool_test::BinPath("sifteron"),
                                                  {"--settings", Path("settings.json"), "--text", "SEAT=12A;"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(Contains(refused.err, "-90002 Specification is invalid:" + Path("resources") + "/Ticket.sftres\n"))
        << refused.err;
    EXPECT_TRUE(Contains(refused.err, "hint: every build tree makes its own resource key")) << refused.err;
    EXPECT_TRUE(Contains(refused.err, "-DSFT_KEY_DIR")) << refused.err;
}

class Check : public tool_test::TempFolderTest {
protected:
    // "--check" of one specification (with its map file "m.txt" when given);
    // the output lines without the file name.
    std::vector<std::string> Findings(const std::string& spec, const char* mapText, int& status) {
        tool_test::WriteFile(Path("spec.json"), spec);
        if (mapText) tool_test::WriteFile(Path("m.txt"), mapText);
        const Outcome outcome = Packer({"--check", Path("spec.json")});
        status = outcome.status;
        std::vector<std::string> lines;
        const std::string prefix = Path("spec.json") + ": ";
        for (size_t start = 0, end; (end = outcome.out.find('\n', start)) != std::string::npos; start = end + 1) {
            std::string line = outcome.out.substr(start, end - start);
            EXPECT_EQ(line.rfind(prefix, 0), 0u) << line;
            lines.push_back(line.substr(prefix.size()));
        }
        EXPECT_EQ(outcome.err, "");
        return lines;
    }
};

// A specification around one field declaration; {F} is replaced by it.
std::string WithField(const std::string& field, const std::string& top = "") {
    return "{\"CodeType\": \"T\", \"DedicatedLibrary\": \"KorvantoSifteronVestrel\", \"MapFile\": \"m\"" + top +
           ", \"Fields\": [{\"FieldName\": \"Other\"}, " + field + "]}";
}

TEST_F(Check, ReportsEachFaultWithItsJsonPath) {
    const char* kMap = "MapTableName:Sex\nM Male\nF Female\n";
    struct Case {
        const char* what;
        std::string spec;
        std::vector<std::string> findings;
    } cases[] = {
        {"unknown keys at each level",
         WithField(R"({"FieldName": "A", "Locaton": {}, "Validation": [{"Type": "RegEx", "RegEx": "x", "Premise": ""}],
             "ChildFields": [{"FieldName": "B", "Location": {"Option": [],
               "PostProcess": [{"Trimm": true}], "Options": [{"Seperator": [{"Possition": "End"}]}]}}]})",
                   ", \"Codetype\": \"U\""),
         {R"($.Codetype: unknown key "Codetype" in a specification (nearest known key: "CodeType"))",
          R"($.Fields[1].Locaton: unknown key "Locaton" in a field declaration (nearest known key: "Location"))",
          R"($.Fields[1].Validation[0].Premise: unknown key "Premise" in a Validation entry (nearest known key: "RegEx"))",
          R"($.Fields[1].ChildFields[0].Location.Option: unknown key "Option" in a Location (nearest known key: "Options"))",
          R"($.Fields[1].ChildFields[0].Location.Options[0].Seperator: unknown key "Seperator" in an option (nearest known key: "Separator"))",
          R"($.Fields[1].ChildFields[0].Location.PostProcess[0].Trimm: unknown key "Trimm" in a processing step (nearest known key: "Trim"))"}},
        {"values of the wrong type",
         WithField(R"({"FieldName": "A", "IsFieldOptional": true, "IsItemArray": 1, "Validation": {},
             "Location": {"Options": [{"LengthOfInterest": "5", "OffsetReference": {}}],
               "PostProcess": [{"Trim": "yes"}, {"Replace": ["a"]}, {"Substring": [1, "2"]}, "Trim"]}})"),
         {R"($.Fields[1].IsFieldOptional: "IsFieldOptional" should be an integer, not a boolean)",
          R"($.Fields[1].IsItemArray: "IsItemArray" should be true or false, not a number)",
          R"($.Fields[1].Location.Options[0].LengthOfInterest: "LengthOfInterest" should be an integer, not a string)",
          R"($.Fields[1].Location.Options[0].OffsetReference: "OffsetReference" should be an array of objects, not an object)",
          R"($.Fields[1].Location.PostProcess[0].Trim: "Trim" should be true or false, not a string)",
          R"($.Fields[1].Location.PostProcess[1].Replace: "Replace" should be an array of two strings, not an array)",
          R"($.Fields[1].Location.PostProcess[2].Substring: "Substring" should be an array of one or two integers, not an array)",
          R"($.Fields[1].Location.PostProcess[3]: a processing step should be an object, not a string)",
          R"($.Fields[1].Validation: "Validation" should be an array of objects, not an object)"}},
        {"values the library does not know",
         WithField(R"({"FieldName": "A", "Location": {"OptionCombinationType": "Vote", "Options": [
             {"OffsetReference": [{"ReferenceField": "Other", "OffsetFrom": "RefFieldEnd"}], "Separator": [{"Position": "end"}]}]},
             "ChildFieldSeparator": {"Position": "start"},
             "Validation": [{"Type": "checksum"}, {"Type": "RegEx", "RegEx": "x", "InputType": "VIT_VALUE"}]})"),
         {R"($.Fields[1].ChildFieldSeparator.Position: "start" is not a value of "Position" (nearest: "Start"))",
          R"($.Fields[1].Location.OptionCombinationType: "Vote" is not a value of "OptionCombinationType" (nearest: "Voting"))",
          R"($.Fields[1].Location.Options[0].OffsetReference[0].OffsetFrom: "RefFieldEnd" is not a value of "OffsetFrom" (nearest: "RefFieldStringEnd"))",
          R"($.Fields[1].Location.Options[0].Separator[0].Position: "end" is not a value of "Position" (nearest: "End"))",
          R"($.Fields[1].Validation[0].Type: "checksum" is not a value of "Type" (nearest: "Checksum"))",
          R"($.Fields[1].Validation[1].InputType: "VIT_VALUE" is not a value of "InputType" (nearest: "VIT_FIELD_VALUE"))"}},
        {"dedicated functions: unknown, of the wrong kind, and without a library",
         WithField(R"({"FieldName": "A", "Location": {"PostProcess": [{"FunctionName": "SFTV_VIN_verification"},
               {"FunctionName": "SFTV_VIN_getModelYear"}]},
             "Validation": [{"Type": "Checksum", "FunctionName": "SFTV_MRZ_verificaton", "RequiredFields": ["Other"]},
               {"Type": "Checksum", "FunctionName": "SFTV_VIN_getModelYear", "RequiredFields": ["Other"]},
               {"Type": "Checksum", "FunctionName": "SFTV_freeString", "RequiredFields": ["Other"]}]})",
                   R"(, "PreProcess": [{"FunctionName": "SFTV_LRC_verification"}])"),
         {R"($.Fields[1].Location.PostProcess[0].FunctionName: "SFTV_VIN_verification" is a check; a step or "PreProcess" entry calls a conversion)",
          R"($.Fields[1].Validation[0].FunctionName: KorvantoSifteronVestrel has no check or conversion "SFTV_MRZ_verificaton")",
          R"($.Fields[1].Validation[1].FunctionName: "SFTV_VIN_getModelYear" is a conversion; a "Validation" rule calls a check)",
          R"($.Fields[1].Validation[2].FunctionName: KorvantoSifteronVestrel has no check or conversion "SFTV_freeString")",
          R"($.PreProcess[0].FunctionName: "SFTV_LRC_verification" is a check; a step or "PreProcess" entry calls a conversion)"}},
        {"a function named without \"DedicatedLibrary\"",
         R"({"CodeType": "T", "Fields": [{"FieldName": "A", "Location": {"PostProcess": [{"FunctionName": "SFTV_VIN_getModelYear"}]},
             "Validation": [{"Type": "Checksum", "FunctionName": "SFTV_VIN_verification", "RequiredFields": ["A"]}]}]})",
         {R"($.Fields[0].Location.PostProcess[0].FunctionName: the function "SFTV_VIN_getModelYear" needs the specification's "DedicatedLibrary")",
          R"($.Fields[0].Validation[0].FunctionName: the function "SFTV_VIN_verification" needs the specification's "DedicatedLibrary")"}},
        {"map tables",
         WithField(R"({"FieldName": "A", "MapTableName": "Sexx", "ChildFields": [{"FieldName": "B", "MapTableName": "Sex"}]})"),
         {R"($.Fields[1].MapTableName: the map file "m.txt" has no table "Sexx" (nearest: "Sex"))"}},
        {"a map table without a map file",
         R"({"CodeType": "T", "Fields": [{"FieldName": "A", "MapTableName": "Sex"}]})",
         {R"($.Fields[0].MapTableName: the map table "Sex" needs the specification's "MapFile")"}},
        // Names in premises and rules are found as the library finds them:
        // any letter case, dotted paths, anywhere in the tree.
        {"premises and references naming undeclared fields",
         WithField(R"({"FieldName": "A", "PremiseOfField": "Other=1&&Nothing!=2&&A.B=x",
             "Location": {"Options": [{"PremiseOfOption": "a.b=1||a.c=2||fullCodeString!=", "OffsetReference": [
               {"ReferenceField": "A"}, {"ReferenceField": "B", "OffsetTo": "ThisFieldStringEnd"}]}]},
             "Validation": [{"Type": "Length", "RequiredFields": ["Other", "Missing"], "PremiseOfValidation": "c="}],
             "ChildFields": [{"FieldName": "B", "Location": {"Options": [{"OffsetReference": [{"ReferenceField": "A"},
               {"ReferenceField": "Other", "OffsetTo": "ThisFieldStringEnd"}]}]}},
               {"FieldName": "C", "ChildFieldSeparator": {"Position": "End", "SourceField": "D"}},
               {"FieldName": "D", "ChildFieldSeparator": {"Position": "End", "SourceField": "a.c"}}]})"),
         {R"($.Fields[1].ChildFields[1].ChildFieldSeparator.SourceField: "D" names no field declared before it)",
          R"($.Fields[1].Location.Options[0].OffsetReference[1].ReferenceField: "B" is not "fullCodeString", the parent field or a sibling)",
          R"($.Fields[1].PremiseOfField: "Nothing" names no declared field)",
          R"($.Fields[1].Validation[0].RequiredFields[1]: "Missing" names no declared field)",
          R"($.Fields[1].ChildFields[0].Location.Options[0].OffsetReference[1].ReferenceField: "Other" is not "fullCodeString", the parent field or a sibling)"}},
        // Each pattern as the engine reads it: searches collapse runs of
        // backslashes first, whole-text matches take them as written.
        {"patterns that do not compile",
         WithField(R"~({"FieldName": "A", "PremiseOfField": "Other=(&&Other!=SFT_FIELD_NOT_FOUND&&Other!=",
             "Location": {"Options": [{"Separator": [{"Position": "Start", "RegEx": "[z-a]"}]}],
               "PostProcess": [{"SearchRegEx": "a{2,1}"}, {"SearchAllWithRegExAndCombine": ["(?<n>x)", ","]},
                 {"SearchRegEx": "\\\\("}, {"SearchRegEx": "\\d+"}]},
             "Validation": [{"Type": "RegEx", "RegEx": "\\\\("}, {"Type": "RegEx", "RegEx": "a)"}]})~",
                   R"(, "CodeFeaturePattern": "[")"),
         {R"($.CodeFeaturePattern: the pattern "[" does not compile, so it never matches)",
          R"($.Fields[1].Location.Options[0].Separator[0].RegEx: the pattern "[z-a]" does not compile, so it never matches)",
          R"($.Fields[1].Location.PostProcess[0].SearchRegEx: the pattern "a{2,1}" does not compile, so it never matches)",
          R"~($.Fields[1].Location.PostProcess[1].SearchAllWithRegExAndCombine[0]: the pattern "(?<n>x)" does not compile, so it never matches)~",
          R"($.Fields[1].PremiseOfField: the pattern "(" does not compile, so it never matches)",
          R"~($.Fields[1].Validation[0].RegEx: the pattern "\\\\(" does not compile, so it never matches)~",
          R"~($.Fields[1].Validation[1].RegEx: the pattern "a)" does not compile, so it never matches)~"}},
        {"what fails every load or every parse",
         R"({"Fields": [], "PreProcess": []})",
         {R"($.Fields: "Fields" has no elements)",
          R"($.PreProcess: "PreProcess" has no elements)",
          R"($: a specification needs "CodeType")"}},
        {"declarations that are skipped or fail",
         WithField(R"({"FieldName": "A.B", "Location": {"Options": [{"LengthOfInterest": 0}]},
             "ChildFields": [{"Location": {}}, {"FieldName": "", "ChildFields": [{"FieldName": "X"}]},
               {"FieldName": "C", "ChildFieldSeparator": {"IncludedInField": true}}]})"),
         {R"($.Fields[1].FieldName: a field name with "." fails every parse of the specification)",
          R"($.Fields[1].Location.Options[0].LengthOfInterest: "LengthOfInterest" below 1 fails every parse of the specification)",
          R"($.Fields[1].ChildFields[0]: a field declaration without a "FieldName" text is skipped, its "ChildFields" too)",
          R"($.Fields[1].ChildFields[1]: a field declaration without a "FieldName" text is skipped, its "ChildFields" too)",
          R"($.Fields[1].ChildFields[2].ChildFieldSeparator: a ChildFieldSeparator needs "Position")"}},
        {"rules that always fail",
         WithField(R"({"FieldName": "A", "Validation": [{"FunctionName": "SFTV_MRZ_verification"},
             {"Type": "Checksum", "FunctionName": "SFTV_MRZ_verification", "RequiredFields": []},
             {"Type": "Certification", "RequiredFields": ["A"]}, {"Type": "RegEx"}, {"Type": "Length"}]})"),
         {R"($.Fields[1].Validation[0]: a "Validation" entry without "Type" always fails)",
          R"($.Fields[1].Validation[1]: a "Checksum" rule without "RequiredFields" always fails)",
          R"($.Fields[1].Validation[2]: a "Certification" rule without "FunctionName" always fails)",
          R"($.Fields[1].Validation[2]: a "Certification" rule without "CertificatePath" always fails)",
          R"($.Fields[1].Validation[3]: a "RegEx" rule without "RegEx" always fails)",
          R"($.Fields[1].Validation[4]: a "Length" rule without "RequiredFields" always fails)"}},
        {"a map file that is not there",
         R"({"CodeType": "T", "MapFile": "absent", "Fields": [{"FieldName": "A", "MapTableName": "Sex"}]})",
         {"$.MapFile: the map file \"absent.txt\" is not in {dir}/, so the specification does not load"}},
        {"not JSON", "{\"CodeType\": \"T\",\n\"Fields\": [1,]}",
         {"$: not JSON: Line 2, Column 14: Syntax error: value, object or array expected."}},
    };
    for (Case& c : cases) {
        for (std::string& finding : c.findings) {
            const size_t at = finding.find("{dir}/");
            if (at != std::string::npos) finding.replace(at, 6, Path(""));
        }
        int status = 0;
        EXPECT_EQ(Findings(c.spec, kMap, status), c.findings) << c.what;
        EXPECT_EQ(status, 1) << c.what;
    }
}

TEST_F(Check, IsSilentOnWhatTheLibraryReadsAsMeant) {
    const char* kMap = "MapTableName:Sex\nM Male\n";
    const std::string specs[] = {
        // Fields as an object, a function of another library, references to
        // the whole text, the parent and a sibling, item children by number.
        R"({"CodeType": "T", "DedicatedLibrary": "OtherLibrary", "MapFile": "m",
            "CodeFeaturePattern": "^(T.{3}){1,2}$", "PreProcess": {"a": {"FunctionName": "Anything"}, "b": {"Trim": true}},
            "Fields": {"x": {"FieldName": "Items", "IsItemArray": true, "Location": {"Options": [{"JSONKey": "items"}]},
                "ChildFields": [{"FieldName": "Code", "MapTableName": "Sex"}, {"FieldName": "Name",
                  "Location": {"Options": [{"OffsetReference": [{"ReferenceField": "Items"},
                    {"ReferenceField": "Code", "OffsetTo": "ThisFieldStringEnd"}], "PremiseOfOption": "code2=M"}]}}]},
              "y": {"FieldName": "Whole", "PremiseOfField": "fullCodeString!=SFT_FIELD_NOT_FOUND||items.CODE=",
                "Location": {"Options": [{"OffsetReference": [{"ReferenceField": "fullCodeString", "Offset": 1}],
                  "LengthOfInterest": 3}], "PostProcess": [{"SearchAllWithRegExAndCombine": ["[A-Z]"]},
                  {"Substring": [1.0]}, {"Replace": ["a", "b"]}, {"FunctionName": "Conv", "Parameters": ["p", 1]}]},
                "Validation": [{"Type": "Checksum", "FunctionName": "Check", "RequiredFields": {"a": "Whole"}},
                  {"Type": "RegEx", "RegEx": "[A-Z]+", "InputType": "VIT_FIELD_VALUE"}]}}})",
        // The children of a grouping field (no "Location") are located in
        // its parent's text, so offsets count from that parent.
        R"({"CodeType": "T", "Fields": [{"FieldName": "Line", "Location": {"Options": [{"LengthOfInterest": 9,
              "OffsetReference": [{"ReferenceField": "fullCodeString"}]}]},
            "ChildFields": [{"FieldName": "Number", "ChildFields": [
              {"FieldName": "Head", "Location": {"Options": [{"OffsetReference": [{"ReferenceField": "Line", "Offset": 0}],
                "LengthOfInterest": 3}]}},
              {"FieldName": "Tail", "Location": {"Options": [{"OffsetReference": [{"ReferenceField": "Number"}],
                "LengthOfInterest": 3}]}}]}]}]})",
        // Comments and text after the root, as the library allows.
        "// a comment\n{\"CodeType\": \"\", \"Fields\": [{\"FieldName\": \"A\"}]} trailing",
    };
    for (const std::string& spec : specs) {
        int status = 0;
        EXPECT_EQ(Findings(spec, kMap, status), std::vector<std::string>()) << spec;
        EXPECT_EQ(status, 0) << spec;
    }
}

// Every shipped specification, checked where it lies, beside its map file.
TEST(CheckShipped, EveryShippedSpecificationIsClean) {
    std::vector<std::string> arguments{"--check"};
    for (const auto& entry : std::filesystem::directory_iterator(std::string(SFT_SOURCE_DIR) + "/resources"))
        if (entry.path().extension() == ".json") arguments.push_back(entry.path().string());
    ASSERT_GT(arguments.size(), 1u);
    const Outcome outcome = Packer(arguments);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "");
}

}  // namespace
