#include "parser/engine/premise.h"

#include "tests/engine/tree_builder.h"

#include <gtest/gtest.h>

namespace korvanto {
namespace sft {
namespace {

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

TEST_F(PremiseTest, Grammar) {
    struct Case {
        const char* premise;
        bool holds;
    };
    const Case cases[] = {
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
        {"a=(", false},                // a malformed pattern matches nothing
        {"a!=(", true},
        {"grp.sub=x", true},
        {"sub=x", true},
        {"fullCodeString=whole", true},
    };
    for (const Case& c : cases) EXPECT_EQ(EvaluatePremise(c.premise, spec.root.get()), c.holds) << c.premise;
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
        option.startReference.referenceField = c.start;
        option.endReference.referenceField = c.end;
        option.premise = c.premise;
        EXPECT_EQ(SplitPremise(option), c.names) << c.premise;
    }
}

}  // namespace
}  // namespace sft
}  // namespace korvanto
