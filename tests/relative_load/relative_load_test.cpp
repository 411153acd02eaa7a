// A host that opens the main library by a relative path ("./" + its file
// name, as a relative LD_LIBRARY_PATH also gives) and then changes its
// current folder before the first instance still finds the default resources
// and the dedicated library beside the main library.
#include "KorvantoSifteronResult.h"
#include "common/arch_suffix.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using CreateInstance = void* (*)();
using DestroyInstance = void (*)(void*);
using Parse = void* (*)(void*, const unsigned char*, int, const char*, int*);

std::string ReadSample(const std::string& name) {
    std::ifstream in(std::string(SFT_SAMPLES_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Goes back to the folder the test started in.
class CurrentFolder {
public:
    CurrentFolder() {
        char path[PATH_MAX];
        if (getcwd(path, sizeof path)) start = path;
    }
    ~CurrentFolder() {
        if (!start.empty() && chdir(start.c_str()) != 0) ADD_FAILURE() << "cannot return to " << start;
    }

private:
    std::string start;
};

template <typename Function>
Function Export(void* library, const char* name) {
    return reinterpret_cast<Function>(dlsym(library, name));
}

TEST(RelativeLoad, DefaultResourcesAreFoundAfterTheHostChangesFolder) {
    const std::string text = ReadSample("mrz_td3.txt");
    ASSERT_FALSE(text.empty());
    CurrentFolder restore;
    ASSERT_EQ(chdir(SFT_BIN_DIR), 0);
    void* library = dlopen("./KorvantoSifteron" SFT_ARCH_SUFFIX ".so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    ASSERT_EQ(chdir(::testing::TempDir().c_str()), 0);

    const auto create = Export<CreateInstance>(library, "SFT_CreateInstance");
    const auto destroy = Export<DestroyInstance>(library, "SFT_DestroyInstance");
    const auto parse = Export<Parse>(library, "SFT_Parse");
    ASSERT_TRUE(create && destroy && parse);
    void* parser = create();
    int error = 1;
    void* record = parse(parser, reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()),
                         nullptr, &error);
    EXPECT_EQ(error, 0);
    ASSERT_NE(record, nullptr);
    auto* core = static_cast<korvanto::basic_structures::KTRItemBase*>(record);
    const auto* item = static_cast<const korvanto::sft::CParsedResultItem*>(core->GetCapturedItem());
    EXPECT_STREQ(item->GetCodeType(), "MRZ_TD3");
    // The check digit is the dedicated library's: it was found as well.
    EXPECT_EQ(item->GetFieldValidationStatus("DocumentNumber"), 1);
    core->release();
    destroy(parser);
    dlclose(library);
}

}  // namespace
