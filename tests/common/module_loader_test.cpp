#include "common/arch_suffix.h"
#include "common/module_loader.h"
#include "common/path_helper.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using korvanto::KVModuleLoaderBase;
using korvanto::KVModuleLoaderBaseAuto;

namespace {

using AnswerFunction = int (*)();

const std::string kProbeFile = std::string(SFT_BIN_DIR) + "/SftLoaderProbe" SFT_ARCH_SUFFIX ".so";

std::string LoadedPath(HINSTANCE module) {
    char buffer[1024] = {};
    GetModuleFileNameA(module, buffer, sizeof buffer);
    return buffer;
}

// A folder holding copies of the probe library under chosen names.
class ProbeFolder {
public:
    ProbeFolder() : path_(fs::path(::testing::TempDir()) / ("probe_folder_" + std::to_string(::getpid()))) {
        fs::create_directories(path_);
    }
    ~ProbeFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    std::string Add(const std::string& fileName) const {
        const fs::path target = path_ / fileName;
        fs::copy_file(kProbeFile, target, fs::copy_options::overwrite_existing);
        return target.string();
    }
    std::string Folder() const { return path_.string() + "/"; }

private:
    fs::path path_;
};

TEST(ModuleLoader, LooksInTheReferenceModuleFolderFirst) {
    ProbeFolder folder;
    const std::string reference = folder.Add("SftRef" SFT_ARCH_SUFFIX ".so");
    folder.Add("SftTarget" SFT_ARCH_SUFFIX ".so");
    folder.Add("Classification.so");
    void* referenceHandle = dlopen(reference.c_str(), RTLD_NOW);
    ASSERT_NE(referenceHandle, nullptr);

    struct Case {
        const char* name;
        bool exactName;
        const char* expectedFile;  // null: not found anywhere
    } cases[] = {
        {"SftTarget", false, "SftTarget" SFT_ARCH_SUFFIX ".so"},
        {"Classification", false, "Classification.so"},  // no architecture suffix for this one name
        {"SftTarget" SFT_ARCH_SUFFIX ".so", true, "SftTarget" SFT_ARCH_SUFFIX ".so"},
        {"classification", false, nullptr},  // other case: classification plus the suffix, which exists nowhere
    };
    for (const auto& c : cases) {
        KVModuleLoaderBase loader;
        HINSTANCE module = reinterpret_cast<HINSTANCE>(1);
        const int code = loader.LoadModule(c.name, module, 0, c.exactName, "SftRef");
        if (!c.expectedFile) {
            EXPECT_EQ(code, -1) << c.name;
            EXPECT_EQ(module, nullptr) << c.name;
            continue;
        }
        ASSERT_EQ(code, 0) << c.name;
        EXPECT_EQ(LoadedPath(module), folder.Folder() + c.expectedFile) << c.name;
        KVModuleLoaderBase::releaseModule(module);
    }
    dlclose(referenceHandle);
}

TEST(ModuleLoader, FallsBackToTheExecutableFolderAndTheSystemSearch) {
    KVModuleLoaderBase loader;
    HINSTANCE module = nullptr;
    ASSERT_EQ(loader.LoadModule("SftLoaderProbe", module, 0, false, "NotLoadedReference"), 0);
    EXPECT_EQ(LoadedPath(module), kProbeFile);
    auto answer = reinterpret_cast<AnswerFunction>(GetProcAddress(module, "SftProbeAnswer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(GetProcAddress(module, "NoSuchExport"), nullptr);
    KVModuleLoaderBase::releaseModule(module);

    // A name only the dynamic loader's search knows.
    ASSERT_EQ(loader.LoadModule("libz.so.1", module, 0, true, "NotLoadedReference"), 0);
    EXPECT_NE(GetProcAddress(module, "zlibVersion"), nullptr);
    FreeLibrary(module);
}

TEST(ModuleLoader, DynamicLoadWithAHandleNeitherLoadsNorReadsTheName) {
    KVModuleLoaderBase loader;
    HINSTANCE module = nullptr;
    void* answer = loader.DynamicLoadDllFunc(module, "SftLoaderProbe", "SftProbeAnswer", 0, false, "None");
    ASSERT_NE(answer, nullptr);
    ASSERT_NE(module, nullptr);
    HINSTANCE kept = module;
    EXPECT_EQ(loader.DynamicLoadDllFunc(module, "", "SftProbeName", 0, false, ""),
              GetProcAddress(kept, "SftProbeName"));
    EXPECT_EQ(module, kept);
    EXPECT_EQ(loader.DynamicLoadDllFunc(module, nullptr, "SftProbeAnswer", 0, false, nullptr), answer);
    KVModuleLoaderBase::releaseModule(module);

    HINSTANCE none = nullptr;
    EXPECT_EQ(loader.DynamicLoadDllFunc(none, "NoSuchLibrary", "SftProbeAnswer", 0, false, "None"), nullptr);
    EXPECT_EQ(none, nullptr);
}

TEST(ModuleLoader, AutoLoaderLoadsOncePerNameAndCopiesSafely) {
    auto* loader = new KVModuleLoaderBaseAuto;
    void* first = loader->DynamicLoadDllFunc("SftLoaderProbe", "SftProbeAnswer", 0, false, "None");
    void* second = loader->DynamicLoadDllFunc("SftLoaderProbe", "SftProbeAnswer", 0, false, "None");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(loader->DynamicLoadDllFunc(nullptr, "SftProbeAnswer", 0, false, "None"), nullptr);
    EXPECT_EQ(loader->loadModuleFunc(kProbeFile.c_str(), "SftProbeAnswer"), first);

    // A copy holds none of the original's libraries: destroying both
    // releases each library once.
    auto* copy = new KVModuleLoaderBaseAuto(*loader);
    delete loader;
    EXPECT_NE(copy->DynamicLoadDllFunc("SftLoaderProbe", "SftProbeName", 0, false, "None"), nullptr);
    delete copy;
}

TEST(ModuleLoader, StaticLookupFillsTheCallersHandle) {
    HINSTANCE module = nullptr;
    EXPECT_NE(KVModuleLoaderBase::loadModuleFunc(kProbeFile.c_str(), "SftProbeAnswer", module), nullptr);
    EXPECT_NE(module, nullptr);
    KVModuleLoaderBase::releaseModule(module);
    EXPECT_NE(module, nullptr) << "the variable keeps its value";
    HINSTANCE missing = nullptr;
    EXPECT_EQ(KVModuleLoaderBase::loadModuleFunc("/nonexistent/lib.so", "x", missing), nullptr);
}

}  // namespace
