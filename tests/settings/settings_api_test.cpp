// Settings and resource buffers through the exported functions.
#include "common/arch_suffix.h"
#include "KorvantoCore.h"
#include "KorvantoSifteron.h"
#include "parser/api/process_state.h"
#include "parser/engine/dedicated_registry.h"
#include "parser/spec/code_template_base.h"
#include "resource_fixture.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>
#include <ostream>
#include <thread>

using namespace korvanto::sft;
using namespace sfttest;

namespace {

constexpr int kTaskSettingNotFound = -10036;
constexpr char kLibraryFile[] = "SftTestDedicated" SFT_ARCH_SUFFIX ".so";

std::string LibrarySpecification(const std::string& library) {
    return "{\"CodeType\":\"Lib\",\"DedicatedLibrary\":\"" + library + "\",\"Fields\":[{\"FieldName\":\"F\"}]}";
}

std::string Setting(const std::string& name, const std::string& folder, const std::string& names = "[]") {
    return "{\"Name\":\"" + name + "\",\"ResourcesPath\":\"" + folder + "\",\"CodeSpecifications\":" + names + "}";
}

std::string Settings(const std::vector<std::string>& elements) {
    std::string text = "{\"SifteronTaskSettingOptions\":[";
    for (size_t i = 0; i < elements.size(); ++i) text += (i ? "," : "") + elements[i];
    return text + "]}";
}

struct InstanceDelete {
    void operator()(void* handle) const { SFT_DestroyInstance(handle); }
};
using Instance = std::unique_ptr<void, InstanceDelete>;

// Whether a parse on the instance finds a task setting of that name.
bool HasSetting(void* handle, const char* name) {
    int code = 0;
    const unsigned char text[] = "x";
    void* result = SFT_Parse(handle, text, 1, name, &code);
    if (result) static_cast<korvanto::basic_structures::KTRItemBase*>(result)->release();
    return code != kTaskSettingNotFound;
}

class SettingsApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        PackInto(dir / "plain/A.sftres", SimpleSpecification("TypeA"));
        WriteFileMakingFolders(dir / "plain/codes.txt", "MapTableName:Sex\nM Male\nF Female");
        PackInto(dir / "plain/Mapped.sftres", R"({"CodeType":"M","MapFile":"codes","Fields":[{"FieldName":"F"}]})");
        PackInto(dir / "lib/one.sftres", LibrarySpecification(kTestLibrary));
        PackInto(dir / "lib/two.sftres", LibrarySpecification(kTestLibrary));
        PackInto(dir / "nolib/missing.sftres", LibrarySpecification("NoSuchLibrary"));
    }
    int Init(void* handle, const std::string& text) { return SFT_InitSettings(handle, text.c_str(), message, 256); }

    TempDir dir;
    Instance instance{SFT_CreateInstance()};
    DedicatedLibraryRegistry& registry = GetDedicatedLibraryRegistry();
    char message[256] = {};
};

TEST_F(SettingsApiTest, LoadsAFolderOfPackedSpecifications) {
    ASSERT_EQ(Init(instance.get(), Settings({Setting("plain", dir / "plain")})), 0);
    EXPECT_STREQ(message, "OK.");
    EXPECT_TRUE(HasSetting(instance.get(), "plain"));
    EXPECT_FALSE(HasSetting(instance.get(), "other"));
    EXPECT_EQ(defaultLoadStatus, 0);
}

TEST_F(SettingsApiTest, AFailingSecondSettingLeavesTheInstanceAsItWas) {
    ASSERT_EQ(Init(instance.get(), Settings({Setting("kept", dir / "plain", "[\"A\"]")})), 0);
    EXPECT_EQ(Init(instance.get(), Settings({Setting("kept", dir / "plain", "[\"Mapped\"]"),
                                             Setting("second", dir / "plain", "[\"Absent\"]")})),
              -90003);
    EXPECT_STREQ(message, "Specification Absent.sftres is not found.");
    EXPECT_TRUE(HasSetting(instance.get(), "kept"));
    EXPECT_FALSE(HasSetting(instance.get(), "second"));
    // The kept setting is still the first one: a parse without a name uses it.
    EXPECT_TRUE(HasSetting(instance.get(), nullptr));
    ASSERT_EQ(Init(instance.get(), Settings({Setting("later", dir / "plain")})), 0);
    EXPECT_TRUE(HasSetting(instance.get(), "kept"));
    EXPECT_TRUE(HasSetting(instance.get(), "later"));
}

TEST_F(SettingsApiTest, OneLibraryServesTwoTemplatesAndGoesWithTheLast) {
    ASSERT_EQ(registry.ReferenceCount(kTestLibrary), 0);
    ASSERT_EQ(Init(instance.get(), Settings({Setting("lib", dir / "lib")})), 0);
    EXPECT_EQ(registry.ReferenceCount(kTestLibrary), 2);
    EXPECT_TRUE(IsLibraryLoaded(kLibraryFile));

    // Replacing the setting loads the new templates before the old ones go.
    ASSERT_EQ(Init(instance.get(), Settings({Setting("lib", dir / "lib", "[\"one\"]")})), 0);
    EXPECT_EQ(registry.ReferenceCount(kTestLibrary), 1);
    EXPECT_EQ(SFT_ResetSettings(instance.get()), 0);
    EXPECT_EQ(registry.ReferenceCount(kTestLibrary), 0);
    EXPECT_FALSE(IsLibraryLoaded(kLibraryFile));
}

TEST_F(SettingsApiTest, AMissingLibraryFailsTheSettingAndLeavesTheRegistry) {
    ASSERT_EQ(Init(instance.get(), Settings({Setting("lib", dir / "lib", "[\"one\"]")})), 0);
    EXPECT_EQ(Init(instance.get(), Settings({Setting("lib2", dir / "lib", "[\"two\"]"),
                                             Setting("bad", dir / "nolib")})),
              -90002);
    EXPECT_STREQ(message, "Load dedicated library failed.");
    EXPECT_EQ(registry.ReferenceCount(kTestLibrary), 1);
    EXPECT_EQ(registry.ReferenceCount("NoSuchLibrary"), 0);
}

TEST_F(SettingsApiTest, InstancesOnSeveralThreadsLoadTheLibraryOnce) {
    constexpr int kThreads = 8;
    std::vector<Instance> instances;
    for (int i = 0; i < kThreads; ++i) instances.emplace_back(SFT_CreateInstance());
    const std::string text = Settings({Setting("lib", dir / "lib", "[\"one\"]")});
    std::vector<int> codes(kThreads, 1);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] { codes[i] = SFT_InitSettings(instances[i].get(), text.c_str(), nullptr, 0); });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(codes, std::vector<int>(kThreads, 0));
    EXPECT_EQ(registry.ReferenceCount(kTestLibrary), kThreads);

    threads.clear();
    for (int i = 0; i < kThreads; ++i) threads.emplace_back([&, i] { instances[i].reset(); });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(registry.ReferenceCount(kTestLibrary), 0);
    // A second load by a racing thread would leave one reference behind.
    EXPECT_FALSE(IsLibraryLoaded(kLibraryFile));
}

// The default load happens once per process, in the first construction; these
// cases need a process of their own (as CTest runs them) and skip otherwise.
TEST(DefaultLoad, TheFirstInstanceLoadsTheDefaultFolderOnce) {
    if (defaultSetting->loaded) GTEST_SKIP() << "an instance was made earlier in this process";
    Instance first(SFT_CreateInstance());
    EXPECT_TRUE(defaultSetting->loaded);
    // The default folder of the test programs holds the shipped
    // specifications, which load.
    EXPECT_EQ(defaultLoadStatus, 0);
    EXPECT_EQ(std::string(defaultSetting->resourcesPath).substr(defaultSetting->resourcesPath.size() - 15),
              "ParserResources");
    defaultSetting->resourcesPath = "/no/such/folder";
    Instance second(SFT_CreateInstance());
    EXPECT_EQ(defaultSetting->resourcesPath, "/no/such/folder") << "not tried again";
    EXPECT_EQ(defaultLoadStatus, 0) << "a second load from there would fail";
    EXPECT_EQ(SFT_InitSettings(second.get(), "{\"SifteronTaskSettingOptions\":[]}", nullptr, 0), 0);
    EXPECT_EQ(defaultLoadStatus, 0);
}

TEST(DefaultLoad, AnAppendedBufferComesInstead) {
    if (defaultSetting->loaded) GTEST_SKIP() << "an instance was made earlier in this process";
    const std::string spec = PackWithTool(SimpleSpecification("First"));
    ASSERT_EQ(SFT_AppendResourceBuffer("first", spec.data(), static_cast<int>(spec.size()), nullptr, 0), 0);
    Instance instance(SFT_CreateInstance());
    EXPECT_EQ(defaultLoadStatus, 0);
    EXPECT_EQ(defaultSetting->resourcesPath, "");
    EXPECT_EQ(defaultSetting->codeSpecifications, std::vector<std::string>{"first"});
}

// --- Buffers -------------------------------------------------------------------

// Every test appends under names of its own: the default setting is shared.
class ResourceBufferTest : public SettingsApiTest {
protected:
    const CCodeTemplateBase* DefaultTemplate(const std::string& name) {
        for (const CCodeTemplateBase* tpl : defaultSetting->templates)
            if (tpl->templateName == name) return tpl;
        return nullptr;
    }
    size_t DefaultCount() const { return defaultSetting->templates.size(); }
};

TEST_F(ResourceBufferTest, AppendsASpecificationWithItsMapTables) {
    const std::string spec = PackWithTool(SimpleSpecification("Appended"));
    const std::string map = "MapTableName:Sex\r\nM Male";
    ASSERT_EQ(SFT_AppendResourceBuffer("appendWithMap", spec.data(), static_cast<int>(spec.size()), map.data(),
                                       static_cast<int>(map.size())),
              0);
    const CCodeTemplateBase* tpl = DefaultTemplate("appendWithMap");
    ASSERT_NE(tpl, nullptr);
    EXPECT_EQ(tpl->codeType, "Appended");
    EXPECT_EQ(tpl->resourceFolder, "");
    EXPECT_EQ(tpl->mapTables.at("Sex"), std::vector<std::string>{"M Male"});
    EXPECT_TRUE(defaultSetting->loaded);
    EXPECT_EQ(defaultSetting->codeSpecifications.back(), "appendWithMap");

    // A name already listed is dropped without an error.
    const size_t count = DefaultCount();
    const std::string other = PackWithTool(SimpleSpecification("Other"));
    EXPECT_EQ(SFT_AppendResourceBuffer("appendWithMap", other.data(), static_cast<int>(other.size()), nullptr, 0), 0);
    EXPECT_EQ(DefaultCount(), count);
    EXPECT_EQ(DefaultTemplate("appendWithMap")->codeType, "Appended");
}

TEST_F(ResourceBufferTest, ADroppedDuplicateGivesItsLibraryBack) {
    const std::string spec = PackWithTool(LibrarySpecification(kTestLibrary));
    const int before = registry.ReferenceCount(kTestLibrary);
    ASSERT_EQ(SFT_AppendResourceBuffer("appendLib", spec.data(), static_cast<int>(spec.size()), nullptr, 0), 0);
    EXPECT_EQ(registry.ReferenceCount(kTestLibrary), before + 1);
    ASSERT_EQ(SFT_AppendResourceBuffer("appendLib", spec.data(), static_cast<int>(spec.size()), nullptr, 0), 0);
    EXPECT_EQ(registry.ReferenceCount(kTestLibrary), before + 1);
}

struct BufferFailure {
    const char* label;
    const char* name;
    std::string spec;  // JSON to pack; "" leaves the content empty, "raw:" gives content as it is
    int specLength;    // -2: the content's own length
    bool nullSpec;
    int mapLength;
    int code;
};
void PrintTo(const BufferFailure& c, std::ostream* os) { *os << c.label; }

class BufferFailures : public ResourceBufferTest, public ::testing::WithParamInterface<BufferFailure> {};

TEST_P(BufferFailures, AddNothing) {
    const BufferFailure& c = GetParam();
    std::string content;
    if (c.spec.rfind("raw:", 0) == 0) content = c.spec.substr(4);
    else if (!c.spec.empty()) content = PackWithTool(c.spec);
    const int length = c.specLength == -2 ? static_cast<int>(content.size()) : c.specLength;
    const size_t count = DefaultCount();
    const int references = registry.ReferenceCount(kTestLibrary);
    EXPECT_EQ(SFT_AppendResourceBuffer(c.name, c.nullSpec ? nullptr : content.data(), length, "", c.mapLength),
              c.code);
    EXPECT_EQ(DefaultCount(), count);
    EXPECT_EQ(registry.ReferenceCount(kTestLibrary), references);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BufferFailures,
    ::testing::Values(BufferFailure{"Empty", "n", "", -2, false, 0, -90004},
                      BufferFailure{"NotEncrypted", "n", "raw:{\"CodeType\":\"A\"}", -2, false, 0, -90004},
                      BufferFailure{"NegativeLength", "n", SimpleSpecification("A"), -1, false, 0, -90004},
                      BufferFailure{"NullWithLength", "n", "", 10, true, 0, -90004},
                      BufferFailure{"NegativeMapLength", "n", SimpleSpecification("A"), -2, false, -1, -90004},
                      BufferFailure{"NullName", nullptr, SimpleSpecification("A"), -2, false, 0, -90004},
                      BufferFailure{"NoCodeType", "n", "{\"Fields\":[{}]}", -2, false, 0, -10032},
                      BufferFailure{"NoFields", "n", std::string("{\"CodeType\":\"Lib\",\"DedicatedLibrary\":\"") + kTestLibrary + "\"}", -2,
                                    false, 0, -10032},
                      BufferFailure{"MissingLibrary", "n", LibrarySpecification("NoSuchLibrary"), -2, false, 0,
                                    -90002}),
    [](const ::testing::TestParamInfo<BufferFailure>& info) { return info.param.label; });

struct MapNameCase {
    const char* label;
    std::string json;  // packed; "raw:" as it is
    const char* mapName;
};
void PrintTo(const MapNameCase& c, std::ostream* os) { *os << c.label; }

class MapNameCases : public ::testing::TestWithParam<MapNameCase> {};

TEST_P(MapNameCases, NameTheMapFile) {
    const MapNameCase& c = GetParam();
    const std::string content = c.json.rfind("raw:", 0) == 0 ? c.json.substr(4) : PackWithTool(c.json);
    char* name = SFT_GetMapNameBySpecification(content.data(), static_cast<int>(content.size()));
    if (c.mapName) {
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name, c.mapName);
    } else {
        EXPECT_EQ(name, nullptr);
    }
    SFT_FreeString(&name);
    EXPECT_EQ(name, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MapNameCases,
    ::testing::Values(MapNameCase{"TwoLetters", R"({"MapFile":"ab"})", "ab.txt"},
                      // Only the decrypted JSON is asked; the specification need not load.
                      MapNameCase{"WithComments", "/* x */ {\"MapFile\":\"codes\",\"Fields\":3}", "codes.txt"},
                      MapNameCase{"NoMapFile", SimpleSpecification("A"), nullptr},
                      MapNameCase{"NumericMapFile", R"({"MapFile":3})", nullptr},
                      MapNameCase{"ArrayRoot", R"([{"MapFile":"ab"}])", nullptr},
                      MapNameCase{"NotJson", R"({"MapFile":)", nullptr},
                      MapNameCase{"NotEncrypted", R"(raw:{"MapFile":"ab"})", nullptr},
                      MapNameCase{"Empty", "raw:", nullptr}),
    [](const ::testing::TestParamInfo<MapNameCase>& info) { return info.param.label; });

TEST(MapName, UnreadableBuffersGiveNull) {
    EXPECT_EQ(SFT_GetMapNameBySpecification(nullptr, 5), nullptr);
    EXPECT_EQ(SFT_GetMapNameBySpecification("abcd", -1), nullptr);
    EXPECT_EQ(SFT_GetMapNameBySpecification(nullptr, 0), nullptr);
}

}  // namespace

namespace {

// The main library as a host loads it, so that unloading it runs its
// process-wide destructors.
TEST(LibraryUnload, ReleasesTheLibrariesOfTheDefaultSettingOnce) {
    if (IsLibraryLoaded(kLibraryFile)) GTEST_SKIP() << "an earlier test of this process holds the library";
    void* main = dlopen(SFT_BIN_DIR "/KorvantoSifteron" SFT_ARCH_SUFFIX ".so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(main, nullptr) << dlerror();
    auto append = reinterpret_cast<decltype(&SFT_AppendResourceBuffer)>(dlsym(main, "SFT_AppendResourceBuffer"));
    ASSERT_NE(append, nullptr);
    const std::string spec = PackWithTool(LibrarySpecification(kTestLibrary));
    for (const char* name : {"unloadOne", "unloadTwo"}) {
        ASSERT_EQ(append(name, spec.data(), static_cast<int>(spec.size()), nullptr, 0), 0);
    }
    EXPECT_TRUE(IsLibraryLoaded(kLibraryFile));
    dlclose(main);
    EXPECT_FALSE(IsLibraryLoaded("KorvantoSifteron" SFT_ARCH_SUFFIX ".so"));
    EXPECT_FALSE(IsLibraryLoaded(kLibraryFile));
}

}  // namespace
