#include "parser/engine/premise.h"

#include "parser/engine/template_run.h"
#include "tests/engine/tree_builder.h"
#include "tests/support/json_text.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace korvanto {
namespace sft {
namespace {

using test_support::ParseJson;
using testing_support::AddField;

// Fields: a = "213", e (empty), gone (no value), grp.sub = "x", 'a ' absent.
struct PremiseTest : ::testing::Test {
    CCodeTemplate spec;

    void SetUp() override {
        FieldNode& root = *spec.root;
        root.value = root.rawValue = "whole text";
        AddField(root, "a", "213");
        AddField(root, "e", "");
        FieldNode* gone = AddField(root, "gone");
        gone->noValue = true;
        FieldNode* grp = AddField(root, "grp");
        AddField(*grp, "sub", "x");
    }
};

struct PremiseCase {
    const char* premise;
    bool holds;
};
const PremiseCase kGrammar[] = {
    {"a=1", true},                 // searched, not compared whole
    {"a=^1$", false},
    {"a=^213$", true},
    {"a!=1", false},
    {"a!=9", true},
    {"e=", true},                  // empty pattern: empty value
    {"a=", false},
    {"a!=", true},
    {"e!=", false},
    {"A=2", true},                 // names ignore case
    {"a =2", false},               // nothing is trimmed: field 'a ' does not exist
    {"gone=SFT_FIELD_NOT_FOUND", true},
    {"a=SFT_FIELD_NOT_FOUND", false},
    {"a!=SFT_FIELD_NOT_FOUND", true},
    {"gone!=SFT_FIELD_NOT_FOUND", false},
    {"nobody=SFT_FIELD_NOT_FOUND", false},  // a missing field fails both ways
    {"nobody!=SFT_FIELD_NOT_FOUND", false},
    {"b!=1", false},
    {"=x", false},                 // empty name finds nothing
    {"flag", true},                // no operator
    {"||a=9", true},               // the empty term holds
    {"a=9||", false},              // a trailing separator adds no term
    {"a=1||", true},
    {"a=1&&", true},
    {"&&", true},
    {"a=9||e=", true},
    {"a=9||e!=", false},
    {"a=2&&e=", true},
    {"a=2&&e!=", false},
    {"a=1&&a=2||x", true},         // second term: pattern '2||x', '|' read as alternation
    {"a=1&&e=x||c=3", false},      // second term names e only; c is never consulted
    {"a==213", false},             // pattern '=213'
    {"a=b!=c", false},             // name 'a=b'
    {"a=\\\\d{3}", true},          // a run of backslashes is read as one
    {"a=(", false},                // a malformed pattern matches nothing
    {"a!=(", true},
    {"grp.sub=x", true},
    {"sub=x", true},
    {"fullCodeString=whole", true},
};

TEST_F(PremiseTest, Grammar) {
    for (const PremiseCase& c : kGrammar) EXPECT_EQ(EvaluatePremise(c.premise, spec.root.get()), c.holds) << c.premise;
}

// The tree of PremiseTest declared in a loaded specification, with one
// field p<i> whose premise is the i-th grammar case, copied into a run as
// the prepared declarations are.
struct PreparedPremiseTest : ::testing::Test {
    CCodeTemplateBase loaded;
    std::unique_ptr<CCodeTemplate> spec;

    void SetUp() override {
        std::string fields = R"([{"FieldName": "a"}, {"FieldName": "e"}, {"FieldName": "gone"},
                                 {"FieldName": "grp", "ChildFields": [{"FieldName": "sub"}]})";
        for (size_t i = 0; i < std::size(kGrammar); ++i) {
            Json::Value field;
            field["FieldName"] = "p" + std::to_string(i);
            field["PremiseOfField"] = kGrammar[i].premise;
            fields += ", " + field.toStyledString();
        }
        loaded.fields = ParseJson(fields + "]");
        loaded.preparedDeclarations = std::make_unique<const PreparedDeclarations>(loaded.fields);
        ASSERT_TRUE(loaded.preparedDeclarations->tree);
        spec = std::make_unique<CCodeTemplate>(loaded);
        spec->declaredFields = loaded.preparedDeclarations->tree->CopyChildrenTo(*spec->root);
        spec->root->value = spec->root->rawValue = "whole text";
        Set("a", "213");
        Set("grp.sub", "x");
        Field("gone")->noValue = true;
    }

    FieldNode* Field(const std::string& name) { return FindField(name, spec->root.get()); }
    void Set(const std::string& name, const std::string& value) { Field(name)->value = Field(name)->rawValue = value; }
    bool Holds(const FieldNode& owner) {
        return EvaluatePremise(*spec, owner.premise, owner.premiseIndex, spec->root.get());
    }
    std::vector<const FieldNode*> Named(const std::string& premise, int premiseIndex) {
        std::vector<const FieldNode*> named;
        ForEachNamedField(*spec, premise, premiseIndex, spec->root.get(),
                          [&named](FieldNode& field) { named.push_back(&field); });
        return named;
    }
};

TEST_F(PreparedPremiseTest, HoldsAsTheTextReads) {
    for (size_t i = 0; i < std::size(kGrammar); ++i) {
        const FieldNode& owner = *Field("p" + std::to_string(i));
        EXPECT_NE(loaded.preparedDeclarations->tree->PremiseAt(owner.premiseIndex), nullptr) << owner.premise;
        EXPECT_EQ(Holds(owner), kGrammar[i].holds) << owner.premise;
        EXPECT_EQ(Named(owner.premise, owner.premiseIndex), Named(owner.premise, kPremiseNotPrepared))
            << owner.premise;
    }
}

TEST_F(PreparedPremiseTest, NamedFieldsOfConjunctionTerms) {
    struct Case {
        const char* premise;
        std::vector<const char*> fields;
    };
    const Case cases[] = {
        {"a=1&&a=2||x", {"a", "a"}},
        {"sub=x||e=", {"grp.sub"}},  // a "||" stays inside the term
        {"flag&&=x&&nobody=1&&fullCodeString=w", {"fullCodeString"}},
    };
    for (const Case& c : cases) {
        std::vector<const FieldNode*> expected;
        for (const char* name : c.fields) expected.push_back(Field(name));
        EXPECT_EQ(Named(c.premise, kPremiseNotPrepared), expected) << c.premise;
    }
}

// "sub" resolves to grp.sub; once a field of that name comes ahead of it,
// the premise reads that one, as a lookup by name would.
TEST_F(PreparedPremiseTest, ReshapedTreeLooksFieldsUpByName) {
    const FieldNode& owner = *Field("p" + std::to_string(std::size(kGrammar) - 2));
    ASSERT_EQ(owner.premise, "sub=x");
    ASSERT_TRUE(Holds(owner));
    FieldNode* ahead = AddField(*Field("a"), "sub", "y");
    EXPECT_TRUE(spec->declaredFields.empty());
    EXPECT_FALSE(Holds(owner));
    EXPECT_EQ(Named(owner.premise, owner.premiseIndex), std::vector<const FieldNode*>{ahead});
}

// A premise whose text is no longer the one prepared at its place, or that
// is looked at from another root, is read from its text.
TEST_F(PreparedPremiseTest, OtherTextOrRootIsReadAsText) {
    FieldNode& owner = *Field("p0");
    ASSERT_EQ(owner.premise, "a=1");
    owner.premise = "a=9";
    EXPECT_FALSE(Holds(owner));
    owner.premise = "a=1";
    EXPECT_FALSE(EvaluatePremise(*spec, owner.premise, owner.premiseIndex, Field("grp")));
    EXPECT_TRUE(EvaluatePremise(*spec, "sub=x", owner.premiseIndex, Field("grp")));
}

TEST_F(PremiseTest, TermsAreAllLookedAtAndCountedOnTopOfTheCounter) {
    int holdCount = 2;
    EXPECT_FALSE(EvaluatePremiseTerm({"a=1", "a=9", "flag"}, holdCount, spec.root.get()));
    EXPECT_EQ(holdCount, 4);
    holdCount = 0;
    EXPECT_TRUE(EvaluatePremiseTerm({"a=1", "flag"}, holdCount, spec.root.get()));
}

TEST(SplitPremiseTest, ReferenceFieldsThenConjunctionNames) {
    struct Case {
        const char* start;
        const char* end;
        const char* premise;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"start", "end", "x!=1&&y=2&&z", {"start", "end", "x", "y"}},
        {"", "", "a=1||b=2", {"a"}},
        {"", "", "a=1&&a=2", {"a", "a"}},
        {"", "tail", "", {"tail"}},
        {"", "", "a=b!=c", {"a=b"}},
    };
    for (const Case& c : cases) {
        LocationOption option;
        option.Declare().startReference.referenceField = c.start;
        option.Declare().endReference.referenceField = c.end;
        option.Declare().premise = c.premise;
        EXPECT_EQ(SplitPremise(option), c.names) << c.premise;
    }
}

}  // namespace
}  // namespace sft
}  // namespace korvanto
