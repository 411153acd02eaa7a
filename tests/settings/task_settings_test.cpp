#include "KorvantoCore.h"
#include "parser/api/process_state.h"
#include "parser/settings/task_settings.h"
#include "parser/spec/code_template_base.h"
#include "resource_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

using namespace korvanto::sft;
using namespace sfttest;

namespace {

const char kOptionsMissing[] = "The mandatory key \"SifteronTaskSettingOptions\" is missing.";
const char kNameMissing[] = "The mandatory key \"Name\" is missing.";

// Replaces every "DIR" in a settings template with the resource folder.
std::string WithFolder(std::string text, const std::string& folder) {
    for (size_t at = text.find("DIR"); at != std::string::npos; at = text.find("DIR", at + folder.size())) {
        text.replace(at, 3, folder);
    }
    return text;
}

// A resource folder with the specifications A and B, and an instance's list
// that already holds the settings "keep" and "other".
class TaskSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        PackInto(dir / "A.sftres", SimpleSpecification("TypeA"));
        PackInto(dir / "B.sftres", SimpleSpecification("TypeB"));
        ASSERT_EQ(Init(R"({"SifteronTaskSettingOptions":[{"Name":"keep","ResourcesPath":"DIR",
                          "CodeSpecifications":["A"]},{"Name":"other","ResourcesPath":"DIR"}]})"),
                  0);
        before = settings;
    }
    void TearDown() override {
        for (CSetting* setting : settings) delete setting;
    }

    int Init(const std::string& text, int length = sizeof(message)) {
        return InitSettings(settings, WithFolder(text, dir.path()).c_str(), message, length);
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const CSetting* setting : settings) names.push_back(setting->name);
        return names;
    }
    const CSetting& Named(const std::string& name) const {
        for (const CSetting* setting : settings)
            if (setting->name == name) return *setting;
        throw std::runtime_error("no setting " + name);
    }

    TempDir dir;
    std::vector<CSetting*> settings;
    std::vector<CSetting*> before;
    char message[256] = {};
};

struct FailureCase {
    const char* label;
    const char* settings;  // "DIR" stands for the resource folder
    int code;
    std::string message;   // "DIR" likewise
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.label; }

class SettingsFailures : public TaskSettingsTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SettingsFailures, ReportAndLeaveTheInstanceAsItWas) {
    const FailureCase& c = GetParam();
    defaultLoadStatus = -12345;
    EXPECT_EQ(Init(c.settings), c.code);
    EXPECT_EQ(std::string(message), WithFolder(c.message, dir.path()));
    EXPECT_EQ(settings, before) << "the same settings objects, in the same order";
    EXPECT_EQ(Named("keep").templates.size(), 1u);
    EXPECT_EQ(defaultLoadStatus, -12345);
    defaultLoadStatus = 0;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFailures,
    ::testing::Values(
        FailureCase{"EmptyText", "", -10030, QX_GetErrorString(-10030)},
        FailureCase{"WhiteSpaceOnly", " \n\t", -10030, QX_GetErrorString(-10030)},
        FailureCase{"NotJson", "{\"SifteronTaskSettingOptions\":[", -10030, QX_GetErrorString(-10030)},
        FailureCase{"NullRoot", "null", -10032, kOptionsMissing},
        FailureCase{"ArrayRoot", "[{\"Name\":\"a\"}]", -10032, kOptionsMissing},
        FailureCase{"OptionsNotArray", "{\"SifteronTaskSettingOptions\":{\"Name\":\"a\"}}", -10032, kOptionsMissing},
        FailureCase{"NullElement", "{\"SifteronTaskSettingOptions\":[null]}", -10034, kNameMissing},
        FailureCase{"NumberElement", "{\"SifteronTaskSettingOptions\":[5]}", -10034, kNameMissing},
        FailureCase{"NameNumber", "{\"SifteronTaskSettingOptions\":[{\"Name\":1}]}", -10034, kNameMissing},
        FailureCase{"NameEmpty", "{\"SifteronTaskSettingOptions\":[{\"Name\":\"\"}]}", -10033,
                    "Json key: \"Name\" has an empty value."},
        // The name is checked before the path.
        FailureCase{"NameMissingAndPathMissing",
                    "{\"SifteronTaskSettingOptions\":[{\"ResourcesPath\":\"/no/such/folder\"}]}", -10034,
                    kNameMissing},
        FailureCase{"PathMissing",
                    "{\"SifteronTaskSettingOptions\":[{\"Name\":\"a\",\"ResourcesPath\":\"/no/such/folder\"}]}",
                    -90001, "The resource path does not exist."},
        FailureCase{"PathIsAFile",
                    "{\"SifteronTaskSettingOptions\":[{\"Name\":\"a\",\"ResourcesPath\":\"DIR/A.sftres\"}]}", -90002,
                    "Failed to load resource:DIR/A.sftres/"},
        FailureCase{"NestedSpecificationName",
                    "{\"SifteronTaskSettingOptions\":[{\"Name\":\"a\",\"ResourcesPath\":\"DIR\","
                    "\"CodeSpecifications\":[[\"A\"]]}]}",
                    -10033, "Json key: \"CodeSpecifications\" has an invalid value."},
        FailureCase{"ObjectAsSpecificationName",
                    "{\"SifteronTaskSettingOptions\":[{\"Name\":\"a\",\"ResourcesPath\":\"DIR\","
                    "\"CodeSpecifications\":[{\"A\":1}]}]}",
                    -10033, "Json key: \"CodeSpecifications\" has an invalid value."},
        FailureCase{"SpecificationNotFound",
                    "{\"SifteronTaskSettingOptions\":[{\"Name\":\"a\",\"ResourcesPath\":\"DIR\","
                    "\"CodeSpecifications\":[\"A\",\"C\"]}]}",
                    -90003, "Specification C.sftres is not found."},
        // A later setting failing undoes the earlier ones of the same call,
        // even one that would have replaced an existing setting.
        FailureCase{"SecondSettingFails",
                    "{\"SifteronTaskSettingOptions\":[{\"Name\":\"keep\",\"ResourcesPath\":\"DIR\"},"
                    "{\"Name\":\"b\",\"ResourcesPath\":\"DIR\",\"CodeSpecifications\":[\"Z\"]}]}",
                    -90003, "Specification Z.sftres is not found."}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.label; });

TEST_F(TaskSettingsTest, AnEmptyListSucceedsAndResetsTheDefaultStatus) {
    defaultLoadStatus = -90002;
    EXPECT_EQ(Init(R"({"SifteronTaskSettingOptions":[]})"), 0);
    EXPECT_STREQ(message, "OK.");
    EXPECT_EQ(settings, before);
    EXPECT_EQ(defaultLoadStatus, 0);
}

TEST_F(TaskSettingsTest, ANewSettingReplacesItsNamesakeAtTheEnd) {
    ASSERT_EQ(Init(R"({"SifteronTaskSettingOptions":[
                        {"Name":"keep","ResourcesPath":"DIR","CodeSpecifications":["B"]},
                        {"Name":"new","ResourcesPath":"DIR","CodeSpecifications":["A"]}]})"),
              0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"other", "keep", "new"}));
    ASSERT_EQ(Named("keep").templates.size(), 1u);
    EXPECT_EQ(Named("keep").templates[0]->codeType, "TypeB");
}

TEST_F(TaskSettingsTest, OfTwoSettingsWithOneNameTheLaterWins) {
    ASSERT_EQ(Init(R"({"SifteronTaskSettingOptions":[
                        {"Name":"twin","ResourcesPath":"DIR","CodeSpecifications":["A"]},
                        {"Name":"twin","ResourcesPath":"DIR","CodeSpecifications":["B"]}]})"),
              0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"keep", "other", "twin"}));
    EXPECT_EQ(Named("twin").codeSpecifications, std::vector<std::string>{"B"});
}

TEST_F(TaskSettingsTest, NamesAreComparedByteForByte) {
    ASSERT_EQ(Init(R"({"SifteronTaskSettingOptions":[{"Name":"KEEP","ResourcesPath":"DIR"}]})"), 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"keep", "other", "KEEP"}));
}

TEST_F(TaskSettingsTest, StoresTheCompletedSetting) {
    ASSERT_EQ(Init(R"({"SifteronTaskSettingOptions":[
                        {"Name":"all","ResourcesPath":"DIR","CodeSpecifications":"A","Test":5},
                        {"Name":"slash","ResourcesPath":"DIR/","CodeSpecifications":[],"Test":true}]})"),
              0);
    const CSetting& all = Named("all");
    EXPECT_EQ(all.resourcesPath, dir.path() + "/");
    EXPECT_EQ(all.codeSpecifications, (std::vector<std::string>{"A.sftres", "B.sftres"}));
    ASSERT_EQ(all.templates.size(), 2u);
    EXPECT_EQ(all.templates[0]->templateName, "A");
    EXPECT_EQ(all.templates[1]->codeType, "TypeB");
    EXPECT_TRUE(all.loaded);
    EXPECT_EQ(Named("slash").resourcesPath, dir.path() + "/");
    EXPECT_EQ(Named("slash").templates.size(), 2u);
}

TEST_F(TaskSettingsTest, APathEndingInABackslashGetsASlashAfterIt) {
    ASSERT_EQ(mkdir((dir / "res\\").c_str(), 0755), 0);
    PackInto(dir / "res\\/C.sftres", SimpleSpecification("TypeC"));
    ASSERT_EQ(Init(R"({"SifteronTaskSettingOptions":[{"Name":"bs","ResourcesPath":"DIR/res\\"}]})"), 0);
    EXPECT_EQ(Named("bs").resourcesPath, dir.path() + "/res\\/");
    EXPECT_EQ(Named("bs").templates.size(), 1u);
}

TEST_F(TaskSettingsTest, ScalarSpecificationNamesAreTakenAsText) {
    PackInto(dir / "7.sftres", SimpleSpecification("Seven"));
    PackInto(dir / "true.sftres", SimpleSpecification("True"));
    ASSERT_EQ(Init(R"({"SifteronTaskSettingOptions":[
                        {"Name":"n","ResourcesPath":"DIR","CodeSpecifications":[7,true]}]})"),
              0);
    EXPECT_EQ(Named("n").codeSpecifications, (std::vector<std::string>{"7", "true"}));
    EXPECT_EQ(Named("n").templates.at(1)->codeType, "True");
}

TEST_F(TaskSettingsTest, WithoutAPathTheDefaultFolderIsUsed) {
    // The default folder of this test program holds no specification for
    // these names, so the load fails there, naming that folder.
    for (const char* path : {"\"\"", "5"}) {
        const std::string text = std::string(R"({"SifteronTaskSettingOptions":[{"Name":"d","ResourcesPath":)") +
                                 path + R"(,"CodeSpecifications":["NotShipped"]}]})";
        const int code = Init(text);
        EXPECT_TRUE(code == -90002 || code == -90003) << code;
        EXPECT_EQ(settings, before);
    }
}

TEST_F(TaskSettingsTest, MessagesAreWrittenOnlyWhenTheyFit) {
    const std::string ok = R"({"SifteronTaskSettingOptions":[]})";
    std::memset(message, 'x', sizeof(message));
    EXPECT_EQ(Init(ok, 3), 0);
    EXPECT_EQ(std::string(message, 4), std::string("\0\0\0x", 4)) << "cleared, and \"OK.\" did not fit";
    std::memset(message, 'x', sizeof(message));
    EXPECT_EQ(Init(ok, 4), 0);
    EXPECT_EQ(std::string(message, 5), std::string("OK.\0x", 5));
    EXPECT_EQ(InitSettings(settings, ok.c_str(), nullptr, 100), 0);
    EXPECT_EQ(InitSettings(settings, "", nullptr, 100), -10030);
    EXPECT_EQ(InitSettings(settings, ok.c_str(), message, -1), 0);
}

TEST_F(TaskSettingsTest, NullTextIsNotJson) {
    EXPECT_EQ(InitSettings(settings, nullptr, message, sizeof(message)), -10030);
    EXPECT_EQ(settings, before);
}

TEST_F(TaskSettingsTest, FromFileReadsTheTextUpToItsFirstZeroByte) {
    WriteFile(dir / "settings.json",
              WithFolder(R"({"SifteronTaskSettingOptions":[{"Name":"file","ResourcesPath":"DIR"}]})", dir.path()) +
                  std::string("\0garbage", 8));
    EXPECT_EQ(InitSettingsFromFile(settings, (dir / "settings.json").c_str(), message, sizeof(message)), 0);
    EXPECT_STREQ(message, "OK.");
    EXPECT_EQ(Names(), (std::vector<std::string>{"keep", "other", "file"}));
}

TEST_F(TaskSettingsTest, FromFileRefusesWhatCannotBeRead) {
    const std::string missing = dir / "missing.json";
    // Sizes travel as 32-bit ints: a file of 2 GiB is refused, not read.
    const std::string huge = dir / "huge.json";
    WriteFile(huge, "{");
    ASSERT_EQ(truncate(huge.c_str(), 0x80000000LL), 0);
    for (const char* path : {missing.c_str(), dir.path().c_str(), huge.c_str(), static_cast<const char*>(nullptr)}) {
        std::strcpy(message, "before");
        EXPECT_EQ(InitSettingsFromFile(settings, path, message, sizeof(message)), -10005);
        EXPECT_STREQ(message, QX_GetErrorString(-10005));
        // The buffer is not cleared first on this path.
        std::strcpy(message, "before");
        EXPECT_EQ(InitSettingsFromFile(settings, path, message, 3), -10005);
        EXPECT_STREQ(message, "before");
    }
    EXPECT_EQ(settings, before);
}

}  // namespace
