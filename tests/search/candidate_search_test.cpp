#include "parser/engine/candidate_search.h"

#include "search_fixture.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>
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

const char kMissingPremise[] = "missing=1";  // names no field, so it never holds

TEST(GapTest, UncoveredPercentAndLiesInGap) {
    FieldNode field(nullptr);
    EXPECT_EQ(UncoveredPercent(field), 0);
    field.rawValue = std::string(40, 'x');
    EXPECT_EQ(UncoveredPercent(field), 0);
    EXPECT_FALSE(LiesInGap(field, 0, 0));
    field.extraInfo = {{0, "abc"}, {20, "abcdefg"}};
    EXPECT_EQ(UncoveredPercent(field), 25);

    field.extraInfo = {{10, "abcde"}};
    const struct {
        int start;
        int end;
        bool inside;
    } cases[] = {{10, 15, true}, {11, 14, true}, {9, 12, false}, {12, 16, false}, {10, 10, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(LiesInGap(field, c.start, c.end), c.inside) << c.start << ".." << c.end;
    }
    // A gap at the end of the int range must not overflow.
    field.extraInfo = {{2147483646, "abcde"}};
    EXPECT_TRUE(LiesInGap(field, 2147483647, 2147483647));
}

class CandidateSearchTest : public SearchTest {};

TEST_F(CandidateSearchTest, PropagateWeightGrowsAlongPremiseChainsAndStopsAtVisited) {
    const std::vector<FieldNode*> circle = PremiseCircle();
    FieldNode& a = *circle[0];
    FieldNode& b = *circle[1];
    FieldNode& c = *circle[2];

    std::vector<FieldNode*> visited;
    EXPECT_EQ(PropagateWeight(spec, a, 2, visited), 0);

    EXPECT_EQ(a.weight, 3);
    EXPECT_EQ(b.weight, 5);
    EXPECT_EQ(c.weight, 7);

    // Weights saturate instead of overflowing.
    std::vector<FieldNode*> again;
    a.weight = 2147483600;
    PropagateWeight(spec, a, 2147483647, again);
    EXPECT_EQ(a.weight, 2147483647);
}

TEST_F(CandidateSearchTest, ClearWeakFieldsClearsBelowFortyButNeverTheRoot) {
    FieldNode& weak = Field(Root(), "weak");
    FieldNode& strongUnderWeak = Field(weak, "strongUnderWeak");
    FieldNode& strong = Field(Root(), "strong");
    FieldNode& weakUnderStrong = Field(strong, "weakUnderStrong");
    const std::map<FieldNode*, int> totals = {
        {&weak, 39}, {&strongUnderWeak, 50}, {&strong, 40}, {&weakUnderStrong, 10}};
    for (const auto& entry : totals) {
        entry.first->value = "v";
        spec.votes.SetTotal(entry.first, entry.second);
    }
    Root().value = "root";

    EXPECT_EQ(ClearWeakFields(spec, Root()), 0);

    EXPECT_EQ(Root().value, "root");
    EXPECT_TRUE(weak.noValue);
    EXPECT_FALSE(strongUnderWeak.noValue);
    EXPECT_FALSE(strong.noValue);
    EXPECT_TRUE(weakUnderStrong.noValue);
}

TEST_F(CandidateSearchTest, LeafSearchChangesNothing) {
    FieldNode& leaf = Field(Root(), "leaf", {Cut(0, 1)});
    leaf.location.options[0].candidates.emplace_back("x", "x", 0, 1, 0, 1, 0);
    leaf.value = "v";
    spec.votes.SetTotal(&leaf, 7);
    const int snapshots = spec.votes.snapshotCount;

    EXPECT_EQ(SearchCandidates(spec, leaf), 0);

    EXPECT_EQ(spec.votes.snapshotCount, snapshots);
    EXPECT_EQ(leaf.value, "v");
    EXPECT_EQ(Total(leaf), 7);
}

// A field whose one child cuts the first two bytes of it and must find
// digits there. With the child's rule passed the field gains 40 over its
// starting total (5 for the child's winning option, 30 for one good child
// of one, 5 for the passed rule); with it failed, 30.
class TrialTest : public CandidateSearchTest {
protected:
    void ClearTree() {
        while (!Root().children.empty()) DeleteChild(Root(), 0);
    }

    FieldNode& MakeField(const std::string& text, std::vector<std::vector<std::string>> optionTexts) {
        Root().rawValue = Root().value = "root text";
        FieldNode& field = Field(Root(), "F");
        field.rawValue = field.value = text;
        for (const auto& texts : optionTexts) {
            LocationOption option;
            for (const std::string& t : texts) {
                option.candidates.emplace_back(t, t, 0, static_cast<int>(t.size()), 0, static_cast<int>(t.size()), 0);
            }
            field.location.options.push_back(option);
        }
        FieldNode& child = Field(field, "C", {CutOfParent("F", 0, 2)});
        AddRegExRule(child, "[0-9]+");
        return field;
    }
};

TEST_F(TrialTest, TrialsBeatTheBestByTheMargin) {
    struct Case {
        const char* name;
        bool reliable;         // the field's current text is reliable
        int startTotal;        // the field's total before the search
        std::vector<std::vector<std::string>> options;
        bool unreliableTrial;  // the first trial candidate is not reliable
        const char* text;      // the field's text afterwards
        int total;             // and its total
    };
    // The current text "xx" fails the child's rule: best total S + 30.
    const std::vector<Case> cases = {
        {"margin 1.0: any higher total", false, 20, {{"12"}}, false, "12", 60},
        {"margin 1.3 from the selected option: 43 > 42.9", true, 3, {{"12"}}, false, "12", 43},
        {"margin 1.3 from the selected option: 44 < 44.2", true, 4, {{"12"}}, false, "xx", 34},
        {"margin 1.6 from another option: 20 > 16", true, -20, {{}, {"12"}}, false, "12", 20},
        {"margin 1.6 from another option: 30 < 32", true, -10, {{}, {"12"}}, false, "xx", 20},
        {"reliable best keeps when the trial leaves more uncovered", true, 0, {{"123"}}, false, "xx", 30},
        {"unreliable best gives way despite more uncovered", false, 0, {{"123"}}, false, "123", 40},
        {"unreliable trial pays 25", false, 20, {{"12"}}, true, "xx", 50},
        {"one option without candidates: no trial", true, 0, {{}}, false, "xx", 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearTree();
        FieldNode& field = MakeField("xx", c.options);
        field.location.isReliable = c.reliable;
        if (c.unreliableTrial) {
            for (auto& option : field.location.options) {
                for (auto& candidate : option.candidates) candidate.isReliable = false;
            }
        }
        spec.votes.SetTotal(&field, c.startTotal);
        const int snapshots = spec.votes.snapshotCount;

        EXPECT_EQ(SearchCandidates(spec, field), 0);

        EXPECT_EQ(field.rawValue, c.text);
        EXPECT_EQ(Total(field), c.total);
        EXPECT_EQ(spec.votes.snapshotCount, snapshots + 1);
        EXPECT_EQ(field.children[0]->value, std::string(c.text).substr(0, 2));
        EXPECT_EQ(Total(*field.children[0]), 60);
    }
}

TEST_F(TrialTest, TrialsRecordTheirTotals) {
    FieldNode& field = MakeField("xx", {{"12", "ab"}});
    spec.votes.SetTotal(&field, 0);

    SearchCandidates(spec, field);

    const auto& candidates = field.location.options[0].candidates;
    EXPECT_EQ(candidates[0].voteTotal, 40);
    EXPECT_EQ(candidates[1].voteTotal, 30);
    EXPECT_EQ(field.rawValue, "12");
}

TEST_F(TrialTest, UnitTrialPassingFewerRulesPays15) {
    const struct {
        bool fewerThanMax;
        const char* text;
        int total;
    } cases[] = {{true, "xx", 50}, {false, "12", 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fewerThanMax);
        ClearTree();
        FieldNode& field = MakeField("xx", {{"12"}});
        // The field's own rule passed for its current text; the trial
        // candidate carries no passes.
        AddRegExRule(field, "[a-z]+");
        field.validationRules[0].status = kStatusSucceeded;
        field.fitsPatternUnit = true;
        spec.featureCounts.fewerThanMax = c.fewerThanMax;
        spec.votes.SetTotal(&field, 20);

        SearchCandidates(spec, field);

        EXPECT_EQ(field.rawValue, c.text);
        EXPECT_EQ(Total(field), c.total);
    }
}

// The passes of one search pick in the order of that pass's weights. B
// starts where A ends: located after A it is "BBB", first it is "AAABBB".
// B weighs 3 throughout; A's rule adds 1 to A at every pass, so A is picked
// first from the third pass on (equal weights keep declaration order). The
// search ends with a pass after its trials.
TEST_F(TrialTest, EveryPassPicksByItsOwnWeights) {
    const struct {
        std::vector<std::string> trials;
        const char* b;
    } cases[] = {
        {{}, "AAABBB"},                  // two passes: A weighs 2 at the last
        {{"AAABBB"}, "BBB"},             // three: 3, a tie
        {{"AAABBB", "AAABBB"}, "BBB"},   // four: 4
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trials.size());
        ClearTree();
        Root().rawValue = Root().value = "AAABBB";
        FieldNode& field = Field(Root(), "F");
        field.rawValue = field.value = "AAABBB";
        LocationOption option;
        for (const std::string& t : c.trials) option.candidates.emplace_back(t, t, 0, 6, 0, 6, 0);
        field.location.options.push_back(option);
        FieldNode& a = Field(field, "A", {Cut(0, 3)});
        AddRegExRule(a, ".*");
        LocationOption afterA = Cut(0, 6);
        afterA.Declare().startReference = {"A", false, 0};
        FieldNode& b = Field(field, "B", {afterA});
        b.weight = 3;

        SearchCandidates(spec, field);

        EXPECT_EQ(b.value, c.b);
    }
}

TEST_F(CandidateSearchTest, FinalBonusRoundsHalvesAwayFromZero) {
    const struct {
        int good;
        int bonus;
    } cases[] = {{5, 8}, {3, -8}, {0, -30}, {8, 30}, {4, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.good);
        FieldNode& field = Field(Root(), "F");
        spec.votes.SetTotal(&field, 0);
        // A child without options stays at 60 (good); a false premise
        // brings it to 30.
        for (int i = 0; i < 8; ++i) {
            Field(field, "c" + std::to_string(i), {}, i < c.good ? "" : kMissingPremise);
        }

        EXPECT_EQ(RunChildPass(spec, field), 0);

        EXPECT_EQ(Total(field), c.bonus);
        for (const auto& child : field.children) EXPECT_TRUE(child->isLocated);
    }
}

TEST_F(CandidateSearchTest, GoodPickHandsTheTurnToTheFieldThatNamesIt) {
    FieldNode& field = Field(Root(), "F");
    field.rawValue = field.value = "A";
    // Y is declared first but named by nobody; X, which Y names, goes first.
    FieldNode& y = Field(field, "Y", {CutOfParent("F", 0, 1)}, "X=");
    y.location.combinationType = kCombineVoting;
    FieldNode& x = Field(field, "X");
    spec.votes.SetTotal(&field, 0);

    RunChildPass(spec, field);

    // X stays at exactly 60, so Y starts at 54 and gains 20 by its vote; Y
    // then gives X 10 along its premise and 7 (7.4) as the previous pick.
    EXPECT_EQ(Total(y), 74);
    EXPECT_EQ(Total(x), 77);
    // 10 for Y's reference, 30 for two good children of two.
    EXPECT_EQ(Total(field), 40);
    EXPECT_EQ(y.value, "A");
    EXPECT_EQ(x.weight, 3);
    EXPECT_EQ(y.weight, 1);

    // Weights and reference counts keep growing with every pass.
    RunChildPass(spec, field);
    EXPECT_EQ(y.premiseRefs.at(&x), 2);
    EXPECT_EQ(y.weight, 3);
    EXPECT_EQ(x.weight, 8);
}

// A pick whose premise names itself gains its own votes before it hands the
// pick before it a share of its total.
TEST_F(CandidateSearchTest, SelfNamingPickSharesTheTotalItsOwnVotesLeft) {
    FieldNode& field = Field(Root(), "F");
    field.rawValue = field.value = "A";
    FieldNode& x = Field(field, "X");
    FieldNode& s = Field(field, "S", {CutOfParent("F", 0, 1)}, "S=&&X=");
    s.location.combinationType = kCombineVoting;

    RunChildPass(spec, field);

    // S takes the turn from X, which its premise names. Naming itself too,
    // it gives itself 10 (84 to 94) before X, the pick before it, gets a
    // tenth of its total: 9, not the 8 of the total before.
    EXPECT_EQ(Total(s), 94);
    EXPECT_EQ(Total(x), 90 + 9);
}

// A good pick's votes go on from the field its premise names along that
// field's own references, halved; so does the weight that a field nobody
// names lends, growing.
TEST_F(CandidateSearchTest, VotesAndWeightGoOnAlongTheNamedFieldsReferences) {
    FieldNode& field = Field(Root(), "F");
    FieldNode& y = Field(field, "Y", {}, "X=");
    FieldNode& x = Field(field, "X");
    // Outside the family: only votes reach it.
    FieldNode& w = Field(Root(), "W");
    AddPremiseReference(x, w);

    RunChildPass(spec, field);

    // Y is picked first and locates X ahead of itself, which gives W 10;
    // Y's 10 to X pass 5 on to W; X's own pick gives W 10 more.
    EXPECT_EQ(Total(w), 10 + 5 + 10);
    EXPECT_EQ(Total(x), 70);
    EXPECT_EQ(Total(y), 60);
    // Y names X once: X gets 2 + 1, and W 4 + 1 from X.
    EXPECT_EQ(x.weight, 3);
    EXPECT_EQ(w.weight, 5);
}

// A good pick that names its parent votes for it twice, and its weight
// goes to the parent; both go on along the parent's own references, and a
// grouping parent takes only the vote along the reference.
TEST_F(CandidateSearchTest, PickNamingItsParentVotesAndLendsAlongTheParentsReferences) {
    const struct {
        const char* name;
        bool parentNamesW;
        bool grouping;
        int parentTotal;
        int wTotal;
        int parentWeight;
        int wWeight;
    } cases[] = {
        // 10 + 10 for the reference, 30 for one good child of one.
        {"parent names none", false, false, 50, 0, 3, 0},
        // Votes along the parent's reference halve (5), weights grow by 2.
        {"parent names W", true, false, 50, 5, 3, 5},
        {"grouping parent", false, true, 10, 0, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FieldNode& field = Field(Root(), "F");
        field.isGrouping = c.grouping;
        field.isLocated = true;
        FieldNode& w = Field(Root(), "W");
        if (c.parentNamesW) AddPremiseReference(field, w);
        // Without options the child stays at 60: good.
        FieldNode& child = Field(field, "C");
        AddPremiseReference(child, field);
        spec.votes.SetTotal(&field, 0);

        RunChildPass(spec, field);

        EXPECT_EQ(Total(child), 60);
        EXPECT_EQ(Total(field), c.parentTotal);
        EXPECT_EQ(Total(w), c.wTotal);
        EXPECT_EQ(child.weight, 1);
        EXPECT_EQ(field.weight, c.parentWeight);
        EXPECT_EQ(w.weight, c.wWeight);
    }
}

TEST_F(CandidateSearchTest, HeavierChildrenArePickedFirst) {
    // B starts where its sibling A ends. Located after A it is "BBB"; located
    // first it finds A unlocated and cuts from 0, unreliably.
    const struct {
        const char* name;
        bool ruleOnA;
        bool ruleOnB;
        bool longSeparatorOnB;
        const char* b;
    } cases[] = {
        {"equal weights keep declaration order", false, false, false, "BBB"},
        {"a RegEx rule weighs 1", false, true, false, "AAABBB"},
        {"equal again with a rule on each", true, true, false, "BBB"},
        {"a separator longer than the average weighs 1", false, false, true, "AAABBB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Root().rawValue = Root().value = "AAABBBCCC";
        FieldNode& field = Field(Root(), "F");
        field.rawValue = field.value = Root().rawValue;
        FieldNode& a = Field(field, "A", {Cut(0, 3)});
        LocationOption afterA = Cut(0, 6);
        afterA.Declare().startReference = {"A", false, 0};
        if (c.longSeparatorOnB) afterA.startSeparator.alternatives = {"xx"};  // not set: weighs only
        FieldNode& b = Field(field, "B", {afterA});
        // C's one-byte separator brings the average length down to 1.
        LocationOption shortSeparator;
        shortSeparator.endSeparator.alternatives = {"x"};
        Field(field, "C", {shortSeparator});
        if (c.ruleOnA) AddRegExRule(a, ".*");
        if (c.ruleOnB) AddRegExRule(b, ".*");

        RunChildPass(spec, field);

        EXPECT_EQ(b.value, c.b);
    }
}

// One search's pick lists serve every family below the searched field in
// turn: a few children in place, many on the heap. In each family B, with a
// rule, outweighs A and is picked first, finding A unlocated: "AAABBB"; the
// family searched before, of another size, must not change that.
TEST_F(CandidateSearchTest, FamiliesOfEverySizeKeepTheirOwnPickOrder) {
    Root().rawValue = Root().value = "AAABBBCCC";
    const size_t fillers[] = {1, 30, 2, 40};  // before A and B, locating nothing
    std::vector<FieldNode*> bs;
    for (size_t f = 0; f < std::size(fillers); ++f) {
        const std::string n = std::to_string(f);
        FieldNode& field = Field(Root(), "F" + n, {Cut(0, 9)});
        for (size_t i = 0; i < fillers[f]; ++i) Field(field, "filler" + n + "-" + std::to_string(i));
        Field(field, "A" + n, {Cut(0, 3)});
        LocationOption afterA = Cut(0, 6);
        afterA.Declare().startReference = {"A" + n, false, 0};
        FieldNode& b = Field(field, "B" + n, {afterA});
        AddRegExRule(b, ".*");
        bs.push_back(&b);
    }

    SearchCandidates(spec, Root());

    for (const FieldNode* b : bs) EXPECT_EQ(b->value, "AAABBB") << b->fieldName;
}

TEST_F(CandidateSearchTest, FirstPickSearchEndsOnPremiseCycles) {
    Root().rawValue = Root().value = "AAABBBCCC";
    FieldNode& field = Field(Root(), "F");
    field.rawValue = field.value = Root().rawValue;
    FieldNode& p = Field(field, "P", {Cut(0, 3)}, "Q=");
    FieldNode& q = Field(field, "Q", {Cut(3, 6)}, "P=");
    FieldNode& self = Field(field, "S", {Cut(6, 9)}, "S=&&P=");

    EXPECT_EQ(RunChildPass(spec, field), 0);

    EXPECT_TRUE(p.isLocated);
    EXPECT_TRUE(q.isLocated);
    EXPECT_TRUE(self.isLocated);
    EXPECT_EQ(self.value, "CCC");
    EXPECT_EQ(self.premiseRefs.count(&self), 1u);
}

TEST_F(CandidateSearchTest, GroupingFieldJoinsItsGoodChildren) {
    Root().rawValue = Root().value = "AAABBBCCC";
    FieldNode& grouping = Field(Root(), "G");
    grouping.isGrouping = true;
    grouping.location.postProcess = {Step(PST_REPLACE_ALL, {"A", "a"})};
    FieldNode& first = Field(grouping, "first", {Cut(0, 3)});
    FieldNode& second = Field(grouping, "second", {Cut(3, 6)}, kMissingPremise);
    spec.votes.SetTotal(&grouping, 0);

    RunChildPass(spec, grouping);

    EXPECT_GT(Total(first), 40);
    EXPECT_EQ(Total(second), 30);
    EXPECT_EQ(grouping.rawValue, "AAA");
    EXPECT_EQ(grouping.value, "aaa");
    EXPECT_EQ(grouping.spanStart, 0);
    EXPECT_EQ(grouping.spanEnd, 0);
    EXPECT_EQ(first.parent, &grouping);
    EXPECT_EQ(second.parent, &grouping);
    EXPECT_EQ(Total(grouping), 0);
}

TEST_F(CandidateSearchTest, ChildSeparatorTakesTheSourceFieldsTextWhenValid) {
    const struct {
        const char* name;
        const char* sourceText;
        bool sourceFails;
        std::vector<std::string> texts;
    } cases[] = {
        {"source text occurs in the field", "|", false, {"|"}},
        {"source failed a rule", "|", true, {";"}},
        {"source text absent from the field", "#", false, {";"}},
        {"empty source text", "", false, {";"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FieldNode& source = Field(Root(), "source");
        source.rawValue = source.value = c.sourceText;
        if (c.sourceFails) AddRegExRule(source, "[0-9]");
        FieldNode& field = Field(Root(), "F");
        field.rawValue = field.value = "a|b";
        field.hasChildSeparator = true;
        field.childSeparator.position = 1;
        field.childSeparator.includedInField = true;
        field.childSeparator.separators = {";"};
        field.childSeparator.isSet = true;
        SetSourceField(field, &source);
        Field(field, "c1", {LocationOption()});
        Field(field, "c2", {LocationOption(), LocationOption()});

        RunChildPass(spec, field);

        for (const auto& child : field.children) {
            for (const LocationOption& option : child->location.options) {
                EXPECT_EQ(option.startSeparator.alternatives, c.texts);
                EXPECT_TRUE(option.startSeparator.isSet);
                EXPECT_TRUE(option.startSeparator.includedInField);
                EXPECT_FALSE(option.endSeparator.isSet);
            }
        }
        EXPECT_EQ(field.childSeparator.separators, std::vector<std::string>{";"});
    }
}

// Each pass hands down again: texts that changed since the last pass replace
// the ones there, and a side's own pattern gives way to the separator's.
TEST_F(CandidateSearchTest, ChildSeparatorHandsDownWhatChangedSinceTheLastPass) {
    FieldNode& source = Field(Root(), "source");
    FieldNode& field = Field(Root(), "F");
    field.rawValue = field.value = "a|b";
    field.hasChildSeparator = true;
    field.childSeparator.position = 2;
    field.childSeparator.separators = {";"};
    field.childSeparator.isSet = true;
    SetSourceField(field, &source);
    LocationOption patterned;
    patterned.endSeparator.regEx = "[0-9]";
    FieldNode& child = Field(field, "c", {patterned});
    const OptionSeparator& side = child.location.options.front().endSeparator;

    for (const char* sourceText : {"|", "", "|", "|"}) {
        SCOPED_TRACE(sourceText);
        source.rawValue = source.value = sourceText;
        RunChildPass(spec, field);
        EXPECT_EQ(side.alternatives, std::vector<std::string>{*sourceText != '\0' ? sourceText : ";"});
        EXPECT_EQ(side.regEx, "");
    }
}

TEST_F(CandidateSearchTest, LeafSwitchesToABetterCandidateInAGap) {
    const struct {
        const char* name;
        const char* applied;  // the text the child's option offers first
        const char* value;    // the child's value afterwards
        std::map<int, std::string> gaps;
    } cases[] = {
        {"alternative fills the gap", "12", "ab", {{0, "12"}, {4, "34"}}},
        {"alternative overlaps the applied text", "12ab", "12ab", {{4, "34"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FieldNode& field = Field(Root(), "F");
        field.rawValue = field.value = "12ab34";
        // The option's premise fails, so its score is negative and its
        // candidates unreliable: the location itself does not switch.
        LocationOption option = CutOfParent("F", 2, 4);
        option.Declare().premise = kMissingPremise;
        const int end = static_cast<int>(std::string(c.applied).size());
        option.candidates.emplace_back(c.applied, c.applied, 0, end, 0, end, 0);
        FieldNode& child = Field(field, "C", {option});
        AddRegExRule(child, "[a-z]+");

        RunChildPass(spec, field);

        EXPECT_EQ(child.value, c.value);
        EXPECT_EQ(field.extraInfo, c.gaps);
    }
}

}  // namespace
}  // namespace sft
}  // namespace korvanto
