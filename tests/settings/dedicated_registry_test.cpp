#include "common/arch_suffix.h"
#include "parser/engine/dedicated_registry.h"
#include "parser/engine/records.h"
#include "parser/spec/code_template_base.h"
#include "resource_fixture.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace korvanto::sft;
using namespace sfttest;

namespace {

constexpr char kLibraryFile[] = "SftTestDedicated" SFT_ARCH_SUFFIX ".so";

// Holds one registry reference to the test library for a test's duration.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(registry.AcquireLibrary(kTestLibrary), 0); }
    void TearDown() override { registry.ReleaseLibrary(kTestLibrary); }

    int LiveStrings() {
        auto live = reinterpret_cast<int (*)()>(registry.FindFunction(kTestLibrary, "SFTT_liveStrings"));
        return live ? live() : -1;
    }

    DedicatedLibraryRegistry& registry = GetDedicatedLibraryRegistry();
};

TEST_F(RegistryTest, CountsEveryAcquireAndUnloadsAtZero) {
    EXPECT_EQ(registry.ReferenceCount(kTestLibrary), 1);
    ASSERT_EQ(registry.AcquireLibrary(kTestLibrary), 0);
    EXPECT_EQ(registry.ReferenceCount(kTestLibrary), 2);
    registry.ReleaseLibrary(kTestLibrary);
    EXPECT_EQ(registry.ReferenceCount(kTestLibrary), 1);
    EXPECT_TRUE(IsLibraryLoaded(kLibraryFile));

    registry.ReleaseLibrary(kTestLibrary);
    EXPECT_EQ(registry.ReferenceCount(kTestLibrary), 0);
    EXPECT_FALSE(IsLibraryLoaded(kLibraryFile));
    EXPECT_EQ(registry.FindFunction(kTestLibrary, "SFTT_toUpper"), nullptr);
    // Releasing a name without entry changes nothing.
    registry.ReleaseLibrary(kTestLibrary);
    ASSERT_EQ(registry.AcquireLibrary(kTestLibrary), 0);  // for TearDown
}

TEST_F(RegistryTest, AFailedLoadAddsNoEntry) {
    EXPECT_EQ(registry.AcquireLibrary("NoSuchLibrary"), -1);
    EXPECT_EQ(registry.ReferenceCount("NoSuchLibrary"), 0);
    EXPECT_EQ(registry.FindFunction("NoSuchLibrary", "SFTT_toUpper"), nullptr);
    EXPECT_EQ(registry.ReferenceCount(kTestLibrary), 1);
}

TEST_F(RegistryTest, FindsExportsByName) {
    EXPECT_NE(registry.FindFunction(kTestLibrary, "SFTT_equals"), nullptr);
    EXPECT_NE(registry.FindFunction(kTestLibrary, "SFTV_freeString"), nullptr);
    EXPECT_EQ(registry.FindFunction(kTestLibrary, "SFTT_noSuchExport"), nullptr);
    EXPECT_EQ(registry.FindFunction(kTestLibrary, nullptr), nullptr);
}

TEST_F(RegistryTest, ChecksReportThroughTheResult) {
    auto check = reinterpret_cast<VerificationFunction>(registry.FindFunction(kTestLibrary, "SFTT_equals"));
    ASSERT_NE(check, nullptr);
    int result = -1;
    check("abc", 3, "abcdef", 3, &result);
    EXPECT_EQ(result, 0);
    check("abc", 3, "abd", 3, &result);
    EXPECT_EQ(result, 1);
}

struct ConversionCase {
    const char* label;
    const char* function;
    int result;
    std::string output;  // starts as "previous"
};
void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.label; }

class ConversionCases : public RegistryTest, public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(ConversionCases, CopyTheReplyAndHandItBack) {
    const ConversionCase& c = GetParam();
    std::string output = "previous";
    EXPECT_EQ(CallConversionFunction(kTestLibrary, "ab\0c", 4, c.function, output), c.result);
    EXPECT_EQ(output, c.output);
    EXPECT_EQ(LiveStrings(), 0) << "every reply is handed back to SFTV_freeString";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConversionCases,
    ::testing::Values(ConversionCase{"Converts", "SFTT_toUpper", 0, std::string("AB\0C", 4)},
                      // A failing conversion's text is still copied and its buffer released.
                      ConversionCase{"FailureWithText", "SFTT_failWithText", -3, std::string("failed:ab\0c", 11)},
                      ConversionCase{"EmptyReplyKeepsOutput", "SFTT_emptyReply", 0, "previous"},
                      ConversionCase{"MissingExport", "SFTT_noSuchExport", 0, "previous"}),
    [](const ::testing::TestParamInfo<ConversionCase>& info) { return info.param.label; });

// A loaded specification looks up every function it names, wherever the
// name stands; a run finds those there and any other by name.
TEST_F(RegistryTest, ALoadedSpecificationLooksUpTheFunctionsItNames) {
    CCodeTemplateBase loaded;
    std::string message;
    ASSERT_EQ(LoadSpecification(loaded, R"({"CodeType": "T", "DedicatedLibrary": "SftTestDedicated",
        "Fields": [{"FieldName": "a", "Validation": [{"Type": "Checksum", "FunctionName": "SFTT_equals"}],
                    "Fields": [{"FieldName": "b", "PostProcess": [{"FunctionName": "SFTT_toUpper"}]}]}],
        "PreProcess": [{"Trim": true}, {"FunctionName": "SFTT_noSuchExport"}]})",
                                message),
              0)
        << message;
    ASSERT_NE(loaded.dedicatedFunctions, nullptr);
    const DedicatedFunctions& functions = *loaded.dedicatedFunctions;
    EXPECT_EQ(reinterpret_cast<void*>(functions.Release()), registry.FindFunction(kTestLibrary, "SFTV_freeString"));

    const DedicatedFunctions::Function* equals = functions.Find("SFTT_equals");
    ASSERT_NE(equals, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(equals->check), registry.FindFunction(kTestLibrary, "SFTT_equals"));
    const DedicatedFunctions::Function* toUpper = functions.Find("SFTT_toUpper");
    ASSERT_NE(toUpper, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(toUpper->conversion), registry.FindFunction(kTestLibrary, "SFTT_toUpper"));
    const DedicatedFunctions::Function* missing = functions.Find("SFTT_noSuchExport");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->check, nullptr);
    EXPECT_EQ(missing->conversion, nullptr);
    EXPECT_EQ(functions.Find("SFTT_failWithText"), nullptr);

    CCodeTemplate run(loaded);
    std::string output = "previous";
    EXPECT_EQ(CallConversionFunction(run, "ab", 2, "SFTT_toUpper", output), 0);
    EXPECT_EQ(output, "AB");
    EXPECT_EQ(CallConversionFunction(run, "ab", 2, "SFTT_failWithText", output), -3);
    EXPECT_EQ(output, "failed:ab");
    EXPECT_EQ(LiveStrings(), 0);
}

TEST(DedicatedRegistry, ASpecificationWithoutLibraryLooksUpNothing) {
    CCodeTemplateBase loaded;
    std::string message;
    ASSERT_EQ(LoadSpecification(loaded, R"({"CodeType": "T", "Fields": [{"FieldName": "a",
        "Validation": [{"Type": "Checksum", "FunctionName": "SFTT_equals"}]}]})",
                                message),
              0)
        << message;
    EXPECT_EQ(loaded.dedicatedFunctions, nullptr);
    EXPECT_EQ(FindCheckFunction(CCodeTemplate(loaded), "SFTT_equals"), nullptr);
}

TEST(DedicatedRegistry, ConversionOfAnUnregisteredLibraryCallsNothing) {
    std::string output = "previous";
    EXPECT_EQ(CallConversionFunction("NotRegistered", "x", 1, "SFTT_toUpper", output), 0);
    EXPECT_EQ(output, "previous");
}

}  // namespace
