// A function named in a specification is called only through the shape of its
// kind: a check, a step or a pre-processing entry that names a function of
// another kind fails like a missing function instead of calling it with the
// wrong arguments.
#include "parser/engine/dedicated_function_kinds.h"

#include "parser/engine/dedicated_registry.h"
#include "parser/engine/field_tree.h"
#include "parser/engine/processing_steps.h"
#include "parser/engine/template_run.h"
#include "parser/engine/validation.h"
#include "parser/spec/code_template_base.h"
#include "tests/engine/probe_library.h"
#include "tests/engine/tree_builder.h"
#include "tests/support/json_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace korvanto {
namespace sft {
namespace {

using testing_support::AddField;
using testing_support::HeldLibrary;
using testing_support::kTestLibrary;
using testing_support::LiveStrings;
using test_support::ParseJson;

using Kind = DedicatedFunctionKind;

TEST(DedicatedFunctionKindsTest, EveryExportOfOurLibraryIsCallableAsOneKind) {
    std::ifstream list(SFT_DEDICATED_EXPORTS_LIST);
    ASSERT_TRUE(list.is_open()) << SFT_DEDICATED_EXPORTS_LIST;
    int exports = 0;
    for (std::string name; std::getline(list, name);) {
        if (name.empty()) continue;
        ++exports;
        const Kind kind = DedicatedFunctionKindOf(kOurDedicatedLibrary, name);
        if (name == "SFTV_freeString" || name == "KV_GetLibVersion") {
            EXPECT_EQ(kind, Kind::kNotCallable) << name;
        } else {
            EXPECT_TRUE(kind == Kind::kCheck || kind == Kind::kConversion) << name;
        }
    }
    EXPECT_GT(exports, 2);
}

TEST(DedicatedFunctionKindsTest, KindsByLibraryAndName) {
    struct Case {
        const char* library;
        const char* function;
        Kind kind;
    };
    const Case cases[] = {
        {"KorvantoSifteronVestrel", "SFTV_MRZ_verification", Kind::kCheck},
        {"KorvantoSifteronVestrel", "SFTV_VIN_getModelYear", Kind::kConversion},
        {"KorvantoSifteronVestrel", "SFTV_freeString", Kind::kNotCallable},
        {"KorvantoSifteronVestrel", "SFTV_MRZ_verifcation", Kind::kNotCallable},  // no export of ours
        {"/opt/lib/KorvantoSifteronVestrel", "SFTV_LRC_verification", Kind::kCheck},
        {"KorvantoSifteronVestrel", "sftv_mrz_verification", Kind::kNotCallable},  // names are exact
        // Another library's functions are called as the code specification
        // uses them, except the two whose shapes every dedicated library shares.
        {"ThirdParty", "SFTV_VIN_getModelYear", Kind::kUnknown},
        {"ThirdParty", "Convert", Kind::kUnknown},
        {"ThirdParty", "SFTV_freeString", Kind::kNotCallable},
        {"ThirdParty", "KV_GetLibVersion", Kind::kNotCallable},
        {"korvantosifteronvestrel", "SFTV_VIN_getModelYear", Kind::kUnknown},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DedicatedFunctionKindOf(c.library, c.function), c.kind) << c.library << " " << c.function;
    }
    EXPECT_TRUE(MayCallAs(Kind::kCheck, "ThirdParty", "Anything"));
    EXPECT_TRUE(MayCallAs(Kind::kCheck, kOurDedicatedLibrary, "SFTV_VIN_verification"));
    EXPECT_FALSE(MayCallAs(Kind::kConversion, kOurDedicatedLibrary, "SFTV_VIN_verification"));
    EXPECT_FALSE(MayCallAs(Kind::kCheck, kOurDedicatedLibrary, "SFTV_VIN_getModelYear"));
}

// How a case reaches the function: by name at the call on a template filled
// by hand; by name among what a loaded specification that names it looked up;
// through the entry that the loaded specification's prepared rule or
// pre-processing entry keeps.
enum class Reached { kAtEachCall, kAtLoad, kPrepared };

// Both our dedicated library and the suite's own (a third party's, which also
// exports "SFTV_freeString") are registered.
struct WrongKindTest : ::testing::TestWithParam<Reached> {
    HeldLibrary ours{kOurDedicatedLibrary};
    HeldLibrary theirs{kTestLibrary};
    CCodeTemplate spec;
    std::unique_ptr<CCodeTemplateBase> loaded;
    std::unique_ptr<CCodeTemplate> run;
    std::string input;

    void SetUp() override {
        ASSERT_TRUE(ours.Loaded());
        ASSERT_TRUE(theirs.Loaded());
        AddField(*spec.root, "check", "6");
    }

    static std::string RuleText(const char* function) {
        return std::string(R"({"Type": "Checksum", "RequiredFields": ["check"], "FunctionName": ")") + function +
               "\"}";
    }
    static std::string PreProcessList(const char* function) {
        return std::string(R"([{"FunctionName": ")") + function + R"("}, {"Trim": true}])";
    }

    CCodeTemplate& Template(const char* library, const char* function) {
        if (GetParam() == Reached::kAtEachCall) {
            spec.dedicatedLibrary = library;
            return spec;
        }
        loaded = std::make_unique<CCodeTemplateBase>();
        std::string message;
        const std::string text = std::string(R"({"CodeType": "T", "DedicatedLibrary": ")") + library +
                                 R"(", "Fields": [{"FieldName": "f", "Validation": [)" + RuleText(function) +
                                 R"(]}], "PreProcess": )" + PreProcessList(function) + "}";
        EXPECT_EQ(LoadSpecification(*loaded, text, message), 0) << message;
        EXPECT_NE(loaded->dedicatedFunctions, nullptr);
        run = std::make_unique<CCodeTemplate>(*loaded);
        AddField(*run->root, "check", "6");
        return *run;
    }

    int Check(const char* library, const char* function, const std::string& text) {
        CCodeTemplate& target = Template(library, function);
        ValidationRule rule;
        ParseValidationRule(rule, ParseJson(RuleText(function)));
        if (GetParam() == Reached::kPrepared) {
            // The rule as the loaded specification prepared it.
            CCodeTemplate declared(*loaded);
            loaded->preparedDeclarations->tree->CopyChildrenTo(*declared.root);
            const FieldNode* field = FindField("f", declared.root.get());
            if (field == nullptr || field->validationRules.size() != 1) return -1;
            rule = field->validationRules[0];
            EXPECT_NE(rule.function, nullptr) << function;
        }
        return RunValidationRule(target, Candidate(text, text, 0, 0, 0, 0, 0), rule);
    }

    std::string Step(const char* library, const char* function, const std::string& text) {
        CCodeTemplate& target = Template(library, function);
        ProcessingStep step;
        step.type = PST_FUNCTION;
        step.functionName = function;
        return ApplyProcessingStep(target, text, step);
    }

    std::string PreProcess(const char* library, const char* function, const std::string& text) {
        CCodeTemplate& target = Template(library, function);
        input = text;
        target.inputText = &input;
        std::string message;
        int code = 0;
        if (GetParam() == Reached::kPrepared) {
            const PreProcessPlan& plan = *loaded->preparedPreProcess;
            EXPECT_NE(plan.entries.at(0).function, nullptr) << function;
            code = RunPreProcess(target, plan, message);
        } else {
            code = RunPreProcess(target, ParseJson(R"({"PreProcess": )" + PreProcessList(function) + "}"), message);
        }
        return code == 0 ? target.root->rawValue : message;
    }
};

INSTANTIATE_TEST_SUITE_P(LookedUp, WrongKindTest,
                         ::testing::Values(Reached::kAtEachCall, Reached::kAtLoad, Reached::kPrepared),
                         [](const ::testing::TestParamInfo<Reached>& info) {
                             switch (info.param) {
                                 case Reached::kAtEachCall:
                                     return "AtEachCall";
                                 case Reached::kAtLoad:
                                     return "AtLoad";
                                 default:
                                     return "AsPrepared";
                             }
                         });

TEST_P(WrongKindTest, ChecksOfAnotherKindFail) {
    struct Case {
        const char* library;
        const char* function;
        int status;
    };
    const Case cases[] = {
        {kOurDedicatedLibrary, "SFTV_MRZ_verification", 1},  // "L898902C3" has check digit 6
        {kOurDedicatedLibrary, "SFTV_freeString", 2},
        {kOurDedicatedLibrary, "KV_GetLibVersion", 2},
        {kOurDedicatedLibrary, "SFTV_MRZ_TD1_getFieldForCompositeCheck", 2},
        {kOurDedicatedLibrary, "SFTV_VIN_getModelYear", 2},
        {kTestLibrary, "SFTV_freeString", 2},
    };
    for (const Case& c : cases) EXPECT_EQ(Check(c.library, c.function, "L898902C3"), c.status) << c.function;
}

TEST_P(WrongKindTest, StepsOfAnotherKindLeaveTheText) {
    struct Case {
        const char* library;
        const char* function;
        const char* text;
        const char* result;
    };
    const Case cases[] = {
        {kOurDedicatedLibrary, "SFTV_VIN_getModelYear", "9", "2009"},
        {kOurDedicatedLibrary, "SFTV_LRC_verification", "9", "9"},
        {kOurDedicatedLibrary, "SFTV_VDSNC_verification", "9", "9"},
        {kOurDedicatedLibrary, "SFTV_freeString", "9", "9"},
        {kOurDedicatedLibrary, "KV_GetLibVersion", "9", "9"},
        {kTestLibrary, "SFTV_freeString", "9", "9"},
        {kTestLibrary, "SFTT_toUpper", "ab", "AB"},  // a third party's function is still called
    };
    for (const Case& c : cases) EXPECT_EQ(Step(c.library, c.function, c.text), c.result) << c.function;
    EXPECT_EQ(LiveStrings(), 0);
}

// A pre-processing entry of another kind counts as a success without output,
// as a missing function does (not as a failed decryption), so nothing is left
// for the steps after it.
TEST_P(WrongKindTest, PreProcessingEntriesOfAnotherKindGiveNoOutput) {
    for (const char* function : {"SFTV_MRZ_verification", "SFTV_freeString", "KV_GetLibVersion"}) {
        EXPECT_EQ(PreProcess(kOurDedicatedLibrary, function, " x "), "fullCodeString is empty") << function;
    }
    EXPECT_EQ(PreProcess(kTestLibrary, "SFTV_freeString", " x "), "fullCodeString is empty");
    EXPECT_EQ(PreProcess(kTestLibrary, "SFTT_toUpper", " x "), "X");
    EXPECT_EQ(LiveStrings(), 0);
}

}  // namespace
}  // namespace sft
}  // namespace korvanto
