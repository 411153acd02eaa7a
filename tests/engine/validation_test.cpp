/*
 * Tests for the validation engine, table-driven wherever the cases allow. Rule entries are read
 * from JSON into ValidationRule objects and then run against a specification whose root holds
 * fields built with AddField. The runs resolve Checksum and Certification functions through the
 * specification's dedicated library, using either the test library or the probe library. Status 1
 * marks a passing rule, 2 a failing one, and 0 a rule that was not run. Later tests cover the
 * following: patterns compiled when declarations are prepared, rating a field's candidates,
 * copying a field into a candidate, and summarising a field's statuses.
 */
#include "parser/engine/validation.h"

#include "parser/engine/template_run.h"
#include "parser/spec/code_template_base.h"
#include "tests/engine/probe_library.h"
#include "tests/engine/tree_builder.h"

#include <json/reader.h>
#include "tests/support/json_text.h"

#include <gtest/gtest.h>

namespace korvanto {
namespace sft {
namespace {

using testing_support::AddField;
using testing_support::HeldLibrary;
using testing_support::kProbeLibrary;
using testing_support::kTestLibrary;
using testing_support::ProbeLastCheck;
using testing_support::ProbeLastText;

using test_support::ParseJson;

// Parses into a default-constructed rule, so any key the entry lacks or that does not apply to its
// type keeps its default.
ValidationRule ReadRule(const std::string& json) {
    ValidationRule rule;
    ParseValidationRule(rule, ParseJson(json));
    return rule;
}

TEST(ParseValidationRuleTest, KeysReadByType) {
    struct Case {
        const char* json;
        const char* type;
        const char* requiredFields;
        const char* functionName;
        const char* certificatePath;
        const char* premise;
        int inputType;
    };
    // The table shows several reading rules. Array elements that are not strings are skipped, and
    // object values are taken in key order, so x's "a" comes before y's "b". Each name is followed
    // by "fieldsplit". A RegEx pattern lands in requiredFields, but only under the exact type
    // "RegEx". CertificatePath is kept only for Certification, and FunctionName is kept for
    // Checksum and Other. A missing type, a non-string type or non-object JSON leaves the strings
    // empty. Only "VIT_FIELD_VALUE" sets inputType to 1.
    const Case cases[] = {
        {R"({"Type": "Checksum", "RequiredFields": ["a", 1, "b"], "FunctionName": "F"})", "Checksum",
         "afieldsplitbfieldsplit", "F", "", "", 0},
        {R"({"Type": "Length", "RequiredFields": {"y": "b", "x": "a"}})", "Length", "afieldsplitbfieldsplit", "",
         "", "", 0},
        {R"({"Type": "Certification", "RequiredFields": ["s"], "CertificatePath": "c.cer"})", "Certification",
         "sfieldsplit", "", "c.cer", "", 0},
        {R"({"Type": "Checksum", "CertificatePath": "c.cer", "RequiredFields": "a"})", "Checksum", "", "", "", "",
         0},
        {R"({"Type": "RegEx", "RegEx": "[0-9]+", "RequiredFields": ["a"]})", "RegEx", "[0-9]+", "", "", "", 0},
        {R"({"Type": "regex", "RegEx": "[0-9]+"})", "regex", "", "", "", "", 0},
        {R"({"Type": "Other", "RequiredFields": ["a"], "FunctionName": "F"})", "Other", "", "F", "", "", 0},
        {R"({"FunctionName": "F", "RegEx": "x", "PremiseOfValidation": "a=1", "InputType": "VIT_FIELD_VALUE"})",
         "", "", "", "", "a=1", 1},
        {R"({"Type": 3, "InputType": "VIT_FIELD_RAW_STRING"})", "", "", "", "", "", 0},
        {R"({"Type": "RegEx", "RegEx": "x", "InputType": "value"})", "RegEx", "x", "", "", "", 0},
        {R"([1, 2])", "", "", "", "", "", 0},
    };
    for (const Case& c : cases) {
        const ValidationRule rule = ReadRule(c.json);
        EXPECT_EQ(rule.type, c.type) << c.json;
        EXPECT_EQ(rule.requiredFields, c.requiredFields) << c.json;
        EXPECT_EQ(rule.functionName, c.functionName) << c.json;
        EXPECT_EQ(rule.certificatePath, c.certificatePath) << c.json;
        EXPECT_EQ(rule.premise, c.premise) << c.json;
        EXPECT_EQ(rule.inputType, c.inputType) << c.json;
        // Parsing never marks a rule as run; status starts at 0 for every entry.
        EXPECT_EQ(rule.status, 0) << c.json;
    }
}

// The name a rule reads first, whether the rule was read from its entry or
// built field by field.
TEST(FirstRequiredNameTest, TextUpToTheFirstSplit) {
    struct Case {
        const char* json;
        const char* requiredFields;
        const char* first;
    };
    // The name ends at the first full "fieldsplit" only. A partial "fieldspli" is part of the
    // name, a leading split gives the empty name, and text with no split is returned whole.
    const Case cases[] = {
        {R"({"Type": "Checksum", "RequiredFields": ["a", "b"]})", "afieldsplitbfieldsplit", "a"},
        {R"({"Type": "Length", "RequiredFields": ["", "b"]})", "fieldsplitbfieldsplit", ""},
        {R"({"Type": "RegEx", "RegEx": "[0-9]+"})", "[0-9]+", "[0-9]+"},
        {R"({"Type": "RegEx", "RegEx": "abfieldsplitcfieldsplit"})", "abfieldsplitcfieldsplit", "ab"},
        {R"({"Type": "RegEx", "RegEx": "fieldspli"})", "fieldspli", "fieldspli"},
        {R"({"Type": "RegEx"})", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FirstRequiredName(ReadRule(c.json)), c.first) << c.json;
        // A rule with nothing but requiredFields set must give the same name as one read by
        // ParseValidationRule.
        ValidationRule built;
        built.requiredFields = c.requiredFields;
        EXPECT_EQ(FirstRequiredName(built), c.first) << c.requiredFields;
    }
}

// Fields of the tree the rules look up: check "abc", nine "9", word "x",
// blank "", signer "SIG", gate "open".
struct RunValidationRuleTest : ::testing::Test {
    // SFTT_ functions come from the test library. The probe's SFTE_accept passes any text and
    // records what it was given, which ProbeLastText and ProbeLastCheck report.
    HeldLibrary library{kTestLibrary};
    HeldLibrary probe{kProbeLibrary};
    CCodeTemplate spec;

    void SetUp() override {
        // Checksum and Certification functions are looked up in this library.
        // LibraryNotRegisteredFails shows that an unknown name fails the rule.
        spec.dedicatedLibrary = kTestLibrary;
        FieldNode& root = *spec.root;
        AddField(root, "check", "abc");
        // Length rules read this value as a number: " +9" gives 9, so "123456789" passes and
        // "12345678" fails. Text that is not a number, like "x", counts as 0.
        AddField(root, "nine", " +9");
        AddField(root, "word", "x");
        AddField(root, "blank", "");
        AddField(root, "signer", "SIG");
        AddField(root, "gate", "open");
    }

    int Run(const std::string& rule, const std::string& rawValue, const std::string& value = "") {
        // The value defaults to empty, so only rules with InputType VIT_FIELD_VALUE see anything
        // but the raw text.
        Candidate input(rawValue, value, 0, 0, 0, 0, 0);
        return RunValidationRule(spec, input, ReadRule(rule));
    }
};

TEST_F(RunValidationRuleTest, StatusOfEveryRuleType) {
    ASSERT_TRUE(library.Loaded());
    struct Case {
        const char* rule;
        const char* rawValue;
        int status;
    };
    // A RegEx rule matches the whole text and uses only the part before the first split as its
    // pattern. A bad or missing pattern fails, while an empty first segment leaves the rule unrun.
    // An unmet premise such as gate=shut, where gate is "open", returns 0 before the rule is
    // checked at all.
    const Case cases[] = {
        {R"({"Type": "RegEx", "RegEx": "[a-c]+"})", "abc", 1},
        {R"({"Type": "RegEx", "RegEx": "[a-c]"})", "abc", 2},        // whole text only
        {R"({"Type": "RegEx", "RegEx": "("})", "abc", 2},
        {R"({"Type": "RegEx"})", "abc", 2},                          // no pattern
        {R"({"Type": "RegEx", "RegEx": "fieldsplitabc"})", "abc", 0},  // empty first segment
        {R"({"Type": "RegEx", "RegEx": "abcfieldsplitx"})", "abc", 1},
        {R"({"Type": "regex", "RegEx": "abc"})", "abc", 2},
        {R"({"Type": "Length", "RequiredFields": ["nine"]})", "123456789", 1},
        {R"({"Type": "Length", "RequiredFields": ["nine"]})", "12345678", 2},
        {R"({"Type": "Length", "RequiredFields": ["word"]})", "", 1},  // not a number: 0
        {R"({"Type": "Length", "RequiredFields": ["word"]})", "a", 2},
        {R"({"Type": "Length", "RequiredFields": ["missing"]})", "", 2},
        {R"({"Type": "Checksum", "RequiredFields": ["check"], "FunctionName": "SFTT_equals"})", "abc", 1},
        {R"({"Type": "Checksum", "RequiredFields": ["CHECK"], "FunctionName": "SFTT_equals"})", "abd", 2},
        {R"({"Type": "Checksum", "RequiredFields": ["check"], "FunctionName": "SFTT_none"})", "abc", 2},
        {R"({"Type": "Checksum", "RequiredFields": ["check"], "FunctionName": "SFTT_writesNothing"})", "abc", 2},
        {R"({"Type": "RegEx", "RegEx": "x", "PremiseOfValidation": "gate=shut"})", "abc", 0},
        {R"({"Type": "RegEx", "RegEx": "abc", "PremiseOfValidation": "gate=open"})", "abc", 1},
        {R"({"Type": "Checksum", "PremiseOfValidation": "gate=shut"})", "abc", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Run(c.rule, c.rawValue), c.status) << c.rule << " on '" << c.rawValue << "'";
}

// The probe's check accepts anything: these fail before any call.
TEST_F(RunValidationRuleTest, ChecksFailedByTheRuleItself) {
    // SetUp registered kTestLibrary, so the probe is switched in by name for this test only.
    ASSERT_TRUE(probe.Loaded());
    spec.dedicatedLibrary = kProbeLibrary;
    struct Case {
        const char* rule;
        const char* rawValue;
    };
    const Case cases[] = {
        {R"({"Type": "Checksum", "FunctionName": "SFTE_accept"})", "abc"},  // no required fields
        {R"({"Type": "Checksum", "RequiredFields": ["check"], "FunctionName": "SFTE_accept"})", ""},
        {R"({"Type": "Checksum", "RequiredFields": ["blank"], "FunctionName": "SFTE_accept"})", "abc"},
        {R"({"Type": "Checksum", "RequiredFields": ["missing"], "FunctionName": "SFTE_accept"})", "abc"},
        {R"({"Type": "Checksum", "RequiredFields": ["check"]})", "abc"},  // no function
        {R"({"Type": "Other", "RequiredFields": ["check"], "FunctionName": "SFTE_accept"})", "abc"},
        {R"({"Type": "Certification", "RequiredFields": ["check"], "FunctionName": "SFTE_accept"})", "abc"},
    };
    for (const Case& c : cases) EXPECT_EQ(Run(c.rule, c.rawValue), 2) << c.rule << " on '" << c.rawValue << "'";
    EXPECT_EQ(Run(R"({"Type": "Checksum", "RequiredFields": ["check"], "FunctionName": "SFTE_accept"})", "abc"), 1);
}

TEST_F(RunValidationRuleTest, InputTypeChoosesTheText) {
    // With no InputType the raw text "raw" is matched; VIT_FIELD_VALUE switches to the value
    // "val".
    EXPECT_EQ(Run(R"({"Type": "RegEx", "RegEx": "raw"})", "raw", "val"), 1);
    EXPECT_EQ(Run(R"({"Type": "RegEx", "RegEx": "raw", "InputType": "VIT_FIELD_VALUE"})", "raw", "val"), 2);
    EXPECT_EQ(Run(R"({"Type": "RegEx", "RegEx": "val", "InputType": "VIT_FIELD_VALUE"})", "raw", "val"), 1);
}

TEST_F(RunValidationRuleTest, LibraryNotRegisteredFails) {
    spec.dedicatedLibrary = "NoSuchLibrary";
    EXPECT_EQ(Run(R"({"Type": "Checksum", "RequiredFields": ["check"], "FunctionName": "SFTT_equals"})", "abc"), 2);
}

TEST_F(RunValidationRuleTest, CertificationCheckTextAndPath) {
    ASSERT_TRUE(probe.Loaded());
    spec.dedicatedLibrary = kProbeLibrary;
    // The folder ends in "/", so appending a file name gives a full path.
    const std::string folder = std::string(SFT_TEST_DATA_DIR) + "/";
    // The string is left open so each call can append a file name and the closing brace.
    const std::string rule = R"({"Type": "Certification", "FunctionName": "SFTE_accept",
                                 "RequiredFields": ["signer", "Absent"], "CertificatePath": ")";
    // As written: passed unchanged; the field's final line feed is dropped and
    // a field that does not exist contributes its name.
    EXPECT_EQ(Run(rule + folder + "authority.cer\"}", "seal\n"), 1);
    // Check text: the candidate's raw text minus its final line feed, then signer's value "SIG",
    // then the absent field's own name, each followed by "fieldsplit".
    EXPECT_EQ(ProbeLastText(), "sealfieldsplitSIGfieldsplitAbsentfieldsplit");
    EXPECT_EQ(ProbeLastCheck(), folder + "authority.cer");

    // Found only under the specification's folder: joined to it.
    spec.resourceFolder = folder;
    EXPECT_EQ(Run(rule + "authority.cer\"}", "seal"), 1);
    EXPECT_EQ(ProbeLastCheck(), folder + "authority.cer");

    // A certificate file that cannot be found, empty candidate text, or a relative path with no
    // resource folder each fail before the probe passes.
    EXPECT_EQ(Run(rule + "missing.cer\"}", "seal"), 2);
    EXPECT_EQ(Run(rule + "authority.cer\"}", ""), 2);
    spec.resourceFolder.clear();  // a specification added from memory
    EXPECT_EQ(Run(rule + "authority.cer\"}", "seal"), 2);
}

TEST_F(RunValidationRuleTest, OnlyCertificationDropsTheLineFeed) {
    ASSERT_TRUE(probe.Loaded());
    spec.dedicatedLibrary = kProbeLibrary;
    // Checksum passes "x\n" to the function unchanged. RegEx "x" then fails on "x\n" because the
    // whole text, line feed included, must match.
    EXPECT_EQ(Run(R"({"Type": "Checksum", "RequiredFields": ["check"], "FunctionName": "SFTE_accept"})", "x\n"), 1);
    EXPECT_EQ(ProbeLastText(), "x\n");
    EXPECT_EQ(Run(R"({"Type": "RegEx", "RegEx": "x"})", "x\n"), 2);
}

// "RegEx" rules of a loaded specification, run with the patterns compiled
// as its declarations were prepared.
struct PreparedRegExRuleTest : ::testing::Test {
    struct Case {
        const char* pattern;
        const char* text;
        int status;
    };
    // Rule i in SetUp's entry is built from kCases[i], so the prepared rules line up with this
    // table by index.
    static constexpr Case kCases[] = {
        {"[a-c]+", "abc", kStatusSucceeded},
        {"[a-c]", "abc", kStatusFailed},  // whole text only
        {"(", "abc", kStatusFailed},      // does not compile
        {"abcfieldsplitx", "abc", kStatusSucceeded},
        {"\\\\d", "\\d", kStatusSucceeded},  // a backslash run kept, unlike in a search
        {"\\\\d", "5", kStatusFailed},
    };

    CCodeTemplateBase loaded;
    std::unique_ptr<CCodeTemplate> spec;
    const std::vector<ValidationRule>* rules = nullptr;

    // Builds one declared field "f" with one RegEx rule per case. It then prepares the
    // declarations, copies the specification, and copies the prepared tree under the copy's root.
    // rules points into that copy's tree, so it is valid only while spec is unchanged.
    void SetUp() override {
        Json::Value field;
        field["FieldName"] = "f";
        for (const Case& c : kCases) {
            Json::Value rule;
            rule["Type"] = "RegEx";
            rule["RegEx"] = c.pattern;
            field["Validation"].append(rule);
        }
        loaded.fields.append(field);
        // Compiles the declarations; a null tree means preparation failed and every later step
        // would dereference it.
        loaded.preparedDeclarations = std::make_unique<const PreparedDeclarations>(loaded.fields);
        ASSERT_TRUE(loaded.preparedDeclarations->tree);
        spec = std::make_unique<CCodeTemplate>(loaded);
        spec->declaredFields = loaded.preparedDeclarations->tree->CopyChildrenTo(*spec->root);
        rules = &FindField("f", spec->root.get())->validationRules;
        ASSERT_EQ(rules->size(), std::size(kCases));
    }

    // The rule's status on text, and the pattern steps it charged a budget
    // of its own.
    std::pair<int, long long> Run(const ValidationRule& rule, const std::string& text) {
        // The budget exists before the run and is read after it, so Spent() covers only this
        // call's pattern steps.
        const PatternWorkBudget budget;
        const int status = RunValidationRule(*spec, Candidate(text, text, 0, 0, 0, 0, 0), rule);
        return {status, budget.Spent()};
    }
};

// The compiled patterns are the ones a match by the rule's text uses: the
// same status and the same charge.
TEST_F(PreparedRegExRuleTest, MatchAndChargeAsByTheirText) {
    for (size_t i = 0; i < std::size(kCases); ++i) {
        const Case& c = kCases[i];
        const ValidationRule& prepared = (*rules)[i];
        // Preparation must have given every rule, including the uncompilable "(", an index.
        EXPECT_NE(prepared.patternIndex, kPatternNotPrepared) << c.pattern;
        // The copy differs only in patternIndex, which forces the pattern to be read from
        // requiredFields. Equal pairs mean equal status and equal step charge.
        ValidationRule byText = prepared;
        byText.patternIndex = kPatternNotPrepared;
        const std::pair<int, long long> viaPrepared = Run(prepared, c.text);
        EXPECT_EQ(viaPrepared.first, c.status) << c.pattern << " on " << c.text;
        EXPECT_EQ(viaPrepared, Run(byText, c.text)) << c.pattern << " on " << c.text;
    }
}

// A rule whose pattern is no longer the one compiled at its place matches
// with its own.
TEST_F(PreparedRegExRuleTest, ChangedPatternIsReadByItsText) {
    // The copy keeps the prepared rule's patternIndex but gets the new text "x+" with firstSplit
    // at npos. The results follow "x+", not the compiled "[a-c]+": "xx" passes and "abc" fails.
    ValidationRule changed = rules->front();
    changed.requiredFields = "x+";
    changed.firstSplit = std::string::npos;
    EXPECT_EQ(Run(changed, "xx").first, kStatusSucceeded);
    EXPECT_EQ(Run(changed, "abc").first, kStatusFailed);
}

struct ValidateFieldTest : ::testing::Test {
    CCodeTemplate spec;
    FieldNode* field = nullptr;

    void SetUp() override {
        // "code" holds "123" over span 0 to 3. Its two rules are whole-text digits, which passes,
        // and a single digit, which fails on three characters.
        field = AddField(*spec.root, "code", "123");
        field->spanStart = 0;
        field->spanEnd = 3;
        field->hasValidation = true;
        field->validationRules.push_back(ReadRule(R"({"Type": "RegEx", "RegEx": "[0-9]+"})"));
        field->validationRules.push_back(ReadRule(R"({"Type": "RegEx", "RegEx": "[0-9]"})"));
        // Option 0 holds candidates "45" and "x", option 1 holds "7". The field's rules are rated
        // against each candidate in turn.
        field->location.options.resize(2);
        field->location.options[0].candidates.emplace_back("45", "45", 0, 2, 0, 2, 0);
        field->location.options[0].candidates.emplace_back("x", "x", 0, 1, 0, 1, 0);
        field->location.options[1].candidates.emplace_back("7", "7", 0, 1, 0, 1, 0);
    }
};

TEST_F(ValidateFieldTest, WithCandidatesRatesEveryCandidate) {
    // With true, the field's own rules are rated on its value, and each candidate gets one status
    // per rule. So "45" gets {1,2} and 1 pass, "x" gets {2,2} and 0, and "7" passes both for 2.
    ValidateField(spec, *field, true);
    EXPECT_EQ(field->validationRules[0].status, 1);
    EXPECT_EQ(field->validationRules[1].status, 2);
    const auto& first = field->location.options[0].candidates;
    EXPECT_EQ(first[0].ruleStatuses, (std::vector<int>{1, 2}));
    EXPECT_EQ(first[0].passedRules, 1);
    EXPECT_EQ(first[1].ruleStatuses, (std::vector<int>{2, 2}));
    EXPECT_EQ(first[1].passedRules, 0);
    EXPECT_EQ(field->location.options[1].candidates[0].passedRules, 2);
    // A second rating appends.
    ValidateField(spec, *field, true);
    // The second call adds two more statuses to "45", making four. passedRules counts the passes
    // among all of them, so it goes from 1 to 2.
    EXPECT_EQ(first[0].ruleStatuses.size(), 4u);
    EXPECT_EQ(first[0].passedRules, 2);
}

TEST_F(ValidateFieldTest, FieldThatFoundNothingKeepsItsStatuses) {
    field->rawValue.clear();
    field->value.clear();
    // A field with empty text and zero span keeps its earlier statuses, yet its candidates are
    // still rated: "45" passes one rule.
    field->spanStart = field->spanEnd = 0;
    field->validationRules[0].status = 2;
    field->validationRules[1].status = 1;
    ValidateField(spec, *field, true);
    EXPECT_EQ(field->validationRules[0].status, 2);
    EXPECT_EQ(field->validationRules[1].status, 1);
    EXPECT_EQ(field->location.options[0].candidates[0].passedRules, 1);
}

TEST_F(ValidateFieldTest, WithoutCandidatesWalksTheSubtreeOnly) {
    FieldNode* child = AddField(*field, "digit", "x");
    child->validationRules.push_back(ReadRule(R"({"Type": "RegEx", "RegEx": "[0-9]"})"));
    // With false from the root, every field in the subtree gets its own rules rated. Candidates
    // get no statuses.
    ValidateField(spec, *spec.root, false);
    EXPECT_EQ(field->validationRules[0].status, 1);
    EXPECT_EQ(child->validationRules[0].status, 2);
    EXPECT_TRUE(field->location.options[0].candidates[0].ruleStatuses.empty());

    child->validationRules[0].status = 0;
    // The child's status is reset to 0 first, so any visit would overwrite it.
    ValidateField(spec, *field, true);  // with candidates the children are not visited
    EXPECT_EQ(child->validationRules[0].status, 0);
}

TEST(CandidateFromFieldTest, CapturesStateAndRuleResults) {
    FieldNode field(nullptr);
    field.rawValue = "raw";
    field.value = "val";
    field.spanStart = 1;
    field.spanEnd = 9;
    field.valueStart = 2;
    field.valueEnd = 8;
    field.location.isReliable = false;
    for (int status : {1, 0, 2, 1}) {
        field.validationRules.emplace_back();
        field.validationRules.back().status = status;
    }
    // The old text, spans and settings are all 5. Every one is overwritten, and voteTotal,
    // priority and separatorLength end at 0 whatever they held.
    Candidate out("old", "old", 5, 5, 5, 5, 5);
    out.voteTotal = 70;
    out.priority = 3;
    CandidateFromField(out, field);
    EXPECT_EQ(out.rawValue, "raw");
    EXPECT_EQ(out.value, "val");
    EXPECT_EQ(out.spanStart, 1);
    EXPECT_EQ(out.spanEnd, 9);
    EXPECT_EQ(out.valueStart, 2);
    EXPECT_EQ(out.valueEnd, 8);
    EXPECT_FALSE(out.isReliable);
    EXPECT_EQ(out.ruleStatuses, (std::vector<int>{1, 0, 2, 1}));
    // passedRules counts the 1s among the statuses: two in {1,0,2,1}.
    EXPECT_EQ(out.passedRules, 2);
    EXPECT_EQ(out.voteTotal, 0);
    EXPECT_EQ(out.priority, 0);
    EXPECT_EQ(out.separatorLength, 0);
}

TEST(FieldValidationSummaryTest, FailedBeatsPassedBeatsNone) {
    struct Case {
        std::vector<int> statuses;
        int summary;
    };
    // Any 2 makes the summary 2. Otherwise any 1 makes it 1, and no statuses or only 0s give 0.
    const Case cases[] = {{{}, 0}, {{1, 0, 2}, 2}, {{0, 1}, 1}, {{0, 0}, 0}, {{2}, 2}};
    for (const Case& c : cases) {
        FieldNode field(nullptr);
        for (int status : c.statuses) {
            field.validationRules.emplace_back();
            field.validationRules.back().status = status;
        }
        EXPECT_EQ(FieldValidationSummary(field), c.summary);
    }
}

}  // namespace
}  // namespace sft
}  // namespace korvanto
