// The shipped library as the main library meets it: loaded at run time and
// every function found by its plain name.
#include "common/arch_suffix.h"
#include "KorvantoSifteronVestrel.h"

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <string>

namespace {

struct LibraryHandle {
    void* handle;
    explicit LibraryHandle(const std::string& path) : handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {}
    ~LibraryHandle() {
        if (handle) dlclose(handle);
    }
    LibraryHandle(const LibraryHandle&) = delete;
    LibraryHandle& operator=(const LibraryHandle&) = delete;
};

const char* const kExports[] = {
    "KV_GetLibVersion",
    "SFTV_freeString",
    "SFTV_MRZ_verification",
    "SFTV_MRZ_TD2_compositeVerification",
    "SFTV_MRZ_TD3_compositeVerification",
    "SFTV_MRZ_TD1_getFieldForCompositeCheck",
    "SFTV_VIN_verification",
    "SFTV_VIN_getModelYear",
    "SFTV_LRC_verification",
    "SFTV_VDSNC_verification",
};

TEST(SharedLibrary, EveryExportIsFoundByItsPlainName) {
    LibraryHandle library(std::string(SFT_BIN_DIR) + "/KorvantoSifteronVestrel" SFT_ARCH_SUFFIX ".so");
    ASSERT_NE(library.handle, nullptr) << dlerror();
    for (const char* name : kExports) EXPECT_NE(dlsym(library.handle, name), nullptr) << name;
}

TEST(SharedLibrary, CallsThroughLookedUpFunctions) {
    LibraryHandle library(std::string(SFT_BIN_DIR) + "/KorvantoSifteronVestrel" SFT_ARCH_SUFFIX ".so");
    ASSERT_NE(library.handle, nullptr) << dlerror();
    using Check = void (*)(const char*, int, const char*, int, int*);
    using Conversion = void (*)(const char*, int, char**, int*, int*);
    using FreeString = void (*)(char**);
    using Version = const char* (*)();

    auto check = reinterpret_cast<Check>(dlsym(library.handle, "SFTV_MRZ_verification"));
    auto convert = reinterpret_cast<Conversion>(dlsym(library.handle, "SFTV_VIN_getModelYear"));
    auto freeString = reinterpret_cast<FreeString>(dlsym(library.handle, "SFTV_freeString"));
    auto version = reinterpret_cast<Version>(dlsym(library.handle, "KV_GetLibVersion"));
    ASSERT_TRUE(check && convert && freeString && version);

    int result = -1;
    check("L898902C3", 9, "6", 1, &result);
    EXPECT_EQ(result, 0);

    char* output = nullptr;
    int length = 0;
    result = -1;
    convert("9", 1, &output, &length, &result);
    ASSERT_EQ(result, 0);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(std::string(output, 4), "2009");
    // The text goes back to the library that allocated it.
    freeString(&output);
    EXPECT_EQ(output, nullptr);

    EXPECT_STREQ(version(), "1.2.30");
}

}  // namespace
