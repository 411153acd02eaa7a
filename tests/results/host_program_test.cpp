// Runs the built host program and checks its output and exit status.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class HostProgram : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/sifteron_host_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::remove((dir + "/out").c_str());
        std::remove((dir + "/err").c_str());
        std::remove((dir + "/in").c_str());
        rmdir(dir.c_str());
    }

    // arguments are passed to the shell as written.
    Outcome Run(const std::string& arguments, const std::string& stdinText = "") {
        std::ofstream(dir + "/in", std::ios::binary) << stdinText;
        const std::string command = std::string(SFT_BIN_DIR) + "/sifteron " + arguments + " <" + dir + "/in >" +
                                    dir + "/out 2>" + dir + "/err";
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(dir + "/out"), ReadFile(dir + "/err")};
    }

    std::string dir;
};

TEST_F(HostProgram, BadUsageExitsWithTwo) {
    for (const char* arguments : {"", "--unknown x", "--task", "--text", "--field", "--settings", "--task T"}) {
        const Outcome outcome = Run(arguments);
        EXPECT_EQ(outcome.status, 2) << arguments;
        EXPECT_NE(outcome.err.find("usage: sifteron"), std::string::npos) << arguments;
        EXPECT_EQ(outcome.out, "") << arguments;
    }
}

TEST_F(HostProgram, VersionIsPrinted) {
    const Outcome outcome = Run("--version");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, "2.4.30.2755\n");
}

TEST_F(HostProgram, NoResultPrintsTheCodeAndItsMessage) {
    struct Case {
        const char* arguments;
        const char* stdinText;
        const char* message;
    } cases[] = {
        {"--task Nope --text abc", "", "--text: -10036 The task setting is not found.\n"},
        {"--task Nope -", "abc", "standard input: -10036 The task setting is not found.\n"},
        {"--text ''", "", "--text: -90004 The code text is empty.\n"},
        {"-", "", "standard input: -90004 The code text is empty.\n"},
        {"/nonexistent/code.txt", "", "cannot read /nonexistent/code.txt\n"},
        {"--settings /nonexistent/settings.json --text abc", "", "/nonexistent/settings.json: -10005"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Run(c.arguments, c.stdinText);
        EXPECT_EQ(outcome.status, 1) << c.arguments;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << c.arguments << ": " << outcome.err;
        EXPECT_EQ(outcome.out, "") << c.arguments;
    }
}

TEST_F(HostProgram, EveryInputIsTriedAndOneFailureSetsTheStatus) {
    const Outcome outcome = Run("--task Nope /nonexistent/a --text abc");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find("cannot read /nonexistent/a"), std::string::npos);
    EXPECT_NE(outcome.err.find("--text: -10036"), std::string::npos);
}

std::string SpecimenPath() { return std::string(SFT_SAMPLES_DIR) + "/td3_specimen_passport.txt"; }

TEST_F(HostProgram, PrintsTheResultJsonOfTheSpecimen) {
    const Outcome outcome = Run(SpecimenPath());
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out.rfind("{\n\t\"CodeType\" : \"MRZ_TD3\",\n", 0), 0u) << outcome.out;
    EXPECT_NE(outcome.out.find("\"Value\" : \"L898902C3\""), std::string::npos);
    EXPECT_EQ(outcome.err, "");
}

TEST_F(HostProgram, PrintsChosenFieldsOfEachInput) {
    const std::string specimen = ReadFile(SpecimenPath());
    std::string damaged = specimen;
    damaged[damaged.find("L898902C36") + 9] = '7';  // the document number's check digit
    const Outcome outcome = Run("--field DocumentNumber --field SEX - " + SpecimenPath(), damaged);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    const std::string failed = "DocumentNumber\n\tValue: L898902C3\n\tRawValue: L898902C3\n"
                               "\tMappingStatus: 0\n\tValidationStatus: 2\n";
    const std::string passed = "DocumentNumber\n\tValue: L898902C3\n\tRawValue: L898902C3\n"
                               "\tMappingStatus: 0\n\tValidationStatus: 1\n";
    const std::string sex = "SEX\n\tValue: Female\n\tRawValue: F\n\tMappingStatus: 1\n\tValidationStatus: 0\n";
    EXPECT_EQ(outcome.out, failed + sex + passed + sex);
}

TEST_F(HostProgram, AFieldWithoutValueIsReported) {
    const Outcome outcome = Run("--field Nowhere " + SpecimenPath());
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "sifteron: field Nowhere has no value\n");
}

TEST_F(HostProgram, TextThatIsNoCodeHasNoResult) {
    const Outcome outcome = Run("--text 'hello world'");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "sifteron: --text: -90005 Decrypt failed.\n");
}

}  // namespace
