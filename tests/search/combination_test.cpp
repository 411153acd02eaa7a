/*
 * Tests how a field's location options become one value: by voting, by mutual verification or by
 * priority order, followed by post-processing, validation-driven switching, premise references and
 * vote propagation. Each test builds a small field tree under the fixture's root. It runs one of
 * LocateField, LocateAndValidateField, LocateWithReferences or PropagateVotes, then checks the
 * value, the flags, the candidate lists and the vote totals read through Total. Table-driven tests
 * add a fresh field per case under the same root, and SCOPED_TRACE names the case that fails.
 */
#include "parser/engine/combination.h"

#include "search_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvanto {
namespace sft {
namespace {

using testing_support::AddRegExRule;
using testing_support::Cut;
using testing_support::CutOfParent;
using testing_support::SearchTest;
using testing_support::Step;

// Gives the root the text "AAABBBCCC", so Cut(0, 3), Cut(3, 6) and Cut(6, 9) yield "AAA", "BBB"
// and "CCC".
class CombinationTest : public SearchTest {
protected:
    void SetUp() override {
        Root().rawValue = "AAABBBCCC";
        // Value is copied from rawValue so the root's processed and raw texts agree before any
        // option is cut from them.
        Root().value = Root().rawValue;
    }
};

// Options that cut the three thirds of "AAABBBCCC".
LocationOption T1() { return Cut(0, 3); }
LocationOption T2() { return Cut(3, 6); }
LocationOption T3() { return Cut(6, 9); }

// One combination case, checked against the field after LocateField.
struct AgreementCase {
    const char* name;
    int combinationType;
    std::vector<LocationOption> options;
    // A null value makes the loop check the cleared state (noValue, isLocated, empty value)
    // instead of comparing texts.
    const char* value;  // null: the field is cleared
    // Expected end offset in the root text of the applied cut, for example 3 for "AAA"; 0 when the
    // field is cleared.
    int spanEnd;
    // Expected vote total starting from 0: the table expects +20 whenever a value is agreed and
    // -20 whenever the field is cleared.
    int total;
};

TEST_F(CombinationTest, VotingAndMutualVerificationApplyTheAgreedTextOrClear) {
    // An option without references or separators cuts nothing: it returns
    // the parent's text and holds no candidate.
    const LocationOption wholeText = Cut(0, 9);
    // Voting picks the text held by the most options: {T1, T1, T2, T2, T3, T3, T3} gives "CCC"
    // because three beats each pair of two. {T3, T2, T2} gives "BBB" even though the leader first
    // appears at option 1. Equal counts and empty option lists clear the field. Mutual
    // verification needs every option to agree, and a lone option counts as agreement.
    const std::vector<AgreementCase> cases = {
        {"voting two of three", kCombineVoting, {T1(), T2(), T1()}, "AAA", 3, 20},
        {"voting tie", kCombineVoting, {T1(), T2()}, nullptr, 0, -20},
        {"voting tie of two pairs", kCombineVoting, {T1(), T1(), T2(), T2()}, nullptr, 0, -20},
        {"voting three replaces a tied pair", kCombineVoting, {T1(), T1(), T2(), T2(), T3(), T3(), T3()}, "CCC", 9,
         20},
        {"voting leader held by a later option", kCombineVoting, {T3(), T2(), T2()}, "BBB", 6, 20},
        {"voting without options", kCombineVoting, {}, nullptr, 0, -20},
        {"mutual single option", kCombineMutualVerification, {T2()}, "BBB", 6, 20},
        {"mutual agreement", kCombineMutualVerification, {T1(), T1()}, "AAA", 3, 20},
        {"mutual disagreement", kCombineMutualVerification, {T1(), T2()}, nullptr, 0, -20},
        {"mutual without options", kCombineMutualVerification, {}, nullptr, 0, -20},
        {"mutual option 0 without candidate", kCombineMutualVerification, {LocationOption(), wholeText}, "AAABBBCCC", 9, 20},
    };
    // Every case adds another child to the same root, named after the case, so a failure trace
    // names the field as well.
    for (const AgreementCase& c : cases) {
        SCOPED_TRACE(c.name);
        FieldNode& field = Field(Root(), c.name, c.options);
        field.location.combinationType = c.combinationType;
        // The total is reset to 0 so that the expected total reflects only this one locate.
        spec.votes.SetTotal(&field, 0);

        LocateField(spec, field);

        if (c.value != nullptr) {
            EXPECT_EQ(field.value, c.value);
            EXPECT_EQ(field.rawValue, c.value);
            EXPECT_FALSE(field.noValue);
        } else {
            EXPECT_TRUE(field.noValue);
            EXPECT_TRUE(field.isLocated);
            EXPECT_EQ(field.value, "");
        }
        EXPECT_EQ(field.spanEnd, c.spanEnd);
        EXPECT_EQ(Total(field), c.total);
        // Whether a value was applied or the field was cleared, the table expects every option's
        // candidate list to be emptied.
        for (const LocationOption& option : field.location.options) EXPECT_TRUE(option.candidates.empty());
    }
}

// Priority order is the combination type that Field leaves by default here. The option with the
// highest score is applied, and ties go to the earlier option ({T3, T1} selects 0). A winner with
// a score below 0 is unreliable: the field loses 25 and the parent gains nothing. A reliable
// winner instead gives the parent 5.
TEST_F(CombinationTest, PriorityOrderAppliesTheBestScoredOption) {
    struct Case {
        const char* name;
        std::vector<LocationOption> options;
        int selected;
        const char* value;
        int fieldTotal;
        int parentTotal;
        bool reliable;
    };
    // Cut(-1, 3) starts outside the text (score -10); Cut(-1, -1) has both
    // ends outside (score -20).
    const std::vector<Case> cases = {
        {"scores -10, 0, 0", {Cut(-1, 3), T2(), T3()}, 1, "BBB", 0, 5, true},
        {"scores -10, -20", {Cut(-1, 3), Cut(-1, -1)}, 0, "AAA", -25, 0, false},
        {"scores 0, 0", {T3(), T1()}, 0, "CCC", 0, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The parent gets the whole text because an empty parent text stops priority order before
        // any option is located, as the next tests show.
        FieldNode& parent = Field(Root(), "parent");
        parent.rawValue = Root().rawValue;
        FieldNode& field = Field(parent, "field", c.options);

        LocateField(spec, field);

        EXPECT_EQ(field.location.selectedOption, c.selected);
        EXPECT_EQ(field.value, c.value);
        EXPECT_EQ(field.location.isReliable, c.reliable);
        EXPECT_EQ(Total(field), c.fieldTotal);
        EXPECT_EQ(Total(parent), c.parentTotal);
        // The applied candidate leaves the winner's list; the others stay.
        for (size_t i = 0; i < field.location.options.size(); ++i) {
            // Only the selected option has its candidate taken; each losing option keeps its
            // single candidate.
            EXPECT_EQ(field.location.options[i].candidates.size(), static_cast<int>(i) == c.selected ? 0u : 1u);
        }
    }
}

// With no options, the field is expected to keep an empty value with noValue false, and neither
// its total nor the root's total changes.
TEST_F(CombinationTest, PriorityOrderWithoutOptionsChangesNothing) {
    FieldNode& field = Field(Root(), "field");
    field.location.selectedOption = 3;  // out of range: must not be read

    LocateField(spec, field);

    EXPECT_EQ(field.value, "");
    EXPECT_FALSE(field.noValue);
    EXPECT_EQ(Total(field), 0);
    EXPECT_EQ(Total(Root()), 0);
}

// The parent is left without text, and the field already holds "abc". The only post-process step
// would rewrite an "a", so an untouched "abc" shows that the step never ran on the JSON option's
// candidate.
TEST_F(CombinationTest, PriorityOrderEndsAtAnEmptyParentText) {
    FieldNode& parent = Field(Root(), "parent");
    LocationOption jsonOption;
    jsonOption.kind = OPT_JSON_KEY;
    FieldNode& field = Field(parent, "field", {jsonOption, T1(), T2()});
    field.rawValue = "abc";
    field.location.postProcess = {Step(PST_REPLACE_ALL, {"a", "x"})};

    LocateField(spec, field);

    EXPECT_TRUE(field.noValue);
    EXPECT_TRUE(field.isLocated);
    // The JSON option was located before and keeps its candidate, which no
    // PostProcess step touched; the later options were never located.
    ASSERT_EQ(field.location.options[0].candidates.size(), 1u);
    EXPECT_EQ(field.location.options[0].candidates[0].value, "abc");
    EXPECT_TRUE(field.location.options[1].candidates.empty());
    EXPECT_TRUE(field.location.options[2].candidates.empty());
}

// Option 0 ("AAB") wins the 0-score tie. The substring step turns "AAB" into "AB", then each "A"
// becomes "BB", which gives "BBB". Had the steps run the other way, the result would be a
// substring of "BBBBB". The candidate left in option 1 gets the same steps: "AAC" becomes "AC",
// then "BBC". Its rawValue keeps the text as it was cut.
TEST_F(CombinationTest, PostProcessStepsRunInOrderOnValueAndRemainingCandidates) {
    Root().rawValue = "AABAAC";
    FieldNode& field = Field(Root(), "field", {Cut(0, 3), Cut(3, 6)});
    field.location.postProcess = {Step(PST_SUBSTRING, {"1", "2"}), Step(PST_REPLACE_ALL, {"A", "BB"})};

    LocateField(spec, field);

    EXPECT_EQ(field.rawValue, "AAB");
    EXPECT_EQ(field.value, "BBB");
    const Candidate& remaining = field.location.options[1].candidates.at(0);
    EXPECT_EQ(remaining.rawValue, "AAC");
    EXPECT_EQ(remaining.value, "BBC");
}

// Both calls are expected to return 0 without locating anything or filling the undeclared field's
// option.
TEST_F(CombinationTest, LocateAndValidateLeavesRootAndUndeclaredFieldsAlone) {
    FieldNode& undeclared = Field(Root(), "undeclared", {T1()});
    undeclared.isDeclared = false;

    EXPECT_EQ(LocateAndValidateField(spec, Root()), 0);
    EXPECT_EQ(LocateAndValidateField(spec, undeclared), 0);

    EXPECT_FALSE(Root().isLocated);
    EXPECT_FALSE(undeclared.isLocated);
    EXPECT_TRUE(undeclared.location.options[0].candidates.empty());
}

// The premise names no field in the tree, so it is expected to fail. The field still takes "AAA",
// but it is marked not expected and its total drops to -30.
TEST_F(CombinationTest, FalsePremiseCostsVotesButTheFieldIsStillLocated) {
    FieldNode& field = Field(Root(), "field", {T1()}, "missing=1");

    LocateAndValidateField(spec, field);

    EXPECT_TRUE(field.isLocated);
    EXPECT_FALSE(field.isExpected);
    EXPECT_EQ(field.value, "AAA");
    EXPECT_EQ(Total(field), -30);
}

// The grouping field's own option would cut "AAA", but the field is expected to copy the parent's
// "XYZ" into both value and rawValue and to leave the option with no candidate.
TEST_F(CombinationTest, GroupingFieldTakesItsParentsValue) {
    FieldNode& parent = Field(Root(), "parent");
    parent.value = "XYZ";
    FieldNode& grouping = Field(parent, "grouping", {T1()});
    grouping.isGrouping = true;

    LocateAndValidateField(spec, grouping);

    EXPECT_TRUE(grouping.isLocated);
    EXPECT_EQ(grouping.rawValue, "XYZ");
    EXPECT_EQ(grouping.value, "XYZ");
    EXPECT_TRUE(grouping.location.options[0].candidates.empty());
}

// With the rule "B+", the leaf moves to option 1's "BBB". A field with a child keeps the failing
// "AAA" unless fitsPatternUnit is set.
TEST_F(CombinationTest, SwitchesToACandidateThatPassesMoreRules) {
    struct Case {
        const char* name;
        bool hasChild;
        bool fitsPatternUnit;
        const char* value;
    };
    const std::vector<Case> cases = {
        {"leaf switches", false, false, "BBB"},
        {"field with children keeps its text", true, false, "AAA"},
        {"unit field with children switches", true, true, "BBB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both options score 0, so option 0 wins and fails the rule.
        FieldNode& field = Field(Root(), c.name, {T1(), T2()});
        AddRegExRule(field, "B+");
        field.fitsPatternUnit = c.fitsPatternUnit;
        // The child exists only to turn the field into a field with children.
        if (c.hasChild) Field(field, "child");

        LocateAndValidateField(spec, field);

        EXPECT_TRUE(field.isLocated);
        EXPECT_EQ(field.value, c.value);
        // The rule's status is expected to follow the final value: succeeded for "BBB" and failed
        // for "AAA".
        EXPECT_EQ(field.validationRules[0].status, std::string(c.value) == "BBB" ? kStatusSucceeded : kStatusFailed);
    }
}

// The field's option cuts [1, 2) of the parent's text, so the parent must be located first (T2,
// "BBB") to give "B". The premise's referenced field is also located before the premise is judged:
// it is expected to hold, and it gives that field a total of 10.
TEST_F(CombinationTest, LocateWithReferencesLocatesParentAndNamedFieldsFirst) {
    FieldNode& parent = Field(Root(), "parent", {T2()});
    FieldNode& named = Field(Root(), "named", {T3()});
    FieldNode& field = Field(parent, "field", {CutOfParent("parent", 1, 2)}, "named=C");
    AddPremiseReference(field, named);

    EXPECT_EQ(LocateWithReferences(spec, field), 0);

    EXPECT_TRUE(parent.isLocated);
    EXPECT_TRUE(named.isLocated);
    EXPECT_TRUE(field.isLocated);
    EXPECT_EQ(field.value, "B");
    EXPECT_TRUE(field.isExpected);
    EXPECT_EQ(Total(named), 10);
}

TEST_F(CombinationTest, LocateWithReferencesEndsWhenPremisesNameEachOther) {
    // P is located last: its premise names Q, whose premise names P back.
    FieldNode& p = Field(Root(), "P", {T1()}, "Q=");
    FieldNode& q = Field(Root(), "Q", {T2()}, "P=");
    AddPremiseReference(p, q);
    AddPremiseReference(q, p);

    // The call must return even though each premise leads back to the other field.
    LocateWithReferences(spec, p);

    EXPECT_TRUE(p.isLocated);
    EXPECT_TRUE(q.isLocated);
    // Q held (P was still empty) and got 10 + 5; P failed (Q had a value):
    // 10 from Q's location, -30, then 5 back along Q's premise.
    EXPECT_TRUE(q.isExpected);
    EXPECT_FALSE(p.isExpected);
    EXPECT_EQ(Total(q), 15);
    EXPECT_EQ(Total(p), -15);
}

// One field whose premise names itself, and a parent and child whose premises name each other.
// Both calls must end. The child cuts [0, 1) of the parent's located "BBB" and gets "B".
TEST_F(CombinationTest, LocateWithReferencesEndsOnSelfAndParentCycles) {
    FieldNode& self = Field(Root(), "self", {T1()}, "self=");
    AddPremiseReference(self, self);
    FieldNode& parent = Field(Root(), "parent", {T2()}, "child=");
    FieldNode& child = Field(parent, "child", {CutOfParent("parent", 0, 1)}, "parent=");
    AddPremiseReference(parent, child);
    AddPremiseReference(child, parent);

    LocateWithReferences(spec, self);
    LocateWithReferences(spec, child);

    EXPECT_TRUE(self.isLocated);
    EXPECT_EQ(self.value, "AAA");
    EXPECT_TRUE(parent.isLocated);
    EXPECT_TRUE(child.isLocated);
    EXPECT_EQ(child.value, "B");
}

// PremiseCircle links first to second, second to third and third back to first. Ten votes go to
// the start, half of them (5) to the next field, and 5 / 2 = 2 in integer division to the third.
// The walk then stops because the start is already in visited, which records the order of the
// walk.
TEST_F(CombinationTest, PropagateVotesHalvesAlongPremiseChainsAndStopsAtVisited) {
    const std::vector<FieldNode*> circle = PremiseCircle();
    FieldNode& field = *circle[0];
    FieldNode& p = *circle[1];
    FieldNode& q = *circle[2];

    std::vector<FieldNode*> visited;
    EXPECT_EQ(PropagateVotes(spec, field, 10, visited), 0);

    EXPECT_EQ(Total(field), 10);
    EXPECT_EQ(Total(p), 5);
    EXPECT_EQ(Total(q), 2);
    EXPECT_EQ(visited, (std::vector<FieldNode*>{&field, &p, &q}));

    // A field already visited gets nothing more.
    PropagateVotes(spec, p, 10, visited);
    // p is already in visited, so the second call adds nothing to it.
    EXPECT_EQ(Total(p), 5);
}

}  // namespace
}  // namespace sft
}  // namespace korvanto
