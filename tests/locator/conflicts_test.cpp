#include "parser/engine/conflicts.h"

#include "parser/engine/field_tree.h"
#include "parser/engine/processing_steps.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace korvanto {
namespace sft {
namespace {

using Span = std::pair<int, int>;

Span SpanOf(const FieldNode& field) { return {field.spanStart, field.spanEnd}; }

// A root, a field "group" below it holding "0123456789ABCDEF", and the
// siblings under test, each located by one option.
class ConflictsTest : public ::testing::Test {
protected:
    void SetUp() override {
        spec.root->rawValue = "0123456789ABCDEF";
        spec.root->value = spec.root->rawValue;
        group = Place(*spec.root, "group", 0, 16, 90);
    }

    FieldNode* Place(FieldNode& parent, const std::string& name, int start, int end, int total) {
        FieldNode* field = AppendChild(parent);
        field->fieldName = name;
        field->location.options.emplace_back();
        Candidate here(parent.rawValue.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)), "",
                       start, end, start, end, 0);
        here.value = here.rawValue;
        ApplyCandidate(*field, here);
        field->isLocated = true;
        spec.votes.SetTotal(field, total);
        return field;
    }

    // A rule whose status is already settled.
    static void Rated(FieldNode& field, int status) {
        ValidationRule rule;
        rule.type = "RegEx";
        rule.requiredFields = "[0-9A-F]*";
        rule.status = status;
        field.validationRules.push_back(rule);
        field.hasValidation = true;
    }

    static void AddCandidate(FieldNode& field, int start, int end, bool reliable) {
        Candidate next("next", "next", start, end, start, end, 0);
        next.isReliable = reliable;
        field.location.options[0].candidates.push_back(next);
    }

    static void BySeparators(FieldNode& field) { field.location.options[0].endSeparator.isSet = true; }

    bool Cleared(const FieldNode& field) { return field.noValue && SpanOf(field) == Span(0, 0); }

    CCodeTemplate spec;
    FieldNode* group = nullptr;
};

TEST_F(ConflictsTest, SameSpanGoesToTheHigherTotal) {
    struct Case {
        const char* name;
        int totalA;
        int totalB;
        bool aKept;
        bool bKept;
    };
    const Case cases[] = {
        {"equal totals", 70, 70, true, true},
        {"b higher", 60, 70, false, true},
        {"a higher", 70, 60, true, false},
    };
    for (const Case& c : cases) {
        group->children.clear();
        FieldNode* a = Place(*group, "a", 2, 6, c.totalA);
        FieldNode* b = Place(*group, "b", 2, 6, c.totalB);
        EXPECT_EQ(ResolveConflicts(spec, *spec.root), 0);
        EXPECT_EQ(!Cleared(*a), c.aKept) << c.name;
        EXPECT_EQ(!Cleared(*b), c.bKept) << c.name;
    }
}

TEST_F(ConflictsTest, SameSpanGoesToTheBetterPassRatioBeforeTheTotal) {
    FieldNode* a = Place(*group, "a", 2, 6, 90);
    Rated(*Place(*a, "inner", 0, 2, 60), kStatusFailed);
    FieldNode* b = Place(*group, "b", 2, 6, 50);
    ResolveConflicts(spec, *spec.root);
    EXPECT_TRUE(Cleared(*a));
    EXPECT_TRUE(Cleared(*a->children[0]));
    EXPECT_FALSE(Cleared(*b));
}

TEST_F(ConflictsTest, NestedFieldLosesOnlyBelowTheTopLevel) {
    // Directly below the root, nesting is allowed whatever the totals.
    FieldNode* outer = Place(*spec.root, "outer", 0, 10, 90);
    FieldNode* top = Place(*spec.root, "top", 2, 4, 50);
    // One level deeper the enclosing field's higher total wins.
    FieldNode* a = Place(*group, "a", 0, 10, 90);
    FieldNode* b = Place(*group, "b", 2, 4, 50);
    FieldNode* keeper = Place(*group, "keeper", 11, 15, 50);
    FieldNode* equal = Place(*group, "equal", 12, 13, 50);
    ResolveConflicts(spec, *spec.root);
    EXPECT_FALSE(Cleared(*outer));
    EXPECT_FALSE(Cleared(*top));
    EXPECT_FALSE(Cleared(*a));
    EXPECT_TRUE(Cleared(*b));
    // An equal total keeps the nested field.
    EXPECT_FALSE(Cleared(*keeper));
    EXPECT_FALSE(Cleared(*equal));
}

// Siblings meet in the order of their spans, the longer of two that start
// together first, whatever order they were declared in: the enclosing one,
// with the higher total, clears the other.
TEST_F(ConflictsTest, ChildrenMeetInSpanOrderWhateverTheirDeclaredOrder) {
    struct Case {
        const char* name;
        Span inner;
        Span outer;
        bool innerFirst;  // declared before the outer one
    };
    const Case cases[] = {
        {"inner declared first", {2, 4}, {0, 10}, true},
        {"shorter declared first at the same start", {2, 4}, {2, 8}, true},
        {"outer declared first", {2, 4}, {0, 10}, false},
    };
    for (const Case& c : cases) {
        group->children.clear();
        FieldNode* inner = nullptr;
        FieldNode* outer = nullptr;
        if (c.innerFirst) inner = Place(*group, "inner", c.inner.first, c.inner.second, 50);
        outer = Place(*group, "outer", c.outer.first, c.outer.second, 90);
        if (!c.innerFirst) inner = Place(*group, "inner", c.inner.first, c.inner.second, 50);
        ResolveConflicts(spec, *spec.root);
        EXPECT_TRUE(Cleared(*inner)) << c.name;
        EXPECT_FALSE(Cleared(*outer)) << c.name;
    }
}

TEST_F(ConflictsTest, LoserIsClearedWithItsSubtreeAndTheSurvivorMeetsTheNext) {
    FieldNode* a = Place(*group, "a", 0, 10, 90);
    FieldNode* b = Place(*group, "b", 2, 5, 50);
    FieldNode* below = Place(*b, "below", 0, 1, 70);
    FieldNode* c = Place(*group, "c", 3, 6, 50);
    ResolveConflicts(spec, *spec.root);
    EXPECT_FALSE(Cleared(*a));
    EXPECT_TRUE(Cleared(*b));
    EXPECT_TRUE(Cleared(*below));
    EXPECT_TRUE(Cleared(*c));
}

// However many children claim bytes of a field (a licence's many as well as
// a passport's few), each nested loser leaves the list and the outer field
// meets the next one; declared before the outer field, they are put in span
// order first.
TEST_F(ConflictsTest, EveryNestedChildLosesHoweverManyThereAre) {
    for (const int count : {2, 30}) {
        group->children.clear();
        std::vector<FieldNode*> nested;
        for (int i = 0; i < count; ++i) {
            nested.push_back(Place(*group, "nested" + std::to_string(i), 1 + i % 6, 2 + i % 6, 50));
        }
        FieldNode* outer = Place(*group, "outer", 0, 8, 90);
        FieldNode* tail = Place(*group, "tail", 8, 16, 50);
        ResolveConflicts(spec, *spec.root);
        for (const FieldNode* field : nested) EXPECT_TRUE(Cleared(*field)) << count << " " << field->fieldName;
        EXPECT_FALSE(Cleared(*outer)) << count;
        EXPECT_FALSE(Cleared(*tail)) << count;
    }
}

TEST_F(ConflictsTest, ReliableNextCandidateInAGapRestartsThePass) {
    FieldNode* a = Place(*group, "a", 0, 6, 90);
    FieldNode* b = Place(*group, "b", 2, 4, 50);
    AddCandidate(*b, 7, 9, true);
    UpdateExtraInfo(*group);
    ResolveConflicts(spec, *spec.root);
    EXPECT_FALSE(Cleared(*a));
    EXPECT_EQ(SpanOf(*b), Span(7, 9));
    EXPECT_EQ(b->rawValue, "next");
    // The gaps are measured again after the walk.
    EXPECT_EQ(group->extraInfo, (std::map<int, std::string>{{6, "6"}, {9, "9ABCDEF"}}));
}

TEST_F(ConflictsTest, NextCandidateOutsideAGapOrUnreliableDoesNotSave) {
    struct Case {
        const char* name;
        int start;
        int end;
        bool reliable;
    };
    const Case cases[] = {
        {"overlapping a", 5, 8, true},
        {"unreliable", 7, 9, false},
    };
    for (const Case& c : cases) {
        group->children.clear();
        Place(*group, "a", 0, 6, 90);
        FieldNode* b = Place(*group, "b", 2, 4, 50);
        AddCandidate(*b, c.start, c.end, c.reliable);
        UpdateExtraInfo(*group);
        ResolveConflicts(spec, *spec.root);
        EXPECT_TRUE(Cleared(*b)) << c.name;
        EXPECT_TRUE(b->location.options[0].candidates.empty()) << c.name;
    }
}

TEST_F(ConflictsTest, FailingFieldIsTrimmedToWhereThePassingOneBegins) {
    FieldNode* a = Place(*group, "a", 0, 10, 90);
    ValidationRule letters;
    letters.type = "RegEx";
    letters.requiredFields = "[0-5]+";
    letters.status = kStatusFailed;
    a->validationRules.push_back(letters);
    a->hasValidation = true;
    ProcessingStep dropFirst;
    dropFirst.type = PST_SUBSTRING;
    dropFirst.args = {"1"};
    PrepareStep(dropFirst);
    a->location.postProcess.push_back(dropFirst);
    FieldNode* b = Place(*group, "b", 6, 10, 50);
    Rated(*b, kStatusSucceeded);

    ResolveConflicts(spec, *spec.root);
    EXPECT_EQ(SpanOf(*a), Span(0, 6));
    EXPECT_EQ(a->valueStart, 0);
    EXPECT_EQ(a->rawValue, "012345");
    EXPECT_EQ(a->value, "12345");
    EXPECT_EQ(a->validationRules[0].status, kStatusSucceeded);
    EXPECT_EQ(SpanOf(*b), Span(6, 10));
    EXPECT_EQ(b->rawValue, "6789");
}

TEST_F(ConflictsTest, SharedTailIsSettledByTheRulesInOrder) {
    struct Case {
        const char* name;
        int totalA;
        int totalB;
        bool separators;
        bool aKept;
        bool bKept;
    };
    const Case cases[] = {
        // Both found between separators only: the later start loses.
        {"separators", 50, 90, true, true, false},
        {"lower total", 50, 90, false, false, true},
        {"tie", 70, 70, false, false, true},
    };
    for (const Case& c : cases) {
        group->children.clear();
        FieldNode* a = Place(*group, "a", 0, 10, c.totalA);
        FieldNode* b = Place(*group, "b", 6, 10, c.totalB);
        if (c.separators) {
            BySeparators(*a);
            BySeparators(*b);
        }
        ResolveConflicts(spec, *spec.root);
        EXPECT_EQ(!Cleared(*a), c.aKept) << c.name;
        EXPECT_EQ(!Cleared(*b), c.bKept) << c.name;
    }
}

TEST_F(ConflictsTest, SharedTailStartingInsideTheLeadingSeparator) {
    // a's value starts after b's span does.
    auto build = [&](FieldNode*& a, FieldNode*& b) {
        group->children.clear();
        a = Place(*group, "a", 0, 10, 90);
        a->valueStart = 4;
        b = Place(*group, "b", 2, 10, 90);
    };
    FieldNode* a = nullptr;
    FieldNode* b = nullptr;

    build(a, b);
    Rated(*a, kStatusFailed);
    Rated(*b, kStatusSucceeded);
    ResolveConflicts(spec, *spec.root);
    EXPECT_TRUE(Cleared(*a));
    EXPECT_FALSE(Cleared(*b));

    // b's next candidate from a well-scored option restarts the pass.
    build(a, b);
    AddCandidate(*b, 11, 13, false);
    ResolveConflicts(spec, *spec.root);
    EXPECT_FALSE(Cleared(*a));
    EXPECT_EQ(SpanOf(*b), Span(11, 13));

    // From a badly-scored option it loses: its next candidate, if any, or cleared.
    build(a, b);
    AddCandidate(*b, 11, 13, false);
    b->location.options[0].score = -10;
    ResolveConflicts(spec, *spec.root);
    EXPECT_FALSE(Cleared(*a));
    EXPECT_TRUE(Cleared(*b));
}

// A loser cleared earlier in the walk uncovers part of the parent: a later
// loser's next candidate there fills a gap and restarts the pass, and the
// parent's stretches come out from the final children, found-nothing ones
// cleared after them.
TEST_F(ConflictsTest, StretchesUncoveredByAnEarlierLoserCount) {
    FieldNode* a = Place(*group, "a", 0, 10, 50);
    FieldNode* b = Place(*group, "b", 6, 10, 90);
    FieldNode* c = Place(*group, "c", 7, 9, 50);
    AddCandidate(*c, 1, 3, true);
    FieldNode* nothing = AppendChild(*group);
    nothing->location.options.emplace_back();
    nothing->spanStart = nothing->spanEnd = 0;
    UpdateExtraInfo(*group);
    ResolveConflicts(spec, *spec.root);
    EXPECT_TRUE(Cleared(*a));
    EXPECT_FALSE(Cleared(*b));
    EXPECT_EQ(SpanOf(*c), Span(1, 3));
    EXPECT_TRUE(nothing->noValue);
    EXPECT_EQ(group->extraInfo, (std::map<int, std::string>{{0, "0"}, {3, "345"}, {10, "ABCDEF"}}));
}

TEST_F(ConflictsTest, PartialOverlapIsLeftAlone) {
    FieldNode* a = Place(*group, "a", 0, 8, 90);
    FieldNode* b = Place(*group, "b", 5, 12, 50);
    ResolveConflicts(spec, *spec.root);
    EXPECT_EQ(SpanOf(*a), Span(0, 8));
    EXPECT_EQ(SpanOf(*b), Span(5, 12));
}

TEST_F(ConflictsTest, FieldThatFoundNothingIsClearedAndNotDescended) {
    FieldNode* a = Place(*group, "a", 0, 6, 90);
    FieldNode* b = Place(*group, "b", 0, 6, 50);
    group->rawValue.clear();
    group->value.clear();
    group->spanStart = group->spanEnd = 0;
    ResolveConflicts(spec, *group);
    EXPECT_TRUE(group->noValue);
    EXPECT_FALSE(Cleared(*a));
    EXPECT_FALSE(Cleared(*b));
}

TEST_F(ConflictsTest, XmlLocatedChildrenAreLeftAndNotDescended) {
    FieldNode* a = Place(*group, "a", 0, 6, 90);
    FieldNode* b = Place(*group, "b", 0, 6, 50);
    a->location.options[0].kind = OPT_XML_KEY;
    b->location.options[0].kind = OPT_XML_KEY;
    Place(*b, "x", 0, 3, 90);
    FieldNode* y = Place(*b, "y", 0, 3, 50);
    ResolveConflicts(spec, *spec.root);
    EXPECT_FALSE(Cleared(*b));
    EXPECT_FALSE(Cleared(*y));
}

TEST_F(ConflictsTest, RestartsEndWhenCandidatesRunOut) {
    // Every next candidate lands back on a's tail and is taken from a
    // well-scored option, so each one restarts the pass until none is left.
    FieldNode* a = Place(*group, "a", 0, 10, 90);
    a->valueStart = 4;
    FieldNode* b = Place(*group, "b", 2, 10, 90);
    for (int i = 0; i < 50; ++i) AddCandidate(*b, 2, 10, true);
    ResolveConflicts(spec, *spec.root);
    EXPECT_TRUE(b->location.options[0].candidates.empty());
    EXPECT_TRUE(Cleared(*b));
    EXPECT_FALSE(Cleared(*a));
}

}  // namespace
}  // namespace sft
}  // namespace korvanto
