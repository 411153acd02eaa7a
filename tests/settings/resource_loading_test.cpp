#include "parser/api/process_state.h"
#include "parser/engine/text_utils.h"
#include "parser/settings/resource_loading.h"
#include "parser/spec/code_template_base.h"
#include "resource_fixture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

using namespace korvanto::sft;
using namespace sfttest;

namespace {

using FoundFiles = std::map<std::string, std::string>;

class ResourceLoadingTest : public ::testing::Test {
protected:
    // Loads a setting of that folder naming those specifications.
    int Load(const std::string& folder, std::vector<std::string> names = {}) {
        setting.resourcesPath = folder;
        setting.codeSpecifications = std::move(names);
        return LoadSettingResources(setting, message, sizeof(message));
    }
    std::vector<std::string> TemplateNames() const {
        std::vector<std::string> names;
        for (const CCodeTemplateBase* tpl : setting.templates) names.push_back(tpl->templateName);
        return names;
    }

    TempDir dir;
    CSetting setting;
    char message[512] = {};
};

TEST_F(ResourceLoadingTest, LoadsEverySpecificationOfSubfoldersInNameOrder) {
    PackInto(dir / "sub/b.sftres", SimpleSpecification("TypeB"));
    WriteFileMakingFolders(dir / "sub/deeper/m.txt", "MapTableName:T\n1 one");
    PackInto(dir / "sub/deeper/a.sftres",
             R"({"CodeType":"TypeA","MapFile":"m","Fields":[{"FieldName":"F"}]})");
    WriteFile(dir / "sub/notes.txt", "not a specification");

    ASSERT_EQ(Load(dir.path()), 0);
    EXPECT_STREQ(message, "OK.");
    EXPECT_TRUE(setting.loaded);
    EXPECT_EQ(setting.codeSpecifications, (std::vector<std::string>{"a.sftres", "b.sftres"}));
    ASSERT_EQ(TemplateNames(), (std::vector<std::string>{"a", "b"}));
    const CCodeTemplateBase& a = *setting.templates[0];
    EXPECT_EQ(a.codeType, "TypeA");
    EXPECT_EQ(a.resourceFolder, dir.path() + "/sub/deeper/");
    EXPECT_EQ(a.mapTables.at("T"), std::vector<std::string>{"1 one"});
    EXPECT_EQ(setting.templates[1]->resourceFolder, dir.path() + "/sub/");
}

TEST_F(ResourceLoadingTest, NamesMatchWithAndWithoutTheExtension) {
    PackInto(dir / "Spec.sftres", SimpleSpecification("One"));
    PackInto(dir / "Old.sftres.bak", SimpleSpecification("Backup"));
    PackInto(dir / ".sftres", SimpleSpecification("Bare"));
    ASSERT_EQ(Load(dir.path(), {"Spec", "Spec.sftres", "Old.sftres.bak", ".sftres"}), 0);
    // The template name drops the last 7 characters, whatever they are.
    EXPECT_EQ(TemplateNames(), (std::vector<std::string>{"Spec", "Spec", "Old.sft", ""}));
    EXPECT_EQ(setting.templates[2]->codeType, "Backup");
    EXPECT_EQ(setting.templates[3]->codeType, "Bare");
    EXPECT_EQ(setting.codeSpecifications,
              (std::vector<std::string>{"Spec", "Spec.sftres", "Old.sftres.bak", ".sftres"}));
}

struct LoadFailure {
    const char* label;
    std::vector<std::string> names;
    int code;
    std::string message;  // "DIR" stands for the folder
};
void PrintTo(const LoadFailure& c, std::ostream* os) { *os << c.label; }

class LoadFailures : public ResourceLoadingTest, public ::testing::WithParamInterface<LoadFailure> {
protected:
    void SetUp() override {
        PackInto(dir / "good.sftres", SimpleSpecification("Good"));
        PackInto(dir / "nocode.sftres", R"({"Fields":[{}]})");
        PackInto(dir / "badjson.sftres", R"({"CodeType":)");
        PackInto(dir / "nolib.sftres", R"({"CodeType":"A","DedicatedLibrary":"NoSuchLib","Fields":[{}]})");
        PackInto(dir / "nomap.sftres", R"({"CodeType":"A","MapFile":"absent","Fields":[{}]})");
        WriteFile(dir / "garbage.sftres", "this is not Base64 of RSA blocks");
        WriteFile(dir / "empty.sftres", "");
        // Sizes travel as 32-bit ints: a file of 2 GiB is refused, not read.
        WriteFile(dir / "huge.sftres", PackWithTool(SimpleSpecification("Huge")));
        ASSERT_EQ(truncate((dir / "huge.sftres").c_str(), 0x80000000LL), 0);
        ASSERT_EQ(mkdir((dir / "folder.sftres").c_str(), 0755), 0);
    }
};

TEST_P(LoadFailures, EndTheLoadAndKeepNothing) {
    const LoadFailure& c = GetParam();
    EXPECT_EQ(Load(dir.path(), c.names), c.code);
    std::string expected = c.message;
    if (expected.find("DIR") != std::string::npos) expected.replace(expected.find("DIR"), 3, dir.path());
    EXPECT_EQ(message, expected);
    EXPECT_TRUE(setting.templates.empty());
    EXPECT_FALSE(setting.loaded);
    EXPECT_EQ(setting.codeSpecifications, c.names) << "a named list is left as given";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadFailures,
    ::testing::Values(
        LoadFailure{"NotFound", {"good", "missing"}, -90003, "Specification missing.sftres is not found."},
        LoadFailure{"CaseMatters", {"GOOD"}, -90003, "Specification GOOD.sftres is not found."},
        LoadFailure{"TooLarge", {"huge"}, -90003, "Specification huge.sftres is not found."},
        LoadFailure{"FolderOfThatName", {"folder"}, -90003, "Specification folder.sftres is not found."},
        LoadFailure{"NotDecryptable", {"good", "garbage"}, -90002, "Specification is invalid:DIR/garbage.sftres"},
        LoadFailure{"EmptyFile", {"empty"}, -90002, "Specification is invalid:DIR/empty.sftres"},
        LoadFailure{"NoCodeType", {"good", "nocode", "good"}, -10032, "No code type in specification"},
        LoadFailure{"NotJson", {"badjson"}, -10030, "Json parse failed while getting specification info."},
        LoadFailure{"LibraryMissing", {"nolib"}, -90002, "Load dedicated library failed."},
        LoadFailure{"MapFileMissing", {"nomap"}, -10005, "Map file is not exist."}),
    [](const ::testing::TestParamInfo<LoadFailure>& info) { return info.param.label; });

TEST_F(ResourceLoadingTest, AFailedLoadKeepsTheTemplatesItHad) {
    PackInto(dir / "good.sftres", SimpleSpecification("Good"));
    ASSERT_EQ(Load(dir.path(), {"good"}), 0);
    CCodeTemplateBase* loaded = setting.templates.at(0);
    EXPECT_EQ(Load(dir.path(), {"good", "missing"}), -90003);
    EXPECT_EQ(setting.templates, std::vector<CCodeTemplateBase*>{loaded});
    EXPECT_TRUE(setting.loaded);
}

TEST_F(ResourceLoadingTest, FolderFailures) {
    WriteFile(dir / "file", "x");
    ASSERT_EQ(mkdir((dir / "empty").c_str(), 0755), 0);
    WriteFileMakingFolders(dir / "only_text/readme.txt", "");
    struct Case {
        std::string folder;
        std::string message;
    } cases[] = {
        {dir / "absent", "Failed to load resource:" + (dir / "absent")},
        {dir / "file", "Failed to load resource:" + (dir / "file")},
        {dir / "empty", "No specification in resource path:" + (dir / "empty")},
        {dir / "only_text", "No specification in resource path:" + (dir / "only_text")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Load(c.folder), -90002) << c.folder;
        EXPECT_EQ(message, c.message);
        EXPECT_TRUE(setting.codeSpecifications.empty());
    }
}

// A default setting of the test's own in place of the process's, for as
// long as it lives.
class StandInDefaultSetting {
public:
    StandInDefaultSetting() : saved(defaultSetting.release()) { defaultSetting.reset(new CSetting); }
    ~StandInDefaultSetting() { defaultSetting.reset(saved.release()); }
    StandInDefaultSetting(const StandInDefaultSetting&) = delete;
    StandInDefaultSetting& operator=(const StandInDefaultSetting&) = delete;

private:
    std::unique_ptr<CSetting, DefaultSettingDeleter> saved;
};

std::string FileContent(const std::string& path) {
    std::string content;
    EXPECT_EQ(ReadWholeFile(path, content), 0) << path;
    return content;
}

TEST_F(ResourceLoadingTest, TheDefaultSettingKeepsThePlaintextsItDecrypted) {
    PackInto(dir / "a.sftres", SimpleSpecification("A"));
    PackInto(dir / "b.sftres", SimpleSpecification("B"));
    StandInDefaultSetting standIn;
    defaultSetting->resourcesPath = dir.path();
    ASSERT_EQ(LoadSettingResources(*defaultSetting, message, sizeof(message)), 0);
    const std::string* a = defaultSetting->decrypted.Find(FileContent(dir / "a.sftres"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(*a, SimpleSpecification("A"));
    EXPECT_EQ(defaultSetting->decrypted.Find(PackWithTool(SimpleSpecification("C"))), nullptr);
    // Any other setting keeps none.
    ASSERT_EQ(Load(dir.path()), 0);
    EXPECT_EQ(setting.decrypted.Find(FileContent(dir / "a.sftres")), nullptr);
}

TEST_F(ResourceLoadingTest, ContentTheDefaultSettingDecryptedIsNotDecryptedAgain) {
    PackInto(dir / "known.sftres", SimpleSpecification("AsPacked"));
    PackInto(dir / "other.sftres", SimpleSpecification("Other"));
    StandInDefaultSetting standIn;
    // A plaintext that the default setting holds for that content is what
    // the load reads: it cannot have come from a decryption.
    defaultSetting->decrypted.Add(FileContent(dir / "known.sftres"), SimpleSpecification("FromTheDefaultSetting"));
    ASSERT_EQ(Load(dir.path()), 0);
    ASSERT_EQ(TemplateNames(), (std::vector<std::string>{"known", "other"}));
    EXPECT_EQ(setting.templates[0]->codeType, "FromTheDefaultSetting");
    EXPECT_EQ(setting.templates[1]->codeType, "Other");
}

TEST_F(ResourceLoadingTest, WithoutAFolderTheDefaultOneBesideTheProgramIsTaken) {
    Load("", {"NotShipped"});
    EXPECT_EQ(std::filesystem::path(setting.resourcesPath).filename(), "ParserResources");
}

TEST_F(ResourceLoadingTest, ANullBufferSuppressesOnlyTheMessage) {
    setting.resourcesPath = dir / "absent";
    EXPECT_EQ(LoadSettingResources(setting, nullptr, 100), -90002);
}

// --- The folder walk ---------------------------------------------------------

TEST(ScanResourceFolder, RecordsMatchingEntriesOfEveryLevel) {
    TempDir dir;
    WriteFileMakingFolders(dir / "x.sftres", "");
    WriteFileMakingFolders(dir / "a/b/c/deep.sftres", "");
    WriteFileMakingFolders(dir / "a/other.txt", "");
    WriteFileMakingFolders(dir / "a/x.SFTRES", "");
    ASSERT_EQ(mkdir((dir / "a/dir.sftres").c_str(), 0755), 0);
    FoundFiles found;
    ASSERT_EQ(ScanResourceFolder(dir.path(), ".sftres", found), 0);
    EXPECT_EQ(found, (FoundFiles{{"deep.sftres", dir / "a/b/c/deep.sftres"},
                                 {"dir.sftres", dir / "a/dir.sftres"},
                                 {"x.sftres", dir / "x.sftres"}}));
}

TEST(ScanResourceFolder, TheFirstFileOfANameWins) {
    TempDir dir;
    WriteFileMakingFolders(dir / "one/same.sftres", "1");
    WriteFileMakingFolders(dir / "two/same.sftres", "2");
    FoundFiles found;
    found["same.sftres"] = "recorded before";
    ASSERT_EQ(ScanResourceFolder(dir.path(), ".sftres", found), 0);
    EXPECT_EQ(found, (FoundFiles{{"same.sftres", "recorded before"}}));
    found.clear();
    ASSERT_EQ(ScanResourceFolder(dir.path(), ".sftres", found), 0);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found["same.sftres"] == dir / "one/same.sftres" || found["same.sftres"] == dir / "two/same.sftres");
}

TEST(ScanResourceFolder, LinksToFoldersAreNotFollowed) {
    TempDir dir, elsewhere;
    WriteFile(elsewhere / "far.sftres", "");
    ASSERT_EQ(symlink(elsewhere.path().c_str(), (dir / "link").c_str()), 0);
    // A link to the folder itself would otherwise never end.
    ASSERT_EQ(symlink(dir.path().c_str(), (dir / "loop.sftres").c_str()), 0);
    FoundFiles found;
    ASSERT_EQ(ScanResourceFolder(dir.path(), ".sftres", found), 0);
    EXPECT_EQ(found, (FoundFiles{{"loop.sftres", dir / "loop.sftres"}}));
}

TEST(ScanResourceFolder, AnUnreadableSubfolderIsSkipped) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    TempDir dir;
    WriteFileMakingFolders(dir / "closed/hidden.sftres", "");
    WriteFileMakingFolders(dir / "open/seen.sftres", "");
    ASSERT_EQ(chmod((dir / "closed").c_str(), 0), 0);
    FoundFiles found;
    EXPECT_EQ(ScanResourceFolder(dir.path(), ".sftres", found), 0);
    EXPECT_EQ(found, (FoundFiles{{"seen.sftres", dir / "open/seen.sftres"}}));
}

TEST(ScanResourceFolder, AMissingFolderOrAFileGivesNothing) {
    TempDir dir;
    WriteFile(dir / "plain.sftres", "");
    FoundFiles found;
    EXPECT_EQ(ScanResourceFolder(dir / "absent", ".sftres", found), -1);
    EXPECT_EQ(ScanResourceFolder(dir / "plain.sftres", ".sftres", found), 0);
    EXPECT_TRUE(found.empty());
}

}  // namespace
