#include "parser/engine/locator_memo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvanto {
namespace sft {
namespace {

// One option of one node, located in a text per state: each location leaves
// as many candidates as its text has bytes, cut from the text.
class LocationMemoTest : public ::testing::Test {
protected:
    PositionState StateIn(const std::string& text) {
        PositionState state;
        state.option = &option;
        state.text = &text;
        return state;
    }

    void RecordLocationIn(const std::string& text) {
        option.candidates.clear();
        for (size_t i = 0; i < text.size(); ++i) {
            option.candidates.emplace_back(text.substr(i, 1), text.substr(i, 1), 0, 1, static_cast<int>(i),
                                           static_cast<int>(i + 1), 0);
        }
        option.score = static_cast<int>(text.size());
        memo.Record(node, 0, option, StateIn(text), text.size() % 2 == 1, "result of " + text);
    }

    // The kept outcome as the location left it, or "none".
    std::string Kept(const std::string& text) {
        const PositionOutcome* kept = memo.Find(memo.SlotOf(node, 0, option), StateIn(text));
        if (kept == nullptr) return "none";
        std::string values;
        std::vector<Candidate> candidates;
        memo.CopyCandidates(*kept, candidates);
        for (const Candidate& c : candidates) values += std::string(c.value.view()) + ",";
        return values + " " + std::to_string(kept->score) + (kept->textReplaced ? " replaced " : " kept ") +
               kept->result;
    }

    FieldNode node{nullptr};
    LocationOption option;
    LocationMemo memo;
};

TEST_F(LocationMemoTest, TheOldestStateGivesWayAndItsPlaceHoldsOnlyTheNewOne) {
    // The longest first: the state that takes its place must leave none of
    // its candidates or result behind.
    const std::vector<std::string> texts = {"ABCDEFG", "H", "IJ", "KLM", "N", "OPQ"};
    for (const std::string& text : texts) RecordLocationIn(text);

    EXPECT_EQ(Kept("ABCDEFG"), "none");
    EXPECT_EQ(Kept("OPQ"), "O,P,Q, 3 replaced result of OPQ");
    EXPECT_EQ(Kept("N"), "N, 1 replaced result of N");
    EXPECT_EQ(Kept("IJ"), "I,J, 2 kept result of IJ");
    EXPECT_EQ(Kept("H"), "none");  // the next oldest gave way to "OPQ"
    EXPECT_EQ(Kept("KLM"), "K,L,M, 3 replaced result of KLM");
}

TEST_F(LocationMemoTest, AnotherDeclarationOfTheOptionDropsWhatWasKept) {
    RecordLocationIn("AB");
    option.lengthOfInterest = 4;
    EXPECT_EQ(Kept("AB"), "none");
    RecordLocationIn("CD");
    EXPECT_EQ(Kept("CD"), "C,D, 2 kept result of CD");
    option.lengthOfInterest = -1;
    EXPECT_EQ(Kept("CD"), "none");
}

// A kept outcome answers only for the very state it was recorded in: every
// part of a state that differs makes a miss.
TEST_F(LocationMemoTest, AStateThatDiffersInAnyPartFindsNothing) {
    static const std::string text = "ABC";
    static const std::string wholeCode = "WHOLE";
    PositionState recorded = StateIn(text);
    recorded.score = 3;
    recorded.pairing = 1;
    recorded.wholeCode = &wholeCode;
    recorded.start = {4, 7, ReferenceState::kSibling, true};
    recorded.end = {9, 12, ReferenceState::kSibling, false};
    option.candidates.emplace_back("A", "A", 0, 1, 0, 1, 0);
    memo.Record(node, 0, option, recorded, false, "kept");

    struct Case {
        const char* part;
        void (*change)(PositionState&);
    };
    const std::vector<Case> cases = {
        {"score", [](PositionState& s) { s.score = 4; }},
        {"pairing", [](PositionState& s) { s.pairing = 2; }},
        {"text", [](PositionState& s) { static const std::string other = "ABD"; s.text = &other; }},
        {"shorter text", [](PositionState& s) { static const std::string other = "AB"; s.text = &other; }},
        {"longer text", [](PositionState& s) { static const std::string other = "ABCD"; s.text = &other; }},
        {"whole code", [](PositionState& s) { static const std::string other = "WHOLF"; s.wholeCode = &other; }},
        {"no whole code", [](PositionState& s) { s.wholeCode = nullptr; }},
        {"start kind", [](PositionState& s) { s.start.kind = ReferenceState::kParent; }},
        {"start value start", [](PositionState& s) { s.start.valueStart = 5; }},
        {"start value end", [](PositionState& s) { s.start.valueEnd = 8; }},
        {"start reliability", [](PositionState& s) { s.start.reliable = false; }},
        {"end kind", [](PositionState& s) { s.end.kind = ReferenceState::kMissing; }},
        {"end value start", [](PositionState& s) { s.end.valueStart = 10; }},
        {"end value end", [](PositionState& s) { s.end.valueEnd = 13; }},
        {"end reliability", [](PositionState& s) { s.end.reliable = true; }},
    };
    for (const Case& c : cases) {
        PositionState changed = recorded;
        c.change(changed);
        EXPECT_EQ(memo.Find(memo.SlotOf(node, 0, option), changed), nullptr) << c.part;
    }
    // An equal state in copies of the texts finds the outcome.
    const std::string sameText = text;
    const std::string sameWholeCode = wholeCode;
    PositionState same = recorded;
    same.text = &sameText;
    same.wholeCode = &sameWholeCode;
    const PositionOutcome* kept = memo.Find(memo.SlotOf(node, 0, option), same);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->result, "kept");
}

// A run's options share their declared texts with the declared tree: a
// change of them makes texts of the option's own, and what was kept for the
// texts before must not answer for them.
TEST_F(LocationMemoTest, ChangedDeclaredTextsDropWhatWasKept) {
    LocationOption declared;
    declared.Declare().startReference = {"fullCodeString", true, 1};
    declared.Declare().endReference = {"fullCodeString", true, 3};
    struct Case {
        const char* change;
        void (*apply)(LocationOption&);
    };
    const std::vector<Case> cases = {
        {"start offset", [](LocationOption& o) { o.Declare().startReference.offset = 2; }},
        {"start side", [](LocationOption& o) { o.Declare().startReference.fromStart = false; }},
        {"end field", [](LocationOption& o) { o.Declare().endReference.referenceField = "parent"; }},
        {"length", [](LocationOption& o) { o.lengthOfInterest = 2; }},
        {"end separator", [](LocationOption& o) { o.endSeparator.isSet = true; }},
    };
    for (const Case& c : cases) {
        option = declared;
        RecordLocationIn("AB");
        ASSERT_EQ(Kept("AB"), "A,B, 2 kept result of AB") << c.change;
        c.apply(option);
        EXPECT_EQ(Kept("AB"), "none") << c.change;
        RecordLocationIn("AB");
        EXPECT_EQ(Kept("AB"), "A,B, 2 kept result of AB") << c.change;
    }
    // Texts of the option's own change in place, and are declared anew too.
    option = LocationOption();
    option.Declare().startReference = {"fullCodeString", true, 1};
    RecordLocationIn("AB");
    option.Declare().startReference.offset = 2;
    EXPECT_EQ(Kept("AB"), "none");
}

// An instance hands its emptied memo to its next run: nothing of the last
// run may be found again, the memo must work as a new one, and room grown
// large is not kept.
TEST_F(LocationMemoTest, AMemoEmptiedForReuseKeepsNothingButSmallRoom) {
    RecordLocationIn("AB");
    RecordLocationIn("CDE");
    ASSERT_TRUE(memo.EmptyForReuse());
    EXPECT_EQ(Kept("AB"), "none");
    EXPECT_EQ(Kept("CDE"), "none");

    // The text kept last comes first again, then texts that take the room
    // of the last run's: each state keeps its own text.
    RecordLocationIn("CDE");
    RecordLocationIn("FG");
    RecordLocationIn("HIJ");
    EXPECT_EQ(Kept("CDE"), "C,D,E, 3 replaced result of CDE");
    EXPECT_EQ(Kept("FG"), "F,G, 2 kept result of FG");
    EXPECT_EQ(Kept("HIJ"), "H,I,J, 3 replaced result of HIJ");
    EXPECT_EQ(Kept("AB"), "none");

    RecordLocationIn(std::string(4000, 'x'));
    EXPECT_FALSE(memo.EmptyForReuse());
    EXPECT_EQ(Kept(std::string(4000, 'x')), "none");
}

// A state whose location read only whether its start separator occurs
// answers a longer text that starts with its own while the separator does
// not occur in it either; the longer text is forgotten when another state
// takes the entry's place or the memo is emptied.
TEST_F(LocationMemoTest, ALongerTextIsAnsweredOnlyWhileTheShorterOneIsKept) {
    option.startSeparator.isSet = true;
    option.startSeparator.alternatives = {"#"};
    TextReads absent;
    absent.onlyPresence = true;
    absent.startAbsent = true;
    const auto recordAbsent = [this, absent](const std::string& text, int score) {
        option.candidates.clear();
        option.candidates.emplace_back();
        option.score = score;
        memo.Record(node, 0, option, StateIn(text), false, "", absent);
    };
    recordAbsent("ab|", -20);
    EXPECT_EQ(Kept("ab|#d"), "none");
    EXPECT_EQ(Kept("xb|cd"), "none");
    EXPECT_EQ(Kept("ab|cd"), ", -20 kept ");
    EXPECT_EQ(Kept("ab|cd"), ", -20 kept ");
    // Nor does the longer text answered stand for those it starts with.
    EXPECT_EQ(Kept("ab"), "none");
    ASSERT_TRUE(memo.EmptyForReuse());
    recordAbsent("xy|", -30);
    EXPECT_EQ(Kept("ab|cd"), "none");
    EXPECT_EQ(Kept("xy|cd"), ", -30 kept ");

    // The fourth state after it takes its entry.
    for (const std::string text : {"w", "x", "y", "z"}) RecordLocationIn(text);
    EXPECT_EQ(Kept("xy|cd"), "none");
}

// Texts stay kept until the memo is emptied, also those of states that
// gave way: a run that meets more of them than the memo keeps starts afresh.
TEST_F(LocationMemoTest, MoreTextsThanTheMemoKeepsMakeItStartAfresh) {
    RecordLocationIn("AB");
    ASSERT_EQ(Kept("AB"), "A,B, 2 kept result of AB");
    FieldNode other{nullptr};
    LocationOption otherOption;
    otherOption.candidates.emplace_back("x", "x", 0, 1, 0, 1, 0);
    // Each state of the other option gives way to the next: 9 MiB of texts.
    for (int i = 0; i < 3 * 1024; ++i) {
        const std::string text = std::to_string(i) + std::string(3 * 1024, 'x');
        PositionState state;
        state.option = &otherOption;
        state.text = &text;
        memo.Record(other, 0, otherOption, state, false, "");
    }
    EXPECT_EQ(Kept("AB"), "none");
}

// Options of two nodes recorded by turns in texts that the others use too:
// a state answers only for the option it was recorded for, and a state that
// takes an entry's place with a longer list leaves the candidates kept next
// to the entry's alone.
TEST(LocationMemoOptionsTest, EachOptionFindsOnlyItsOwnStates) {
    FieldNode first{nullptr};
    FieldNode second{nullptr};
    std::vector<LocationOption> options(3);
    struct Located {
        const FieldNode* node;
        int index;
    };
    const std::vector<Located> located = {{&first, 0}, {&first, 1}, {&second, 0}};
    const auto stateIn = [&](size_t which, const std::string& text) {
        PositionState state;
        state.option = &options[which];
        state.text = &text;
        return state;
    };
    LocationMemo memo;
    // A candidate per byte, marked with the option that cut it.
    const auto record = [&](size_t which, const std::string& text) {
        LocationOption& option = options[which];
        option.candidates.clear();
        for (size_t i = 0; i < text.size(); ++i) {
            const std::string value = text.substr(i, 1) + std::to_string(which);
            option.candidates.emplace_back(value, value, 0, 1, 0, 1, 0);
        }
        memo.Record(*located[which].node, located[which].index, option, stateIn(which, text), false, text);
    };
    const auto kept = [&](size_t which, const std::string& text) -> std::string {
        const LocationMemo::Slot* slot = memo.SlotOf(*located[which].node, located[which].index, options[which]);
        const PositionOutcome* outcome = memo.Find(slot, stateIn(which, text));
        if (outcome == nullptr) return "none";
        std::vector<Candidate> candidates;
        memo.CopyCandidates(*outcome, candidates);
        std::string values;
        for (const Candidate& c : candidates) values += std::string(c.value.view()) + ",";
        return values + " " + outcome->result;
    };

    // Option 0 keeps four states: "HIJ" takes the place of "AB", whose
    // candidates lie right before those of option 1's "CD".
    const std::vector<std::pair<size_t, std::string>> recorded = {
        {0, "AB"}, {1, "CD"}, {2, "AB"}, {0, "E"}, {0, "F"}, {0, "G"}, {0, "HIJ"}, {1, "KLMNO"}, {2, "X"}};
    for (const auto& [which, text] : recorded) record(which, text);

    struct Case {
        size_t which;
        std::string text;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {0, "AB", "none"},
        {0, "HIJ", "H0,I0,J0, HIJ"},
        {0, "E", "E0, E"},
        {1, "CD", "C1,D1, CD"},
        {1, "KLMNO", "K1,L1,M1,N1,O1, KLMNO"},
        {1, "AB", "none"},
        {2, "AB", "A2,B2, AB"},
        {2, "X", "X2, X"},
        {2, "CD", "none"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kept(c.which, c.text), c.expected) << "option " << c.which << " in " << c.text;
    }
}

}  // namespace
}  // namespace sft
}  // namespace korvanto
