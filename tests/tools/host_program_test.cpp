// The host program run as a process: what it prints and how it exits for
// each kind of command line and input.
#include "tool_process.h"

#include "../support/json_text.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using tool_test::Outcome;

const std::string kSpecimen = std::string(SFT_SAMPLES_DIR) + "/mrz_td3.txt";
const std::string kShippedResources = std::string(SFT_BIN_DIR) + "/ParserResources/";

Outcome Sifteron(const std::vector<std::string>& arguments, const std::string& stdinText = "") {
    return tool_test::RunProgram(tool_test::BinPath("sifteron"), arguments, stdinText);
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The specimen with the document number's check digit changed.
std::string DamagedSpecimen() {
    std::string damaged = tool_test::ReadFile(kSpecimen);
    damaged[damaged.find("L898902C36") + 9] = '7';
    return damaged;
}

class HostProgram : public tool_test::TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        settings = Path("settings.json");
        tool_test::WriteFile(settings, "{\"SifteronTaskSettingOptions\":[{\"Name\":\"mrz\",\"ResourcesPath\":\"" +
                                           kShippedResources + "\",\"CodeSpecifications\":[\"MRZ_TD3\"]}]}");
    }
    std::string settings;
};

TEST_F(HostProgram, UsageHelpAndVersion) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
        const char* out;  // the start of standard output
        const char* err;  // a part of standard error
    } cases[] = {
        {{"--help"}, 0, "usage: sifteron", ""},
        {{"-h"}, 0, "usage: sifteron", ""},
        {{"--version"}, 0, "2.4.30.2755\n", ""},
        {{}, 2, "", "sifteron: no input given\nusage: sifteron"},
        {{"--unknown", "x"}, 2, "", "unknown option --unknown"},
        {{"--task"}, 2, "", "--task needs a value"},
        {{"--text"}, 2, "", "--text needs a value"},
        {{"--field"}, 2, "", "--field needs a value"},
        {{"--settings"}, 2, "", "--settings needs a value"},
        {{"--list", "x.txt"}, 2, "", "--list takes no INPUT"},
    };
    for (const Case& c : cases) {
        const std::string label = c.arguments.empty() ? "(none)" : c.arguments[0];
        const Outcome outcome = Sifteron(c.arguments);
        EXPECT_EQ(outcome.status, c.status) << label;
        EXPECT_EQ(outcome.out.rfind(c.out, 0), 0u) << label << ": " << outcome.out;
        EXPECT_TRUE(Contains(outcome.err, c.err)) << label << ": " << outcome.err;
        if (c.status == 2) {
            EXPECT_TRUE(Contains(outcome.err, "Run \"sifteron --help\"")) << label;
        }
    }
    EXPECT_TRUE(Contains(Sifteron({"--help"}).out, "--fail-on-invalid"));
}

TEST_F(HostProgram, ListsTheLoadedSettingsWithTheirCodeTypes) {
    const Outcome own = Sifteron({"--settings", settings, "--list"});
    EXPECT_EQ(own.status, 0) << own.err;
    EXPECT_EQ(own.out, "task setting \"mrz\", resources in " + kShippedResources + "\n  MRZ_TD3: CodeType \"MRZ_TD3\"\n");

    // Without settings: every shipped specification, as the default setting loads them.
    const Outcome fallback = Sifteron({"--list"});
    EXPECT_EQ(fallback.status, 0) << fallback.err;
    EXPECT_EQ(fallback.out.rfind("default setting, resources in ", 0), 0u) << fallback.out;
    EXPECT_TRUE(Contains(fallback.out, "\n  MRZ_TD3: CodeType \"MRZ_TD3\"\n")) << fallback.out;

    const Outcome broken = Sifteron({"--settings", Path("missing.json"), "--list"});
    EXPECT_EQ(broken.status, 1);
    EXPECT_TRUE(Contains(broken.err, "missing.json: -10005")) << broken.err;
}

TEST_F(HostProgram, InputsWithoutResultAreReportedAndTheOthersStillParse) {
    ASSERT_EQ(mkdir(Path("folder").c_str(), 0700), 0);
    tool_test::WriteFile(Path("file"), "x");
    // Each command line ends with the specimen, which still parses unless
    // the command line as a whole fails.
    struct Case {
        std::vector<std::string> arguments;
        const char* stdinText;
        const char* err;
        bool specimenParses;
    } cases[] = {
        {{"{dir}/folder"}, "", "sifteron: cannot read {dir}/folder: Is a directory\n", true},
        {{"{dir}/missing.txt"}, "", "sifteron: cannot read {dir}/missing.txt: No such file or directory\n", true},
        {{"{dir}/file/below"}, "", "sifteron: cannot read {dir}/file/below: Not a directory\n", true},
        {{"--text", ""}, "", "sifteron: --text: -90004 The code text is empty.\n", true},
        {{"-"}, "", "sifteron: standard input: -90004 The code text is empty.\n", true},
        {{"--task", "Nope", "--text", "abc"}, "", "sifteron: --text: -10036 The task setting is not found.\n", false},
        {{"--settings", "{dir}/settings.json", "--text", "P<UTO"}, "",
         "sifteron: --text: no specification matched the text (tried: MRZ_TD3; code -90005)\n", true},
        {{"--settings", "{dir}/missing.json", "--text", "abc"}, "", "sifteron: {dir}/missing.json: -10005", false},
    };
    auto expand = [this](std::string text) {
        for (size_t at; (at = text.find("{dir}/")) != std::string::npos;) text.replace(at, 6, Path(""));
        return text;
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments;
        for (const std::string& argument : c.arguments) arguments.push_back(expand(argument));
        arguments.push_back(kSpecimen);
        const Outcome outcome = Sifteron(arguments, c.stdinText);
        EXPECT_EQ(outcome.status, 1) << arguments[0];
        EXPECT_TRUE(Contains(outcome.err, expand(c.err))) << arguments[0] << ": " << outcome.err;
        EXPECT_EQ(Contains(outcome.out, "\"Input\" : \"" + kSpecimen + "\""), c.specimenParses)
            << arguments[0] << ": " << outcome.out;
    }
}

TEST_F(HostProgram, AnUnreadableFileGivesTheSystemsReason) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    tool_test::WriteFile(Path("secret"), "x");
    ASSERT_EQ(chmod(Path("secret").c_str(), 0), 0);
    const Outcome outcome = Sifteron({Path("secret")});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "sifteron: cannot read " + Path("secret") + ": Permission denied\n");
}

TEST_F(HostProgram, OneInputPrintsTheLibrarysJsonAndSeveralAreLabelled) {
    const Outcome one = Sifteron({kSpecimen});
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(one.out.rfind("{\n\t\"CodeType\" : \"MRZ_TD3\",\n", 0), 0u) << one.out;
    EXPECT_EQ(one.err, "");

    const Outcome several = Sifteron({"-", kSpecimen, "--text", "P<UTO", "--text", tool_test::ReadFile(kSpecimen)},
                                     DamagedSpecimen());
    EXPECT_EQ(several.status, 1);
    // The list of specifications tried grows with every shipped format.
    const std::string tried = "sifteron: --text 1: no specification matched the text (tried: ";
    EXPECT_EQ(several.err.rfind(tried, 0), 0u) << several.err;
    EXPECT_TRUE(Contains(several.err, "MRZ_TD3")) << several.err;
    EXPECT_TRUE(Contains(several.err, "; code -90005)\n")) << several.err;
    // One JSON document per input with a result, in input order, each
    // holding the library's result text one level deeper.
    std::vector<std::string> documents;
    for (size_t start = 0, end; (end = several.out.find("\n}\n", start)) != std::string::npos; start = end + 3)
        documents.push_back(several.out.substr(start, end + 3 - start));
    ASSERT_EQ(documents.size(), 3u) << several.out;
    const char* labels[] = {"standard input", kSpecimen.c_str(), "--text 2"};
    for (size_t i = 0; i < documents.size(); ++i) {
        const Json::Value document = test_support::ParseJson(documents[i]);
        EXPECT_EQ(document["Input"].asString(), labels[i]);
        EXPECT_EQ(document["Result"]["CodeType"].asString(), "MRZ_TD3");
    }
    // The labelled result is the library's text, one level deeper.
    std::string indented;
    for (size_t start = 0, end; (end = one.out.find('\n', start)) != std::string::npos; start = end + 1)
        indented += "\t" + one.out.substr(start, end + 1 - start);
    const std::string resultKey = "\n\t\"Result\" : \n";
    for (size_t i : {1, 2})
        EXPECT_EQ(documents[i].substr(documents[i].find(resultKey) + resultKey.size()), indented + "}\n");
}

TEST_F(HostProgram, FailedValidationSetsTheExitStatusOnlyWhenAsked) {
    struct Case {
        std::vector<std::string> arguments;
        std::string stdinText;
        int status;
    } cases[] = {
        {{"-"}, DamagedSpecimen(), 0},
        {{"--fail-on-invalid", "-"}, DamagedSpecimen(), 3},
        {{"--fail-on-invalid", "-"}, tool_test::ReadFile(kSpecimen), 0},
        {{"--fail-on-invalid", "--field", "Sex", "-"}, DamagedSpecimen(), 3},
        // No result outweighs a failed field.
        {{"--fail-on-invalid", "-", "--text", "x"}, DamagedSpecimen(), 1},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Sifteron(c.arguments, c.stdinText);
        EXPECT_EQ(outcome.status, c.status) << c.arguments[0] << " " << c.arguments.size();
        EXPECT_TRUE(Contains(outcome.out, "Sex") || Contains(outcome.out, "CodeType")) << outcome.out;
    }
}

TEST_F(HostProgram, PrintsChosenFieldsOfEachInput) {
    const std::string failed = "DocumentNumber\n\tValue: L898902C3\n\tRawValue: L898902C3\n"
                               "\tMappingStatus: 0\n\tValidationStatus: 2\n";
    const std::string passed = "DocumentNumber\n\tValue: L898902C3\n\tRawValue: L898902C3\n"
                               "\tMappingStatus: 0\n\tValidationStatus: 1\n";
    const std::string sex = "SEX\n\tValue: Female\n\tRawValue: F\n\tMappingStatus: 1\n\tValidationStatus: 0\n";

    const Outcome one = Sifteron({"--field", "DocumentNumber", "--field", "SEX", "-"}, DamagedSpecimen());
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(one.out, failed + sex);

    const Outcome two = Sifteron({"--field", "DocumentNumber", "-", kSpecimen}, DamagedSpecimen());
    EXPECT_EQ(two.status, 0) << two.err;
    EXPECT_EQ(two.out, "== standard input\n" + failed + "== " + kSpecimen + "\n" + passed);

    const Outcome missing = Sifteron({"--field", "Nowhere", kSpecimen});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "sifteron: field Nowhere has no value\n");
}

}  // namespace
