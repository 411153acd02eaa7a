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
        const PositionOutcome* kept = memo.Find(node, 0, StateIn(text));
        if (kept == nullptr) return "none";
        std::string values;
        for (const Candidate& c : kept->candidates) values += std::string(c.value.view()) + ",";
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

// Several options of several nodes recorded by turns, each in texts that the
// others use too: a state must answer only for the option it was recorded
// for, whichever order the options took their places in.
TEST(LocationMemoOptionsTest, EachOptionFindsOnlyItsOwnStates) {
    struct Located {
        const FieldNode* node;
        int index;
        LocationOption* option;
        std::string name;
    };
    FieldNode first{nullptr};
    FieldNode second{nullptr};
    std::vector<LocationOption> firstOptions(2);
    std::vector<LocationOption> secondOptions(2);
    const std::vector<Located> located = {
        {&first, 1, &firstOptions[1], "first/1"},
        {&second, 0, &secondOptions[0], "second/0"},
        {&first, 0, &firstOptions[0], "first/0"},
        {&second, 1, &secondOptions[1], "second/1"},
    };
    // More texts than an option keeps states for: the oldest give way.
    const std::vector<std::string> texts = {"A", "BC", "DEF", "GHIJ", "KLMNO", "PQRSTU"};
    const auto stateIn = [](const Located& at, const std::string& text) {
        PositionState state;
        state.option = at.option;
        state.text = &text;
        return state;
    };
    LocationMemo memo;
    for (const std::string& text : texts) {
        for (const Located& at : located) {
            at.option->candidates.assign(1, Candidate(text + "@" + at.name, text, 0, 1, 0, 1, 0));
            at.option->score = static_cast<int>(text.size());
            memo.Record(*at.node, at.index, *at.option, stateIn(at, text), false, at.name + " in " + text);
        }
    }

    for (const Located& at : located) {
        for (size_t i = 0; i < texts.size(); ++i) {
            SCOPED_TRACE(at.name + " in " + texts[i]);
            const PositionOutcome* kept = memo.Find(*at.node, at.index, stateIn(at, texts[i]));
            if (i + LocationMemo::kStatesPerOption < texts.size()) {
                EXPECT_EQ(kept, nullptr);
                continue;
            }
            ASSERT_NE(kept, nullptr);
            EXPECT_EQ(kept->result, at.name + " in " + texts[i]);
            ASSERT_EQ(kept->candidates.size(), 1u);
            EXPECT_EQ(std::string(kept->candidates.front().rawValue.view()), texts[i] + "@" + at.name);
            EXPECT_EQ(kept->score, static_cast<int>(texts[i].size()));
        }
    }
}

}  // namespace
}  // namespace sft
}  // namespace korvanto
