// The pattern work of a parse is bounded: a hostile specification stops at
// the budget, counted in steps rather than time, while the shipped
// specifications spend a small fraction of it. Budgets are per thread.
#include "parser/api/sifteron_imp.h"
#include "parser/engine/parse_road.h"
#include "parser/engine/text_utils.h"
#include "parser/result/parsed_result_inner.h"
#include "parser/settings/setting.h"
#include "parser/spec/code_template_base.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace korvanto {
namespace sft {
namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The specification of the fuzzing finding: "ReplaceAll" steps that grow a
// text of 8 '<' sixteenfold three times, to 32 KiB, then a premise of many
// terms that each backtrack without end on it.
std::string HostileSpecification(int terms) {
    std::string steps;
    for (int i = 0; i < 3; ++i)
        steps += std::string(i ? ", " : "") + R"({"ReplaceAll": ["<", "[[[[[[[[[[[[[[[["]}, {"ReplaceAll": ["[", "<"]})";
    std::string premise;
    for (int i = 0; i < terms; ++i) premise += std::string(i ? "||" : "") + "fullCodeString=(<|<<)*[A-Z]{50}";
    return R"({"CodeType": "Hostile", "PreProcess": [)" + steps + R"(],
              "Fields": [{"FieldName": "F", "PremiseOfField": ")" +
           premise + R"(", "Location": {"Options": [{"OffsetReference": [
              {"ReferenceField": "fullCodeString", "Offset": 0}]}]}}]})";
}

class PatternBudgetTest : public ::testing::Test {
protected:
    // Adds the specification to the one task setting of the state.
    void UseSpecification(const std::string& text) {
        if (state.taskSettings.empty()) state.taskSettings.push_back(new CSetting);
        auto* base = new CCodeTemplateBase;
        state.taskSettings.front()->templates.push_back(base);
        base->resourceFolder = SFT_RESOURCES_DIR;
        std::string message;
        ASSERT_EQ(LoadSpecification(*base, text, message), 0) << message;
    }

    // Steps the parse spent, counted by a budget around it that it charges.
    long long StepsOfParse(const std::string& text, bool& gotResult) {
        PatternWorkBudget around(kPatternStepsPerParse * 10);
        CParsedResultInner* out = nullptr;
        RunParse(state, reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()), &out,
                 nullptr, true);
        gotResult = out != nullptr;
        if (out) out->Release();
        return around.Spent();
    }

    CSifteronImp state;
};

// Every shipped specification competes, as in the default setting.
TEST_F(PatternBudgetTest, TheShippedSpecificationsSpendAFractionOfTheBudget) {
    for (const auto& entry : std::filesystem::directory_iterator(SFT_RESOURCES_DIR))
        if (entry.path().extension() == ".json") UseSpecification(ReadFile(entry.path().string()));
    ASSERT_GE(state.taskSettings.size(), 1u);
    for (const auto& sample : std::filesystem::directory_iterator(SFT_SAMPLES_DIR)) {
        bool gotResult = false;
        const long long steps = StepsOfParse(ReadFile(sample.path().string()), gotResult);
        EXPECT_TRUE(gotResult) << sample.path();
        EXPECT_GT(steps, 0) << "the steps are counted";
        EXPECT_LT(steps, kPatternStepsPerParse / 100) << sample.path() << ": a wide margin for ordinary specifications";
    }
}

TEST_F(PatternBudgetTest, AHostileSpecificationStopsAtTheBudget) {
    UseSpecification(HostileSpecification(160));
    bool gotResult = false;
    EXPECT_EQ(StepsOfParse("<<<<<<<<", gotResult), kPatternStepsPerParse);
    EXPECT_FALSE(gotResult);
}

TEST(PatternWorkBudget, ASpentBudgetEndsEveryFurtherMatch) {
    const std::string text = "1 22 333 4444 55555";
    const std::vector<std::string> all = RegexSearchAll(text, "\\d+");
    ASSERT_EQ(all.size(), 5u);
    bool cutMidway = false;
    for (long long steps = 0; steps < 40; ++steps) {
        PatternWorkBudget budget(steps);
        const std::vector<std::string> found = RegexSearchAll(text, "\\d+");
        EXPECT_LE(budget.Spent(), steps);
        ASSERT_LE(found.size(), all.size());
        EXPECT_TRUE(std::equal(found.begin(), found.end(), all.begin())) << "the matches found before are kept";
        cutMidway |= !found.empty() && found.size() < all.size();
        if (budget.Exhausted()) {
            EXPECT_FALSE(RegexFullMatch("1", "1")) << steps;
            EXPECT_TRUE(RegexSearchAll("1", "1").empty());
        } else {
            EXPECT_EQ(found, all) << steps;
        }
    }
    EXPECT_TRUE(cutMidway);
    EXPECT_TRUE(RegexFullMatch("1", "1")) << "no budget outside a scope";
}

// Asked again under one budget, a match gives what it gave and costs what it
// cost, without running; the kinds of match are kept apart.
TEST(PatternWorkBudget, AMatchAskedAgainCostsWhatItCostTheFirstTime) {
    const std::string text = "1 22 333 4444 55555";
    const std::vector<std::string> all = {"1", "22", "333", "4444", "55555"};
    PatternWorkBudget budget;
    std::vector<long long> costs;
    for (int round = 0; round < 2; ++round) {
        const long long before = budget.Spent();
        EXPECT_EQ(RegexSearchFirst(text, "\\d+"), "1");
        const long long first = budget.Spent();
        EXPECT_EQ(RegexSearchAll(text, "\\d+"), all);
        const long long searched = budget.Spent();
        EXPECT_FALSE(RegexFullMatch(text, "\\d+"));
        EXPECT_TRUE(RegexFullMatch("4444", "\\d+"));
        costs.insert(costs.end(), {first - before, searched - first, budget.Spent() - searched});
    }
    EXPECT_GT(costs[1], costs[0]) << "the first match alone costs less than all of them";
    EXPECT_EQ(std::vector<long long>(costs.begin(), costs.begin() + 3),
              std::vector<long long>(costs.begin() + 3, costs.end()));
}

// Matches made once (the pre-processing's) find and cost what kept ones do,
// before and after the matches asked of them are kept; once the scope ends,
// and the scope around it if it was nested, the budget keeps matches again.
TEST(PatternWorkBudget, MatchesMadeOnceFindAndCostWhatKeptMatchesDo) {
    const std::string text = "1 22 333 4444 55555";
    const std::vector<std::string> all = {"1", "22", "333", "4444", "55555"};
    {
        const MatchesMadeOnce outsideABudget;
        EXPECT_EQ(RegexSearchFirst(text, "\\d+"), "1");
    }
    PatternWorkBudget budget;
    auto costsOfMatches = [&] {
        const long long before = budget.Spent();
        EXPECT_EQ(RegexSearchFirst(text, "\\d+"), "1");
        EXPECT_EQ(RegexSearchAll(text, "\\d+"), all);
        EXPECT_FALSE(RegexFullMatch(text, "\\d+"));
        return budget.Spent() - before;
    };
    const long long kept = costsOfMatches();
    ASSERT_GT(kept, 0);
    {
        const MatchesMadeOnce once;
        EXPECT_FALSE(budget.Remembers());
        EXPECT_EQ(costsOfMatches(), kept);
        {
            const MatchesMadeOnce nested;
            EXPECT_EQ(costsOfMatches(), kept);
        }
        EXPECT_FALSE(budget.Remembers());
    }
    EXPECT_TRUE(budget.Remembers());
    EXPECT_EQ(costsOfMatches(), kept);
}

// One text meets pattern after pattern, and the kept matches share it; over
// more texts than the budget keeps matches for, whatever is asked again
// still gives what it gave and costs what it cost.
TEST(PatternWorkBudget, KeptMatchesOfOneTextGiveWhatTheyFoundAfterTheKeptOnesStartAfresh) {
    const int kTexts = 3000;  // three matches each: the kept ones start afresh twice
    auto textOf = [](int i) { return "document number " + std::to_string(i) + " issued at the counter"; };
    PatternWorkBudget budget;
    std::vector<long long> costs;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < kTexts; ++i) {
            const std::string text = textOf(i);
            const long long before = budget.Spent();
            ASSERT_EQ(RegexSearchFirst(text, "[0-9]+"), std::to_string(i)) << i;
            ASSERT_EQ(RegexSearchAll(text, "[a-z]{7,}"), std::vector<std::string>({"document", "counter"})) << i;
            ASSERT_FALSE(RegexFullMatch(text, "[a-z ]+")) << i;
            if (round == 0) {
                costs.push_back(budget.Spent() - before);
            } else {
                ASSERT_EQ(budget.Spent() - before, costs[static_cast<size_t>(i)]) << i;
            }
        }
    }
}

// With fewer steps left than a kept match cost, the match runs again and
// stops where it would have stopped.
TEST(PatternWorkBudget, AMatchThatTheRestCannotPayForRunsAgain) {
    const std::string text = "1 22 333 4444 55555";
    long long cost = 0;
    {
        PatternWorkBudget alone(kPatternStepsPerParse);
        RegexSearchAll(text, "\\d+");
        cost = alone.Spent();
    }
    ASSERT_GT(cost, 1);
    for (long long left = 0; left <= cost; ++left) {
        std::vector<std::string> expected;
        long long expectedCost = 0;
        {
            PatternWorkBudget fresh(left);
            expected = RegexSearchAll(text, "\\d+");
            expectedCost = fresh.Spent();
        }
        PatternWorkBudget budget(2 * cost);
        RegexSearchAll(text, "\\d+");
        ASSERT_TRUE(budget.Spend(cost - left));
        EXPECT_EQ(RegexSearchAll(text, "\\d+"), expected) << left;
        EXPECT_EQ(budget.Spent(), 2 * cost - left + expectedCost) << left;
    }
}

// A match whose memory grows pays for the growth whatever matched before it
// under the same budget, and leaves nothing behind that a later match
// would get for free.
TEST(PatternWorkBudget, MatchMemoryCostsTheSameWhateverMatchedBefore) {
    // "(a)*b" keeps a frame for every "a" before it fails.
    const std::string deep(20000, 'a');
    const std::string deeper(20001, 'a');
    auto alone = [](const std::string& text) {
        PatternWorkBudget budget(kPatternStepsPerParse);
        RegexFullMatch(text, "(a)*b");
        return budget.Spent();
    };
    const long long deepCost = alone(deep);
    EXPECT_GT(deepCost, 2 * static_cast<long long>(deep.size())) << "the frames' memory is paid for";
    const long long total = alone("ab") + deepCost + alone("aab") + alone(deeper);
    PatternWorkBudget budget(kPatternStepsPerParse);
    EXPECT_TRUE(RegexFullMatch("ab", "(a)*b"));
    EXPECT_FALSE(RegexFullMatch(deep, "(a)*b"));
    EXPECT_TRUE(RegexFullMatch("aab", "(a)*b"));
    EXPECT_FALSE(RegexFullMatch(deeper, "(a)*b"));
    EXPECT_EQ(budget.Spent(), total);
}

// An instance keeps its patterns and match data from one parse to the next:
// its parses find and cost what a parse without anything kept does, also
// after a match whose memory grew.
TEST(PatternWorkBudget, AnInstancesParsesCostWhatAFreshParseCosts) {
    const std::string deep(20000, 'a');
    auto parse = [&deep](PatternReuse* reuse, bool& matched) {
        PatternWorkBudget budget(kPatternStepsPerParse, reuse);
        matched = RegexFullMatch("aab", "(a)*b") && !RegexFullMatch(deep, "(a)*b") &&
                  RegexSearchAll("a1b22", "\\d+") == std::vector<std::string>{"1", "22"};
        return budget.Spent();
    };
    bool matched = false;
    const long long fresh = parse(nullptr, matched);
    ASSERT_TRUE(matched);
    PatternReuse reuse;
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(parse(&reuse, matched), fresh) << round;
        EXPECT_TRUE(matched) << round;
    }
}

// An instance's earlier parses leave nothing that changes a later one: with
// any budget, also one that runs out midway through the matches, a parse
// finds and spends what a fresh parse with that budget does.
TEST(PatternWorkBudget, WhatEarlierParsesFoundCostsAFreshParsesSteps) {
    const std::string text = "1 22 333 4444 55555";
    auto parse = [&text](long long steps, PatternReuse* reuse) {
        PatternWorkBudget budget(steps, reuse);
        std::vector<std::string> found = RegexSearchAll(text, "\\d+");
        found.push_back(RegexSearchFirst(text, "\\d{3}"));
        found.push_back(RegexFullMatch("4444", "\\d+") ? "full" : "none");
        return std::make_pair(found, budget.Spent());
    };
    const long long whole = parse(kPatternStepsPerParse, nullptr).second;
    ASSERT_GT(whole, 2);
    PatternReuse reuse;
    parse(kPatternStepsPerParse, &reuse);
    for (long long steps = 0; steps <= whole + 1; ++steps) {
        EXPECT_EQ(parse(steps, &reuse), parse(steps, nullptr)) << steps;
    }
}

// An instance's parses that keep few and many matches, in any order, find
// and spend what fresh parses do: what a large parse kept leaves nothing
// for a small one after it, and the reverse.
TEST(PatternWorkBudget, ParsesOfAnyNumberOfMatchesFindWhatFreshParsesFind) {
    auto parse = [](int texts, PatternReuse* reuse) {
        PatternWorkBudget budget(kPatternStepsPerParse, reuse);
        std::vector<std::string> found;
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < texts; ++i) {
                const std::string text = "line " + std::to_string(i * 7) + " of " + std::to_string(texts);
                found.push_back(RegexSearchFirst(text, "\\d+"));
                found.push_back(RegexFullMatch(text, "line \\d+ of \\d+") ? "full" : "none");
            }
        }
        return std::make_pair(found, budget.Spent());
    };
    PatternReuse reuse;
    for (const int texts : {1, 40, 3, 200, 17, 2500, 5, 90}) {
        EXPECT_EQ(parse(texts, &reuse), parse(texts, nullptr)) << texts;
    }
}

// A budget opened inside another gets at most what that one has left and
// charges it what it spent.
TEST(PatternWorkBudget, NestedBudgetsShareTheOuterOne) {
    const std::string text(60, '<');
    PatternWorkBudget outer(1000);
    {
        PatternWorkBudget inner(600);
        EXPECT_FALSE(RegexFullMatch(text, "(<|<<)*[A-Z]{50}"));
        EXPECT_EQ(inner.Spent(), 600);
    }
    EXPECT_EQ(outer.Spent(), 600);
    {
        PatternWorkBudget inner(600);
        EXPECT_FALSE(RegexFullMatch(text, "(<|<<)*[A-Z]{50}"));
        EXPECT_EQ(inner.Spent(), 400);
    }
    EXPECT_TRUE(outer.Exhausted());
}

// Parses run in parallel on distinct instances: each thread has its own
// budget, and spending one leaves the other whole.
TEST(PatternWorkBudget, EachThreadHasItsOwn) {
    const std::string text(60, '<');
    auto spend = [&text](long long steps, long long& spent) {
        PatternWorkBudget budget(steps);
        RegexFullMatch(text, "(<|<<)*[A-Z]{50}");
        spent = budget.Spent();
    };
    long long first = 0;
    long long second = 0;
    std::thread one(spend, 100000, std::ref(first));
    std::thread two(spend, 200000, std::ref(second));
    one.join();
    two.join();
    EXPECT_EQ(first, 100000);
    EXPECT_EQ(second, 200000);
}

}  // namespace
}  // namespace sft
}  // namespace korvanto
