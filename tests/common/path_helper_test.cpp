#include "common/arch_suffix.h"
#include "common/path_helper.h"
#include "common/safe_string.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <string>

using korvanto::KVSafeString;
using korvanto::PathHelper;

namespace {

std::string WriteTempFile(const std::string& name, const std::string& bytes) {
    const std::string path = ::testing::TempDir() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

TEST(PathHelper, JudgesPathTypes) {
    const std::string file = WriteTempFile("judge.txt", "x");
    EXPECT_EQ(PathHelper::JudgePathType(nullptr), PathHelper::PT_OTHER);
    EXPECT_EQ(PathHelper::JudgePathType("/nonexistent/for/sure"), PathHelper::PT_NOT_FOUND);
    EXPECT_EQ(PathHelper::JudgePathType(::testing::TempDir().c_str()), PathHelper::PT_DIRECTORY);
    EXPECT_EQ(PathHelper::JudgePathType(file.c_str()), PathHelper::PT_FILE);
    EXPECT_EQ(PathHelper::JudgePathType("/dev/null"), PathHelper::PT_OTHER);
}

TEST(PathHelper, RecognisesPdfSignatures) {
    struct Case {
        std::string bytes;
        bool pdf;
    } cases[] = {{"%PDF", true}, {"%PDF-1.7", true}, {"%PD", false}, {"%pdf", false}, {"", false}};
    for (const auto& c : cases) {
        const std::string path = WriteTempFile("pdf_probe.bin", c.bytes);
        EXPECT_EQ(PathHelper::IsPDFFile(path.c_str()), c.pdf) << c.bytes;
        EXPECT_EQ(PathHelper::IsPDFFile(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                        static_cast<int>(c.bytes.size())),
                  c.pdf)
            << c.bytes;
    }
    EXPECT_FALSE(PathHelper::IsPDFFile(static_cast<const char*>(nullptr)));
    EXPECT_FALSE(PathHelper::IsPDFFile(nullptr, 4));
    EXPECT_FALSE(PathHelper::IsPDFFile("/nonexistent/file.pdf"));
}

TEST(PathHelper, FileNameWithoutFolderAndExtension) {
    struct Case {
        std::string path, name;
    } cases[] = {
        {"C:\\a/b\\c.sftres", "c"},
        {"/x/archive.tar.gz", "archive.tar"},
        {"name", "name"},
        {"/x/.hidden", ""},
        {"", ""},
    };
    for (auto c : cases) {
        const std::string before = c.path;
        EXPECT_EQ(PathHelper::GetFileNameFromFilePath(c.path), c.name) << before;
        EXPECT_EQ(c.path, before) << "the argument is not changed";
    }
}

TEST(PathHelper, ModuleAndExecutableFolders) {
    std::string folder;
    ASSERT_TRUE(PathHelper::GetEXEDirectory(folder));
    EXPECT_EQ(folder, std::string(SFT_BIN_DIR) + "/");

    std::string kept = "unchanged";
    EXPECT_FALSE(PathHelper::GetDLLDirectory("NotLoadedAnywhere", kept));
    EXPECT_EQ(kept, "unchanged");
    KVSafeString holder;
    holder.SetString("unchanged");
    EXPECT_FALSE(PathHelper::GetDLLDirectory("NotLoadedAnywhere", holder));
    EXPECT_EQ(holder.GetString(), "");

    void* probe = dlopen((std::string(SFT_BIN_DIR) + "/SftLoaderProbe" SFT_ARCH_SUFFIX ".so").c_str(), RTLD_NOW);
    ASSERT_NE(probe, nullptr);
    std::string moduleFolder;
    EXPECT_TRUE(PathHelper::GetDLLDirectory("SftLoaderProbe" SFT_ARCH_SUFFIX, moduleFolder));
    EXPECT_EQ(moduleFolder, std::string(SFT_BIN_DIR) + "/");
    dlclose(probe);
}

// The INI file beside a module: a folder of that name does not count.
TEST(PathHelper, IniPathNamesAFileBesideTheModule) {
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "ini_probe";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "folder.ini");
    std::ofstream(folder / "file.ini") << "[x]";
    std::filesystem::copy_file(std::string(SFT_BIN_DIR) + "/SftLoaderProbe" SFT_ARCH_SUFFIX ".so", folder / "SftIniProbe.so");
    void* probe = dlopen((folder / "SftIniProbe.so").c_str(), RTLD_NOW);
    ASSERT_NE(probe, nullptr) << dlerror();
    const std::string canonical = std::filesystem::canonical(folder).string() + "/";

    std::string out;
    EXPECT_TRUE(PathHelper::GetINIPath("file.ini", "SftIniProbe", out));
    EXPECT_EQ(out, canonical + "file.ini");
    EXPECT_FALSE(PathHelper::GetINIPath("folder.ini", "SftIniProbe", out));
    EXPECT_EQ(out, std::string(SFT_BIN_DIR) + "/folder.ini");  // the executable's candidate
    dlclose(probe);
    std::filesystem::remove_all(folder);
}

TEST(KVSafeString, CopyMoveAndSelfAssignment) {
    KVSafeString a;
    a.SetString("bytes");
    a.SetString(a.GetString());
    EXPECT_EQ(a.GetString(), "bytes");
    KVSafeString b(a);
    EXPECT_EQ(b.GetString(), "bytes");
    KVSafeString c(std::move(a));
    EXPECT_EQ(c.GetString(), "bytes");
    EXPECT_EQ(a.GetString(), "");  // NOLINT: a moved-from holder is empty by contract
    b = std::move(c);
    EXPECT_EQ(c.GetString(), "");  // NOLINT
    EXPECT_EQ(b.GetString(), "bytes");
}

}  // namespace
