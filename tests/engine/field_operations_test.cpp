/*
 * Tests the engine's field tree operations. They cover copying a candidate's texts, spans and rule
 * statuses into a field, stepping a field through the candidates of its location options,
 * resetting and clearing fields, and working out a parent's uncovered text as gaps. They also
 * cover counting fields and copying or detaching trees. Trees are built with the testing support
 * helpers under a CCodeTemplate, whose votes table keeps one vote total per field and can save and
 * restore snapshots of them. Clearing a field starts a cascade through the fields whose premises
 * name it: each has its total and expected flag revised, and one left below 40 is cleared in turn.
 */
#include "parser/engine/field_tree.h"

#include "tests/engine/tree_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <stdexcept>
#include <utility>

namespace korvanto {
namespace sft {
namespace {

using testing_support::AddField;
using testing_support::AddPlacedField;

// Builds a candidate whose raw and value texts are both the given text, with span and value span
// each running from start to start plus its length, so "abc" at 0 gives (0, 3) for both; the last
// argument is always 0 here.
Candidate MakeCandidate(const std::string& text, int start) {
    return Candidate(text, text, start, start + static_cast<int>(text.size()), start,
                     start + static_cast<int>(text.size()), 0);
}

TEST(ApplyCandidateTest, CopiesTextsSpansReliabilityAndRuleStatuses) {
    FieldNode node(nullptr);
    // Three rules against a candidate with two statuses, so the third rule shows what happens past
    // the end of the candidate's list.
    node.validationRules.resize(3);
    node.validationRules[2].status = 1;
    Candidate c("raw", "val", 1, 9, 2, 8, 0);
    c.isReliable = false;
    c.ruleStatuses = {2, 1};
    // hasValidation is set so the statuses are copied, and the longer old raw text checks that a
    // shorter one replaces it whole.
    node.hasValidation = true;
    node.rawValue = "a longer text taken before";
    ApplyCandidate(node, c);
    EXPECT_EQ(node.rawValue, "raw");
    EXPECT_EQ(node.value, "val");
    EXPECT_EQ(node.spanStart, 1);
    EXPECT_EQ(node.spanEnd, 9);
    EXPECT_EQ(node.valueStart, 2);
    EXPECT_EQ(node.valueEnd, 8);
    EXPECT_FALSE(node.location.isReliable);
    EXPECT_EQ(node.validationRules[0].status, 2);
    EXPECT_EQ(node.validationRules[1].status, 1);
    EXPECT_EQ(node.validationRules[2].status, 1);  // beyond the candidate's statuses

    // With hasValidation false the statuses are left alone, so rule 0 keeps the 2 from the first
    // call instead of taking the candidate's 0.
    node.hasValidation = false;
    c.ruleStatuses = {0, 0, 0};
    ApplyCandidate(node, c);
    EXPECT_EQ(node.validationRules[0].status, 2);
}

TEST(CandidateTest, CopyAndAssignmentCarryRuleStatuses) {
    // A copy skips the work for an empty list: an empty one assigned must
    // still empty the target, a full one must still arrive whole.
    const std::vector<int> lists[] = {{}, {2}, {2, 1, 0}};
    // Every source list is both copied and assigned over every target list, nine assignments in
    // all, so empty over full, full over empty and equal sizes are each met.
    for (const std::vector<int>& from : lists) {
        Candidate source = MakeCandidate("abc", 0);
        source.ruleStatuses.assign(from.begin(), from.end());
        const Candidate copied(source);
        EXPECT_EQ(copied.ruleStatuses, from);
        for (const std::vector<int>& before : lists) {
            Candidate target = MakeCandidate("x", 0);
            target.ruleStatuses.assign(before.begin(), before.end());
            target = source;
            EXPECT_EQ(target.ruleStatuses, from) << before.size() << " statuses before";
        }
    }
}

TEST(ApplyCandidateTest, TakesEachTextOverAShorterEqualOrLongerOne) {
    // One node takes the candidates in turn, as a field does in a search:
    // each text is written over what the one before left.
    struct Case {
        const char* raw;
        const char* value;
    };
    // The order runs shorter, equal, longer, an exact repeat, empty, single letters, then a text
    // longer than all before, so each text lands on a predecessor of a different size.
    const Case cases[] = {
        {"ABCDEF", "ABCDEF"}, {"GHIJKL", "GH"},  {"MN", "OPQRST"}, {"MN", "OPQRST"},
        {"", ""},             {"U", "V"},        {"W", ""},        {"a text longer than any room in place", "x"},
        {"XYZ", "XYZ"},
    };
    FieldNode node(nullptr);
    for (const Case& c : cases) {
        // The spans stay (0, 1) in every case; only the texts change between calls.
        ApplyCandidate(node, Candidate(c.raw, c.value, 0, 1, 0, 1, 0));
        EXPECT_EQ(node.rawValue, c.raw);
        EXPECT_EQ(node.value, c.value);
    }
}

// One field under the template root with three location options, all with default scores and no
// candidates until a test fills them, and a vote total of 60 from which option switches are
// charged.
struct TakeNextCandidateTest : ::testing::Test {
    CCodeTemplate spec;
    FieldNode* field = nullptr;

    void SetUp() override {
        field = AddField(*spec.root, "f");
        field->location.options.resize(3);
        spec.votes.SetTotal(field, 60);
    }
    LocationOption& Option(size_t i) { return field->location.options[i]; }
};

TEST_F(TakeNextCandidateTest, SelectedOptionFirstThenTheBestScoredOther) {
    Option(0).score = 3;
    Option(0).candidates = {MakeCandidate("a", 0)};
    Option(1).score = -10;
    Option(1).candidates = {MakeCandidate("b", 1), MakeCandidate("c", 2)};
    Option(2).score = -10000;  // out of the running
    Option(2).candidates = {MakeCandidate("z", 3)};

    // The first take comes from option 0 and charges nothing, since no switch between options has
    // happened yet.
    ASSERT_TRUE(TakeNextCandidate(*field));
    EXPECT_EQ(field->value, "a");
    EXPECT_EQ(spec.votes.GetTotal(field), 60);

    ASSERT_TRUE(TakeNextCandidate(*field));  // switch from score 3 to -10 costs 25
    EXPECT_EQ(field->value, "b");
    EXPECT_EQ(field->location.selectedOption, 1);
    EXPECT_EQ(spec.votes.GetTotal(field), 35);

    ASSERT_TRUE(TakeNextCandidate(*field));  // same option: no cost
    EXPECT_EQ(field->value, "c");
    EXPECT_EQ(spec.votes.GetTotal(field), 35);

    // Option 2 still holds "z", but its score of -10000 keeps it from being taken, so the search
    // reports false and the field keeps the last value it took.
    EXPECT_FALSE(TakeNextCandidate(*field));
    EXPECT_EQ(field->value, "c");
}

// Option 0 holds no candidates, so the search moves straight to the others. The two at -5 tie and
// index 1 wins. Moving from score 0 to -5 leaves the total at 60, unlike the 25 charged above for
// moving from 3 to -10.
TEST_F(TakeNextCandidateTest, TiesGoToTheLowestIndexAndCostNothingFromLowScores) {
    Option(0).score = 0;
    Option(1).score = -5;
    Option(1).candidates = {MakeCandidate("b", 0)};
    Option(2).score = -5;
    Option(2).candidates = {MakeCandidate("c", 0)};
    ASSERT_TRUE(TakeNextCandidate(*field));
    EXPECT_EQ(field->value, "b");
    EXPECT_EQ(spec.votes.GetTotal(field), 60);
}

// A taken candidate stays in the list's storage until it is emptied: no
// reading of the list may see it, and a list emptied and filled again or a
// copy must not start past candidates it never took.
TEST_F(TakeNextCandidateTest, TakenCandidatesAreGoneFromEveryReadingOfTheList) {
    // Two takes from a three-candidate option leave only "c" visible, and size, front, indexing,
    // at and iteration must all agree on that one element.
    Option(0).score = 1;
    Option(0).candidates = {MakeCandidate("a", 0), MakeCandidate("b", 1), MakeCandidate("c", 2)};
    ASSERT_TRUE(TakeNextCandidate(*field));
    ASSERT_TRUE(TakeNextCandidate(*field));
    const CandidateList& rest = Option(0).candidates;
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest.front().value, "c");
    EXPECT_EQ(rest[0].value, "c");
    EXPECT_EQ(rest.at(0).value, "c");
    // at counts from the first untaken candidate, so index 1 is past the end even though the taken
    // ones are still stored.
    EXPECT_THROW(rest.at(1), std::out_of_range);
    EXPECT_EQ(std::distance(rest.begin(), rest.end()), 1);

    // Copy and assignment carry only the untaken rest; assigning over a two-element list must
    // shrink it to that one element.
    CandidateList copied(rest);
    CandidateList assigned = {MakeCandidate("x", 0), MakeCandidate("y", 1)};
    assigned = rest;
    for (const CandidateList* list : {&copied, &assigned}) {
        ASSERT_EQ(list->size(), 1u);
        EXPECT_EQ(list->front().value, "c");
        // front and begin must name the same element in the copies too, so neither skips the taken
        // candidates differently from the other.
        EXPECT_EQ(&list->front(), &*list->begin());
    }

    // After clear, a newly added candidate sits at index 0 and is the next one taken, rather than
    // counted as already taken.
    Option(0).candidates.clear();
    EXPECT_TRUE(Option(0).candidates.empty());
    Option(0).candidates.emplace_back(MakeCandidate("d", 3));
    ASSERT_EQ(Option(0).candidates.size(), 1u);
    EXPECT_EQ(Option(0).candidates[0].value, "d");
    ASSERT_TRUE(TakeNextCandidate(*field));
    EXPECT_EQ(field->value, "d");
    EXPECT_TRUE(Option(0).candidates.empty());
    EXPECT_FALSE(TakeNextCandidate(*field));

    // Moved, the rest goes along and the list moved from is empty.
    Option(0).candidates = {MakeCandidate("e", 4), MakeCandidate("f", 5)};
    // One of the two is taken before the move, so only "f" should travel to the final list.
    ASSERT_TRUE(TakeNextCandidate(*field));
    CandidateList moved(std::move(Option(0).candidates));
    CandidateList moveAssigned;
    moveAssigned = std::move(moved);
    ASSERT_EQ(moveAssigned.size(), 1u);
    EXPECT_EQ(moveAssigned.front().value, "f");
    for (const CandidateList* from : {&Option(0).candidates, &moved}) {
        EXPECT_TRUE(from->empty());
        EXPECT_EQ(from->size(), 0u);
    }
}

// A field without options has nothing to take. With selectedOption at 7, past the three options,
// the search falls back to the others and settles on option 2, the only one holding a candidate.
TEST_F(TakeNextCandidateTest, NoOptionsOrSelectedOutOfRange) {
    FieldNode* bare = AddField(*spec.root, "bare");
    EXPECT_FALSE(TakeNextCandidate(*bare));
    field->location.selectedOption = 7;
    Option(2).candidates = {MakeCandidate("c", 0)};
    ASSERT_TRUE(TakeNextCandidate(*field));
    EXPECT_EQ(field->location.selectedOption, 2);
}

TEST(ResetChildrenTest, ResetsEveryDescendantButNotTheField) {
    CCodeTemplate spec;
    FieldNode* field = AddField(*spec.root, "f", "FIELD");
    FieldNode* child = AddField(*field, "c", "text");
    FieldNode* keyed = AddField(*field, "k", "json text");
    FieldNode* grandchild = AddField(*child, "g", "t");
    // Either text alone is cleared too.
    FieldNode* rawOnly = AddField(*field, "r");
    rawOnly->rawValue = "raw";
    FieldNode* valueOnly = AddField(*field, "v");
    valueOnly->value = "value";
    // The keyed field's single option is a JSON key; the loop below resizes to 1, which keeps that
    // kind.
    keyed->location.options.resize(1);
    keyed->location.options[0].kind = OPT_JSON_KEY;
    // Every node, the field itself included, gets the same candidates, score, spans, flags, gap,
    // rule status and a total of 70, so the checks show exactly what the reset touches and what it
    // spares.
    for (FieldNode* node : {field, child, keyed, grandchild, rawOnly, valueOnly}) {
        node->location.options.resize(1);
        node->location.options[0].candidates = {MakeCandidate("x", 0)};
        node->location.options[0].score = -20;
        node->spanStart = node->valueStart = 1;
        node->spanEnd = node->valueEnd = 3;
        node->isLocated = node->noValue = true;
        node->isExpected = false;
        node->extraInfo[0] = "gap";
        node->validationRules.resize(1);
        node->validationRules[0].status = 2;
        spec.votes.SetTotal(node, 70);
    }
    // The snapshot is saved while every total is still 70.
    spec.votes.SaveSnapshot();

    ResetChildren(*field);

    // Each descendant must come back unlocated, expected, without candidates, gaps or rule status,
    // with score 0 and vote total 0.
    for (FieldNode* node : {child, keyed, grandchild, rawOnly, valueOnly}) {
        SCOPED_TRACE(node->fieldName);
        EXPECT_TRUE(node->location.options[0].candidates.empty());
        EXPECT_EQ(node->location.options[0].score, 0);
        EXPECT_EQ(node->spanStart, 0);
        EXPECT_EQ(node->spanEnd, 0);
        EXPECT_EQ(node->valueEnd, 0);
        EXPECT_FALSE(node->isLocated);
        EXPECT_FALSE(node->noValue);
        EXPECT_TRUE(node->isExpected);
        EXPECT_TRUE(node->extraInfo.empty());
        EXPECT_EQ(node->validationRules[0].status, 0);
        EXPECT_EQ(spec.votes.GetTotal(node), 0);
    }
    for (FieldNode* node : {child, grandchild, rawOnly, valueOnly}) {
        EXPECT_EQ(node->rawValue, "") << node->fieldName;
        EXPECT_EQ(node->value, "") << node->fieldName;
    }
    EXPECT_EQ(keyed->value, "json text");  // a JSON-keyed field keeps its text
    EXPECT_EQ(field->value, "FIELD");
    // The field passed in keeps its value and its total of 70.
    EXPECT_EQ(spec.votes.GetTotal(field), 70);
    spec.votes.RestoreSnapshot(0);  // reset children come back at 0
    EXPECT_EQ(spec.votes.GetTotal(child), 0);
    EXPECT_EQ(spec.votes.GetTotal(field), 70);
}

// A cleared field A and dependents whose premises name it.
struct ClearFieldTest : ::testing::Test {
    // A parent "xxAAyy" with child A covering "AA" at (2, 4), so clearing A changes the parent's
    // gaps; A starts with a total of 80.
    CCodeTemplate spec;
    FieldNode* parent = nullptr;
    FieldNode* a = nullptr;

    void SetUp() override {
        parent = AddField(*spec.root, "p", "xxAAyy");
        a = AddField(*parent, "A", "AA");
        a->spanStart = a->valueStart = 2;
        a->spanEnd = a->valueEnd = 4;
        spec.votes.SetTotal(a, 80);
    }

    // Adds a dependent under the root whose value is its name followed by "-value", gives it the
    // premise and expected flag, registers its premise as naming `on`, and sets its vote total.
    FieldNode* Dependent(const std::string& name, const std::string& premise, FieldNode& on, int total,
                         bool expected = true) {
        FieldNode* d = AddField(*spec.root, name, name + "-value");
        d->premise = premise;
        d->isExpected = expected;
        AddPremiseReference(*d, on);
        spec.votes.SetTotal(d, total);
        return d;
    }
};

TEST_F(ClearFieldTest, EmptiesTheFieldAndUpdatesTheParentsGaps) {
    // After the clear, A counts as located but without a value.
    ClearField(*a);
    EXPECT_EQ(a->rawValue, "");
    EXPECT_EQ(a->value, "");
    EXPECT_EQ(a->spanStart, 0);
    EXPECT_EQ(a->spanEnd, 0);
    EXPECT_EQ(a->valueStart, 0);
    EXPECT_EQ(a->valueEnd, 0);
    EXPECT_TRUE(a->isLocated);
    EXPECT_TRUE(a->noValue);
    EXPECT_EQ(spec.votes.GetTotal(a), 0);
    // One child at (0, 0): the parent's whole value is uncovered.
    EXPECT_EQ(parent->extraInfo, (std::map<int, std::string>{{0, "xxAAyy"}}));
}

// Restoring the earlier snapshot brings A's total back to 80, but not its value: noValue stays
// set.
TEST_F(ClearFieldTest, SnapshotTakenBeforeClearingGivesTheTotalBack) {
    const int snapshot = spec.votes.SaveSnapshot();
    ClearField(*a);
    spec.votes.RestoreSnapshot(snapshot);
    EXPECT_EQ(spec.votes.GetTotal(a), 80);
    EXPECT_TRUE(a->noValue);
}

TEST_F(ClearFieldTest, CascadeOverDependents) {
    struct Case {
        const char* premise;
        int total;
        bool expectedBefore;
        int totalAfter;
        bool expectedAfter;
        bool cleared;
    };
    // The fifth and sixth cases carry no note. At 20 and already expected, the dependent gains
    // nothing when its premise starts to hold; being below 40, it is cleared while staying
    // expected. At 15 and not expected, it gains 30 and becomes expected; the resulting 45 is not
    // below 40, so it keeps its value.
    const Case cases[] = {
        {"A=AA", 100, true, 70, false, false},          // fails now: -30, kept above 40
        {"A=AA", 60, true, 0, false, true},             // falls to 30: cleared, total 0
        {"A=AA", 60, false, 60, false, false},          // already not expected: no second deduction
        {"A=SFT_FIELD_NOT_FOUND", 5, false, 0, true, true},   // holds now: +30, still below 40
        {"A=SFT_FIELD_NOT_FOUND", 20, true, 0, true, true},
        {"A=SFT_FIELD_NOT_FOUND", 15, false, 45, true, false},
        {"", 10, true, 10, true, false},                // no premise: passed over
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.premise) + " total " + std::to_string(c.total));
        // A is refilled before each case so ClearField finds a value to clear again.
        a->rawValue = a->value = "AA";
        a->noValue = false;
        FieldNode* d = Dependent("d", c.premise, *a, c.total, c.expectedBefore);
        ClearField(*a);
        EXPECT_EQ(spec.votes.GetTotal(d), c.totalAfter);
        EXPECT_EQ(d->isExpected, c.expectedAfter);
        EXPECT_EQ(d->noValue, c.cleared);
        // The dependent is the root's last child; deleting it keeps later cases from seeing
        // earlier dependents.
        DeleteChild(*spec.root, spec.root->children.size() - 1);
    }
}

TEST_F(ClearFieldTest, CascadeGoesOnThroughClearedDependents) {
    // B falls from 50 to 20 and is cleared. C names only B, so it is reached through B's cascade
    // alone, where it falls from 60 to 30 and is cleared as well.
    FieldNode* b = Dependent("B", "A=AA", *a, 50);
    FieldNode* c = Dependent("C", "B=value", *b, 60);
    ClearField(*a);
    EXPECT_TRUE(b->noValue);
    EXPECT_TRUE(c->noValue);
    EXPECT_FALSE(c->isExpected);
}

TEST_F(ClearFieldTest, PremiseCycleEnds) {
    // A names B and B names A; each falls below 40 once the other is cleared.
    a->premise = "B=value";
    FieldNode* b = Dependent("B", "A=AA", *a, 50);
    AddPremiseReference(*a, *b);
    spec.votes.SetTotal(a, 50);
    // S names itself and A. The self-reference must not make the cascade visit S without end.
    FieldNode* self = Dependent("S", "S=value&&A=AA", *a, 50);
    AddPremiseReference(*self, *self);
    ClearField(*a);
    EXPECT_TRUE(a->noValue);
    EXPECT_TRUE(b->noValue);
    EXPECT_TRUE(self->noValue);
    // Re-evaluated once B was cleared (-30 from 0), but not cleared again.
    EXPECT_FALSE(a->isExpected);
    EXPECT_EQ(spec.votes.GetTotal(a), -30);
    EXPECT_FALSE(self->isExpected);
}

TEST_F(ClearFieldTest, LongCascadeBackIntoItselfEnds) {
    // F1 names A, F2 names F1, ... F12 names F11; A and F10 name F12 too.
    std::vector<FieldNode*> chain{a};
    for (int i = 1; i <= 12; ++i) {
        const std::string previous = chain.back()->fieldName;
        chain.push_back(Dependent("F" + std::to_string(i), previous + "=value", *chain.back(), 50));
    }
    FieldNode* last = chain.back();
    // chain[10] is F10. The premise gains "&&" only when it already holds text, which covers A's
    // empty one.
    for (FieldNode* node : {a, chain[10]}) {
        node->premise += node->premise.empty() ? "F12=value" : "&&F12=value";
        AddPremiseReference(*node, *last);
    }
    spec.votes.SetTotal(a, 50);
    ClearField(*a);
    for (FieldNode* node : chain) EXPECT_TRUE(node->noValue) << node->fieldName;
    // Re-evaluated once F12 was cleared, but not cleared again.
    EXPECT_EQ(spec.votes.GetTotal(a), -30);
    // F10 lost its expected flag when F9 was cleared, so F12's clearing takes nothing more from
    // it. A was cleared directly and was still expected, so F12's clearing takes its total from 0
    // to -30.
    EXPECT_EQ(spec.votes.GetTotal(chain[10]), 0);
}

TEST_F(ClearFieldTest, ClearSubtreeClearsEveryDescendant) {
    // inner sits two levels below parent, so the clear has to reach past direct children.
    FieldNode* inner = AddField(*a, "inner", "A");
    ClearSubtree(*parent);
    for (FieldNode* node : {parent, a, inner}) EXPECT_TRUE(node->noValue) << node->fieldName;
    // The root lies outside the subtree and keeps its value.
    EXPECT_FALSE(spec.root->noValue);
}

// Clearing fields in a row with the parents' gaps deferred leaves every
// field's gaps as recording them after each clear does, also where a parent
// is cleared itself before or after its children, or by their cascade.
TEST(DeferredGapUpdatesTest, GapsComeOutAsWhenRecordedAfterEveryClear) {
    struct Case {
        const char* name;
        std::vector<const char*> clears;
        // (field, premise naming another field): cleared by that field's cascade.
        std::vector<std::pair<const char*, const char*>> premises;
    };
    const Case cases[] = {
        {"siblings", {"A", "B"}, {}},
        {"parent after its child", {"A", "P"}, {}},
        {"parent before its child", {"P", "A"}, {}},
        {"parent by its child's cascade", {"A", "B"}, {{"P", "A=AA"}}},
        {"another parent's child by a cascade", {"A"}, {{"C", "A=AA"}}},
        {"a parent twice over", {"A", "P", "B", "Q"}, {{"C", "B=BB"}}},
    };
    // Builds the same tree each time: P "xxAAyyBBzz" over (0, 10) with A at 2 and B at 6, and Q
    // "qqCCqq" over (10, 16) with C at 2. Each child's value is its letter twice.
    auto run = [](const Case& c, bool deferred) {
        CCodeTemplate spec;
        FieldNode* p = AddField(*spec.root, "P", "xxAAyyBBzz");
        FieldNode* q = AddField(*spec.root, "Q", "qqCCqq");
        p->spanStart = 0;
        p->spanEnd = 10;
        q->spanStart = 10;
        q->spanEnd = 16;
        const std::pair<FieldNode*, std::pair<const char*, int>> children[] = {
            {p, {"A", 2}}, {p, {"B", 6}}, {q, {"C", 2}}};
        for (const auto& child : children) {
            FieldNode* node = AddField(*child.first, child.second.first, std::string(2, child.second.first[0]));
            node->spanStart = node->valueStart = child.second.second;
            node->spanEnd = node->valueEnd = child.second.second + 2;
        }
        // All five start at 80. A dependent given a premise is set to 50, so losing 30 leaves it
        // at 20, below 40, and the cascade clears it.
        for (FieldNode* node : {p, q, p->children[0].get(), p->children[1].get(), q->children[0].get()})
            spec.votes.SetTotal(node, 80);
        for (const auto& premise : c.premises) {
            FieldNode* dependent = FindField(premise.first, spec.root.get());
            dependent->premise = premise.second;
            // The first character of the premise names the referenced field, which is why every
            // name here is a single letter.
            AddPremiseReference(*dependent, *FindField(std::string(premise.second).substr(0, 1), spec.root.get()));
            spec.votes.SetTotal(dependent, 50);
        }
        DeferredGapUpdates deferral(spec);
        // In the reference run Finish comes before any clear, so each clear records gaps at once.
        // In the deferred run every gap update waits for the Finish after the clears.
        if (!deferred) deferral.Finish();
        for (const char* name : c.clears) ClearField(*FindField(name, spec.root.get()));
        deferral.Finish();
        std::vector<std::map<int, std::string>> gaps;
        // The gaps of the root, P and Q are compared; the children have no children of their own.
        for (FieldNode* node : {spec.root.get(), p, q}) gaps.push_back(node->extraInfo);
        return gaps;
    };
    for (const Case& c : cases) EXPECT_EQ(run(c, true), run(c, false)) << c.name;
}

struct UpdateExtraInfoTest : ::testing::Test {
    CCodeTemplate spec;
    FieldNode* field = nullptr;

    // Every case works on the eight-byte value "ABCDEFGH".
    void SetUp() override { field = AddField(*spec.root, "f", "ABCDEFGH"); }
};

TEST_F(UpdateExtraInfoTest, Gaps) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> spans;
        std::map<int, std::string> gaps;
    };
    // Gaps map a start offset in the value to the uncovered text there. With spans (2, 4) and (6,
    // 7), bytes 0 to 1, 4 to 5 and 7 stay uncovered, giving "AB", "EF" and "H".
    const Case cases[] = {
        {"two children", {{2, 4}, {6, 7}}, {{0, "AB"}, {4, "EF"}, {7, "H"}}},
        {"order of children does not matter", {{6, 7}, {2, 4}}, {{0, "AB"}, {4, "EF"}, {7, "H"}}},
        {"one child at (0, 0)", {{0, 0}}, {{0, "ABCDEFGH"}}},
        {"two children at (0, 0)", {{0, 0}, {0, 0}}, {}},
        {"one child never located", {{-1, -1}}, {}},
        {"unplaced children drop out", {{-1, -1}, {0, 0}, {3, 5}}, {{0, "ABC"}, {5, "FGH"}}},
        {"nested child does not split a gap", {{1, 9}, {3, 5}}, {{0, "A"}}},
        {"nested child after a gap", {{0, 2}, {4, 8}, {5, 6}}, {{2, "CD"}}},
        {"whole value covered", {{0, 4}, {4, 8}}, {}},
        {"start past the value's end", {{0, 2}, {3, 5}, {20, 30}}, {{2, "C"}}},
        {"children past the end still bound the last gap", {{0, 2}, {10, 4}, {11, 5}}, {{5, "FGH"}}},
        {"first start past the end is cut", {{12, 14}}, {{0, "ABCDEFGH"}}},
    };
    for (const Case& c : cases) {
        // Children are removed before each case so spans do not pile up across cases.
        field->children.clear();
        for (const auto& span : c.spans) AddPlacedField(*field, "c", span.first, span.second);
        // A stale entry at -1 checks that the result replaces the map instead of being added to
        // it.
        field->extraInfo = {{-1, "stale"}};
        UpdateExtraInfo(*field);
        EXPECT_EQ(field->extraInfo, c.gaps) << c.name;
    }
}

TEST_F(UpdateExtraInfoTest, ChildrenInAnyOrderFewOrMany) {
    // Children at (3k, 3k + 2) leave one byte at 3k + 2; nested children
    // (3k, 3k + 1), equal spans and unplaced ones change nothing.
    for (const int count : {5, 40, 200}) {
        field->value.clear();
        for (int k = 0; k < 3 * count; ++k) field->value += static_cast<char>('a' + k % 26);
        std::vector<std::pair<int, int>> spans;
        std::map<int, std::string> gaps;
        for (int k = 0; k < count; ++k) {
            spans.emplace_back(3 * k, 3 * k + 2);
            if (k % 4 == 0) spans.emplace_back(3 * k, 3 * k + 1);
            if (k % 5 == 0) spans.emplace_back(3 * k, 3 * k + 2);
            // Every sixth k adds an unplaced child, at (-1, -1) when k is a multiple of 12 and at
            // (0, 0) otherwise; among placed siblings neither one may change the gaps.
            if (k % 6 == 0) spans.emplace_back(k % 12 == 0 ? -1 : 0, k % 12 == 0 ? -1 : 0);
            gaps.emplace(3 * k + 2, field->value.substr(static_cast<size_t>(3 * k + 2), 1));
        }
        // Seeding with the count makes each shuffle the same from run to run.
        std::shuffle(spans.begin(), spans.end(), std::mt19937(static_cast<unsigned>(count)));
        field->children.clear();
        for (const auto& span : spans) AddPlacedField(*field, "c", span.first, span.second);
        UpdateExtraInfo(*field);
        EXPECT_EQ(field->extraInfo, gaps) << count << " children";
    }
}

TEST_F(UpdateExtraInfoTest, NothingForJsonKeyedEmptyOrChildlessFields) {
    UpdateExtraInfo(*field);
    EXPECT_TRUE(field->extraInfo.empty());
    // With one child at (2, 4), gaps would be "AB" at 0 and "EFGH" at 4.
    AddPlacedField(*field, "c", 2, 4);
    field->location.options.resize(2);
    // Selecting a JSON-key option must hold back the gaps even though a child is placed.
    field->location.options[1].kind = OPT_JSON_KEY;
    field->location.selectedOption = 1;
    UpdateExtraInfo(*field);
    EXPECT_TRUE(field->extraInfo.empty());
    // Selecting option 0, which keeps its default kind, brings both gaps back.
    field->location.selectedOption = 0;
    UpdateExtraInfo(*field);
    EXPECT_EQ(field->extraInfo.size(), 2u);
    field->value.clear();
    UpdateExtraInfo(*field);
    EXPECT_TRUE(field->extraInfo.empty());
}

// Starting from the one true case, located at (0, 0) with an empty value and a plain option, each
// check changes one thing and expects false. An XML-key option still counts; the false after it
// comes from the value.
TEST(FoundNothingTest, LocatedToNothingWithANonJsonOption) {
    FieldNode node(nullptr);
    node.spanStart = node.spanEnd = 0;
    EXPECT_FALSE(FoundNothing(node));  // no options
    node.location.options.resize(1);
    EXPECT_TRUE(FoundNothing(node));
    node.location.options[0].kind = OPT_JSON_KEY;
    EXPECT_FALSE(FoundNothing(node));
    node.location.options[0].kind = OPT_XML_KEY;
    node.value = "v";
    EXPECT_FALSE(FoundNothing(node));
    node.value.clear();
    node.spanEnd = 1;
    EXPECT_FALSE(FoundNothing(node));
    node.spanStart = node.spanEnd = -1;  // never located
    EXPECT_FALSE(FoundNothing(node));
}

// Adds a child named "r" carrying one validation rule per given status, in order, and the given
// noValue flag.
FieldNode* AddRated(FieldNode& parent, std::vector<int> statuses, bool noValue = false) {
    FieldNode* node = AddField(parent, "r");
    for (int status : statuses) {
        node->validationRules.emplace_back();
        node->validationRules.back().status = status;
    }
    node->noValue = noValue;
    return node;
}

TEST(CountsTest, RuleResults) {
    FieldNode root(nullptr);
    // A tree with no rated fields reports -1 for both counts, not 0.
    EXPECT_EQ(CountRuleResults(root), std::make_pair(-1, -1));
    AddRated(root, {1});
    AddRated(root, {2, 1});
    EXPECT_EQ(CountRuleResults(root), std::make_pair(1, 2));
    FieldNode* inner = AddRated(root, {0});
    AddRated(*inner, {1});
    AddRated(*inner, {2});
    AddRated(*inner, {0});
    EXPECT_EQ(CountRuleResults(root), std::make_pair(2, 4));
    FieldNode* skipped = AddRated(root, {2}, true);  // no value: it and its subtree are passed over
    AddRated(*skipped, {1});
    // The skipped field's own 2 and its child's 1 change neither count.
    EXPECT_EQ(CountRuleResults(root), std::make_pair(2, 4));
}

TEST(CountsTest, ExpectedDescendantsAndValuedLeaves) {
    FieldNode root(nullptr);
    EXPECT_EQ(CountExpectedDescendants(root), 0);
    // A root without children counts itself as a valued leaf.
    EXPECT_EQ(CountValuedLeaves(root), 1);
    FieldNode* valued = AddField(root, "valued", "v");
    FieldNode* optionalGone = AddField(root, "optional");
    optionalGone->noValue = true;
    optionalGone->isOptional = true;
    FieldNode* expectedGone = AddField(root, "expected");
    expectedGone->noValue = true;
    FieldNode* notExpected = AddField(root, "notExpected");
    notExpected->noValue = true;
    notExpected->isExpected = false;
    AddField(*valued, "leaf1", "a");
    FieldNode* leaf2 = AddField(*valued, "leaf2");
    leaf2->noValue = true;
    leaf2->isOptional = true;
    // valued, expected, leaf1 count; optional, notExpected, leaf2 do not.
    EXPECT_EQ(CountExpectedDescendants(root), 3);
    // Leaves with a value, below fields with a value.
    EXPECT_EQ(CountValuedLeaves(root), 1);
    // Once the root itself has no value, nothing below it is counted.
    root.noValue = true;
    EXPECT_EQ(CountValuedLeaves(root), 0);
}

TEST(CopyFieldTreeTest, DeepCopyWithoutPremiseReferencesOrVoteEntries) {
    CCodeTemplate spec;
    FieldNode* top = AddField(*spec.root, "top", "TOP");
    FieldNode* source = AddField(*top, "source", "|");
    FieldNode* user = AddField(*top, "user", "a|b");
    AddField(*user, "leaf", "a");
    // user's separator source is its sibling inside the copied subtree, while top's source, the
    // root, lies outside it.
    SetSourceField(*user, source);
    user->childSeparator.includedInField = true;
    user->childSeparator.regEx = "[|]";
    SetSourceField(*top, spec.root.get());  // outside the copied subtree
    AddPremiseReference(*user, *source);
    top->extraInfo[3] = "gap";
    top->location.options.resize(1);
    top->location.options[0].candidates = {MakeCandidate("c", 0)};
    ProcessingStep trim;
    trim.type = PST_TRIM;
    trim.args = {"1"};
    top->location.postProcess = {trim};

    std::unique_ptr<FieldNode> copy = CopyFieldTree(*top);
    // The steps are shared until one side adds to them.
    ASSERT_EQ(copy->location.postProcess.size(), 1u);
    EXPECT_EQ(copy->location.postProcess[0].type, PST_TRIM);
    copy->location.postProcess.push_back(ProcessingStep());
    EXPECT_EQ(copy->location.postProcess.size(), 2u);
    EXPECT_EQ(top->location.postProcess.size(), 1u);
    // The copy's top node keeps pointing at the original's parent and template.
    EXPECT_EQ(copy->parent, spec.root.get());
    EXPECT_EQ(copy->fieldName, "top");
    EXPECT_EQ(copy->extraInfo, top->extraInfo);
    EXPECT_EQ(copy->location.options[0].candidates.size(), 1u);
    EXPECT_EQ(copy->owner, &spec);
    ASSERT_EQ(copy->children.size(), 2u);
    FieldNode* userCopy = copy->children[1].get();
    EXPECT_EQ(userCopy->parent, copy.get());
    EXPECT_EQ(userCopy->children[0]->parent, userCopy);
    EXPECT_EQ(userCopy->children[0]->value, "a");
    // A source field inside the subtree is remapped to its copy; the one outside it becomes null.
    EXPECT_EQ(userCopy->childSeparator.sourceField, copy->children[0].get());
    EXPECT_TRUE(userCopy->childSeparator.includedInField);
    EXPECT_EQ(userCopy->childSeparator.regEx, "[|]");
    EXPECT_EQ(copy->childSeparator.sourceField, nullptr);
    EXPECT_TRUE(userCopy->premiseRefs.empty());
    EXPECT_TRUE(copy->children[0]->dependents.empty());
    EXPECT_FALSE(copy->hasVoteEntry);
    EXPECT_FALSE(spec.votes.HasEntry(copy.get()));

    // The copy outlives the original subtree and the template's entries.
    DeleteChild(*spec.root, 0);
    EXPECT_EQ(copy->children[1]->children[0]->value, "a");
    EXPECT_EQ(userCopy->childSeparator.sourceField->value, "|");
}

TEST(RemoveGroupingChildrenTest, OnlyGroupingFieldsLoseTheirChildren) {
    CCodeTemplate spec;
    FieldNode* plain = AddField(*spec.root, "plain");
    FieldNode* grouping = AddField(*plain, "grouping", "ab");
    grouping->isGrouping = true;
    grouping->extraInfo[0] = "x";
    FieldNode* inner = AddField(*grouping, "inner", "a");
    AddField(*inner, "deep", "a");
    FieldNode* sibling = AddField(*plain, "sibling", "s");
    AddField(*sibling, "kept", "s");
    // sibling's premise names inner, a field that is about to be removed.
    AddPremiseReference(*sibling, *inner);
    const size_t entries = spec.votes.EntryCount();

    RemoveGroupingChildren(spec, *spec.root);

    EXPECT_TRUE(grouping->children.empty());
    EXPECT_TRUE(grouping->extraInfo.empty());
    EXPECT_EQ(grouping->value, "ab");
    EXPECT_EQ(sibling->children.size(), 1u);
    EXPECT_TRUE(sibling->premiseRefs.empty());
    // The two entries removed are those of inner and deep; the grouping field keeps its own.
    EXPECT_EQ(spec.votes.EntryCount(), entries - 2);
}

TEST(LeaveTemplateTest, TreeOutlivesItsTemplate) {
    auto spec = std::make_unique<CCodeTemplate>();
    FieldNode* a = AddField(*spec->root, "a", "1");
    FieldNode* b = AddField(*a, "b", "2");
    spec->votes.SaveSnapshot();
    // Every node in the tree is detached from the template: no owner and no vote entry.
    LeaveTemplate(*spec->root);
    for (const FieldNode* node : {spec->root.get(), a, b}) {
        EXPECT_EQ(node->owner, nullptr);
        EXPECT_FALSE(node->hasVoteEntry);
    }
    // The root is moved out before the template is destroyed, so the tree lives on by itself.
    std::unique_ptr<FieldNode> tree = std::move(spec->root);
    spec.reset();
    // Lookup by dotted path still works on the detached tree.
    EXPECT_EQ(FindField("a.b", tree.get())->value, "2");
    tree.reset();  // the nodes no longer reach into the gone template
}

// A tree left inside its template is destroyed along with it.
TEST(FieldTemplateTest, TemplateDestroysATreeNeverHandedOver) {
    auto spec = std::make_unique<CCodeTemplate>();
    AddField(*AddField(*spec->root, "a"), "b");
    spec.reset();  // nodes still hold vote entries: erased while the table exists
}

}  // namespace
}  // namespace sft
}  // namespace korvanto
