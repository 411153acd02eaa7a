#include "parser/engine/separators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace korvanto {
namespace sft {
namespace {

// What the index finds in one text for the alternatives, as a list.
SeparatorOccurrences Found(SeparatorIndex::TextOccurrences& indexed, const std::vector<std::string>& alternatives) {
    SeparatorTexts texts(alternatives);
    SeparatorOccurrences spare;
    const OccurrenceView found = indexed.Find(texts, spare);
    return SeparatorOccurrences(found.begin(), found.end());
}

// A specification's numbering of its declared lists, sealed.
std::shared_ptr<const SeparatorNumbers> SealedNumbering(const std::vector<std::vector<std::string>>& lists) {
    auto declared = std::make_shared<SeparatorNumbers>();
    for (const auto& list : lists) declared->Number(list);
    declared->Seal();
    return declared;
}

// spanStart, spanEnd, valueStart, valueEnd, priority, reliable
using Place = std::tuple<int, int, int, int, int, bool>;

std::vector<Place> PlacesOf(const std::vector<Candidate>& candidates) {
    std::vector<Place> places;
    for (const Candidate& c : candidates) {
        places.emplace_back(c.spanStart, c.spanEnd, c.valueStart, c.valueEnd, c.priority, c.isReliable);
    }
    return places;
}

// Separator-only pairings (no length, nothing included) of one text between
// 0 and an upper bound, one pairing mode per case.
struct PairingCase {
    const char* name;
    SeparatorOccurrences starts;
    SeparatorOccurrences ends;
    PairingMode mode;
    std::vector<Place> expected;
};

void ExpectPairings(const std::vector<PairingCase>& cases, const std::string& text, int upper) {
    for (const PairingCase& c : cases) {
        EXPECT_EQ(PlacesOf(PairSeparators(c.starts, c.ends, -1, text, false, false, 0, upper, c.mode)), c.expected)
            << c.name;
    }
}

TEST(FindSeparatorsTest, FirstAlternativeKeepsAPositionAndOccurrencesOfOneDoNotOverlap) {
    struct Case {
        std::string text;
        std::vector<std::string> alternatives;
        SeparatorOccurrences expected;
    };
    const Case cases[] = {
        {"a|b|c", {"|"}, {{1, 2}, {3, 4}}},
        {"aaaa", {"aa"}, {{0, 2}, {2, 4}}},
        {"x||y", {"||", "|"}, {{1, 3}, {2, 3}}},
        {"x||y", {"|", "||"}, {{1, 2}, {2, 3}}},
        {"abc", {"", "b", ""}, {{1, 2}}},
        {"abc", {"z"}, {}},
        {"|a|", {"|"}, {{0, 1}, {2, 3}}},
        {"a|", {"|x", "a|"}, {{0, 2}}},
        {"", {"a"}, {}},
        {"aaaaaaa", {"aaa"}, {{0, 3}, {3, 6}}},
        {"xabcdabce", {"abce", "abcd"}, {{1, 5}, {5, 9}}},
        {"abcab", {"abc", "abx", "cab"}, {{0, 3}, {2, 5}}},
        {"ab", {"abc"}, {}},
        {"abab", {"ab", "a", "b"}, {{0, 2}, {1, 2}, {2, 4}, {3, 4}}},
        {"a|b", {"#", "|", ";"}, {{1, 2}}},
        {"a;b;", {";", "|", ";"}, {{1, 2}, {3, 4}}},
        {"ab|", {"|", "b|", "ab|"}, {{0, 3}, {1, 3}, {2, 3}}},
        {"\nDAQ1\nDAQ2", {"\nDAQ", "DLDAQ"}, {{0, 4}, {5, 9}}},
        {"#9#0#x#a", {"#0", "#1", "#2", "#3", "#4", "#5", "#6", "#7", "#8", "#9", "#a"}, {{0, 2}, {2, 4}, {6, 8}}},
        // Past a few texts absent from it, a text is searched for where its
        // first bytes stand.
        {"xabcdabcf|abce",
         {"#1", "#2", "#3", "#4", "#5", "#6", "#7", "#8", "abce", "abcd", "abc", "bc"},
         {{1, 5}, {2, 4}, {5, 8}, {6, 8}, {10, 14}, {11, 13}}},
    };
    // Declared separators are found all at once in a text; those a parse
    // meets later one by one. The declared numbering holds the texts of two
    // cases in three, so some lists mix both kinds.
    auto declared = std::make_shared<SeparatorNumbers>();
    for (size_t i = 0; i < std::size(cases); ++i) {
        if (i % 3 != 2) declared->Number(cases[i].alternatives);
    }
    declared->Seal();
    SeparatorIndex plain;
    SeparatorIndex sealed;
    sealed.NumberAfter(declared);
    // A short text asked for a declared text or two searches for each
    // alone; one asked for more finds them all in one scan.
    SeparatorIndex scanned;
    scanned.NumberAfter(declared);
    // Each case asked twice: the second answer comes from what the index
    // kept for that text and those alternatives.
    for (int round = 0; round < 2; ++round) {
        for (SeparatorIndex* index : {&plain, &sealed, &scanned}) {
            for (const Case& c : cases) {
                EXPECT_EQ(FindSeparators(c.text, c.alternatives), c.expected) << c.text;
                SeparatorIndex::TextOccurrences& indexed = index->For(c.text);
                if (index == &scanned) {
                    for (const Case& other : cases) Found(indexed, other.alternatives);
                }
                EXPECT_EQ(*indexed.Text(), c.text);
                EXPECT_EQ(Found(indexed, c.alternatives), c.expected)
                    << c.text << (index == &plain ? "" : index == &sealed ? " sealed" : " scanned") << " round "
                    << round;
            }
        }
    }
}

TEST(SeparatorIndexTest, WhatATextFoundBeforeItsScanStaysInPlace) {
    const std::vector<std::vector<std::string>> lists = {{"<<"}, {"<"}, {"|"}, {"<|"}};
    const std::string text = "AB<<CD<E<<<|F";
    SeparatorIndex index;
    index.NumberAfter(SealedNumbering(lists));
    SeparatorIndex::TextOccurrences& indexed = index.For(text);
    std::vector<SeparatorTexts> texts(lists.begin(), lists.end());
    std::vector<SeparatorOccurrences> spares(lists.size());
    std::vector<OccurrenceView> views;
    // The later lists make the text scanned; the first views are read after.
    for (size_t i = 0; i < lists.size(); ++i) views.push_back(indexed.Find(texts[i], spares[i]));
    for (size_t i = 0; i < lists.size(); ++i) {
        EXPECT_EQ(SeparatorOccurrences(views[i].begin(), views[i].end()), FindSeparators(text, lists[i]))
            << lists[i].front();
        EXPECT_EQ(Found(indexed, lists[i]), FindSeparators(text, lists[i])) << lists[i].front();
    }
}

TEST(SeparatorIndexTest, KeepsEveryTextApartAndForgetsOnlyWhatItCanFindAgain) {
    SeparatorIndex index;
    // More texts and more alternatives than the index keeps; the texts have
    // one length and differ in where their separators stand.
    std::vector<std::string> alternatives;
    for (int i = 0; i < 5000; ++i) alternatives.push_back(std::to_string(i));
    for (int round = 0; round < 3; ++round) {
        for (size_t n = 0; n < 20; ++n) {
            std::string text(20, 'a');
            text[n] = '|';
            text[19 - n] = '1';
            text[(n + 7) % 20] = '2';
            EXPECT_EQ(Found(index.For(text), {"|"}), FindSeparators(text, {"|"})) << text;
            EXPECT_EQ(Found(index.For(text), alternatives), FindSeparators(text, alternatives)) << text;
        }
    }
}

TEST(SeparatorIndexTest, APartOfATextFindsWhatASearchOfThePartFinds) {
    // A part takes its declared separators from what its whole text found:
    // those that cross the part's edges are not its own, and occurrences of
    // a separator that may overlap itself ("aa", "aba") are chosen afresh
    // from the part's start.
    const std::vector<std::vector<std::string>> lists = {{"aa"}, {"aba", "|"}, {"\nD", "b|"}, {"||"}};
    const auto declared = SealedNumbering(lists);
    const std::string whole = "aaaba|b||\nDaabaa|";
    SeparatorIndex index;
    index.NumberAfter(declared);
    for (size_t from = 0; from < whole.size(); ++from) {
        for (size_t length = 1; from + length <= whole.size(); ++length) {
            const std::string part = whole.substr(from, length);
            // As a field's text is searched before the parts its children
            // are cut from: for every list, or (in an index of its own) for
            // one list only, so that it has searched for its texts alone.
            SeparatorIndex alone;
            alone.NumberAfter(declared);
            Found(alone.For(whole), lists.front());
            for (const auto& list : lists) Found(index.For(whole), list);
            for (SeparatorIndex* searched : {&index, &alone}) {
                for (const auto& list : lists) {
                    EXPECT_EQ(Found(searched->For(part), list), FindSeparators(part, list))
                        << "part at " << from << " of length " << length << ", " << list.front()
                        << (searched == &alone ? ", whole asked for one list" : "");
                }
            }
        }
    }
}

TEST(SeparatorNumbersTest, EqualListsShareANumberAndAFullNumberingGivesNone) {
    SeparatorNumbers numbers;
    const uint32_t bar = numbers.Number(std::vector<std::string>{"|"});
    const uint32_t barSemicolon = numbers.Number(std::vector<std::string>{"|", ";"});
    EXPECT_NE(bar, SeparatorNumbers::kNone);
    EXPECT_NE(bar, barSemicolon);
    EXPECT_EQ(numbers.Number(std::vector<std::string>{"|"}), bar);
    // Order and repeats make another list, but the texts keep their numbers.
    const uint32_t semicolonBar = numbers.Number(std::vector<std::string>{";", "|", ";"});
    EXPECT_NE(semicolonBar, barSemicolon);
    EXPECT_EQ(numbers.TextsOf(semicolonBar), (std::vector<uint32_t>{1, 0, 1}));
    EXPECT_EQ(numbers.Text(numbers.TextsOf(barSemicolon)[1]), ";");
    EXPECT_NE(numbers.Number(std::vector<std::string>{}), SeparatorNumbers::kNone);

    std::vector<std::string> many;
    for (int i = 0; i < 5000; ++i) many.push_back(std::to_string(i));
    EXPECT_EQ(numbers.Number(many), SeparatorNumbers::kNone);
    EXPECT_LE(numbers.TextCount(), 4096u);
    EXPECT_EQ(numbers.Number(std::vector<std::string>{"|", ";"}), barSemicolon);
}

TEST(SeparatorNumbersTest, AParseKeepsTheDeclaredNumbersAndNumbersNewTextsAfterThem) {
    auto declared = std::make_shared<SeparatorNumbers>();
    SeparatorTexts bar{"|"};
    SeparatorTexts barSemicolon{"|", ";"};
    const uint32_t barNumber = declared->Number(bar);
    const uint32_t barSemicolonNumber = declared->Number(barSemicolon);

    SeparatorNumbers parse(declared);
    SeparatorTexts copied = barSemicolon;  // as a run copies the declared options
    EXPECT_EQ(parse.Number(copied), barSemicolonNumber);
    EXPECT_EQ(parse.Number(std::vector<std::string>{"|"}), barNumber);
    const uint32_t hash = parse.Number(std::vector<std::string>{"#", "|"});
    EXPECT_GT(hash, barSemicolonNumber);
    EXPECT_EQ(parse.TextsOf(hash), (std::vector<uint32_t>{2, 0}));
    EXPECT_EQ(parse.Text(2), "#");
    EXPECT_EQ(parse.Text(1), ";");
    EXPECT_EQ(declared->ListCount(), 2u);  // the declared numbers are only read

    // The texts found through the parse's index are those of the lists.
    SeparatorIndex index;
    index.NumberAfter(declared);
    SeparatorOccurrences spare;
    const std::string text = "a#b|c;d";
    for (SeparatorTexts* texts : {&bar, &barSemicolon, &copied}) {
        const OccurrenceView found = index.For(text).Find(*texts, spare);
        EXPECT_EQ(SeparatorOccurrences(found.begin(), found.end()), FindSeparators(text, *texts));
    }
}

// Copies share one list: a change to one of them must reach no other, and
// a list handed to a store stays readable by every copy.
TEST(SeparatorTextsTest, CopiesShareTheListUntilOneOfThemChanges) {
    using List = std::vector<std::string>;
    struct Case {
        const char* name;
        void (*change)(SeparatorTexts&);
        List expected;
    };
    const Case cases[] = {
        {"appended", [](SeparatorTexts& t) { t.push_back("#"); }, {"|", ";", "#"}},
        {"assigned a list", [](SeparatorTexts& t) { t = List{"#"}; }, {"#"}},
        {"assigned braces", [](SeparatorTexts& t) { t = {"#", "|"}; }, {"#", "|"}},
    };
    for (const Case& c : cases) {
        SeparatorTexts declared{"|", ";"};
        SeparatorTexts copy = declared;
        SeparatorTexts other = copy;
        c.change(copy);
        EXPECT_EQ(copy, c.expected) << c.name;
        EXPECT_EQ(declared, (List{"|", ";"})) << c.name;
        EXPECT_EQ(other, (List{"|", ";"})) << c.name;
        EXPECT_NE(copy, other) << c.name;
    }

    // A list of its own is appended to in place; a separate equal list is equal.
    SeparatorTexts own{"|"};
    own.push_back(";");
    EXPECT_EQ(own, (SeparatorTexts{"|", ";"}));

    std::vector<std::shared_ptr<const SeparatorTexts::List>> store;
    SeparatorTexts copy;
    {
        SeparatorTexts declared{"|", ";"};
        declared.KeepIn(store);
        copy = declared;
        SeparatorTexts moved = std::move(declared);
        EXPECT_EQ(declared, (List{"|", ";"}));  // NOLINT: a move leaves the texts readable
        copy.push_back("#");
        EXPECT_EQ(moved, (List{"|", ";"}));
    }
    EXPECT_EQ(copy, (List{"|", ";", "#"}));
    ASSERT_EQ(store.size(), 1u);
    EXPECT_EQ(*store.front(), (List{"|", ";"}));
}

// The average length is kept with the texts: every way of changing them
// must give the new texts' average, and a copy keeps its own.
TEST(SeparatorTextsTest, AverageLengthFollowsEveryChangeAndSkipsEmptyTexts) {
    using List = std::vector<std::string>;
    struct Case {
        const char* name;
        void (*change)(SeparatorTexts&);
        int expected;
    };
    const Case cases[] = {
        {"unchanged", [](SeparatorTexts&) {}, 2},
        {"appended", [](SeparatorTexts& t) { t.push_back("#####"); }, 3},
        {"appended an empty text", [](SeparatorTexts& t) { t.push_back(""); }, 2},
        {"assigned a list", [](SeparatorTexts& t) { t = List{"####", "", "##"}; }, 3},
        {"assigned braces", [](SeparatorTexts& t) { t = {"#", "##"}; }, 1},
        {"assigned the same", [](SeparatorTexts& t) { t = List{"|", "|;;"}; }, 2},
        {"assigned only empty texts", [](SeparatorTexts& t) { t = List{"", ""}; }, 0},
        {"assigned nothing", [](SeparatorTexts& t) { t = List{}; }, 0},
    };
    for (const Case& c : cases) {
        SeparatorTexts declared{"|", "|;;"};
        SeparatorTexts copy = declared;
        c.change(copy);
        EXPECT_EQ(copy.AverageLength(), c.expected) << c.name;
        EXPECT_EQ(declared.AverageLength(), 2) << c.name;
    }
    EXPECT_EQ(SeparatorTexts().AverageLength(), 0);
    EXPECT_EQ((SeparatorTexts{"", "abc"}).AverageLength(), 3);
}

TEST(SeparatorIndexTest, TextsChangedAfterTheirFirstSearchAreSearchedAgain) {
    const std::string text = "a|b;c#d";
    struct Case {
        const char* name;
        void (*change)(SeparatorTexts&);
        SeparatorOccurrences expected;
    };
    const Case cases[] = {
        {"assigned a list", [](SeparatorTexts& t) { t = std::vector<std::string>{";"}; }, {{3, 4}}},
        {"assigned braces", [](SeparatorTexts& t) { t = {"#", "|"}; }, {{1, 2}, {5, 6}}},
        {"appended", [](SeparatorTexts& t) { t.push_back("#"); }, {{1, 2}, {5, 6}}},
        {"assigned the same", [](SeparatorTexts& t) { t = std::vector<std::string>{"|"}; }, {{1, 2}}},
    };
    for (const Case& c : cases) {
        SeparatorIndex index;
        SeparatorTexts texts{"|"};
        SeparatorOccurrences spare;
        const OccurrenceView first = index.For(text).Find(texts, spare);
        EXPECT_EQ(SeparatorOccurrences(first.begin(), first.end()), (SeparatorOccurrences{{1, 2}})) << c.name;
        const uint32_t before = index.Number(texts);
        c.change(texts);
        const OccurrenceView again = index.For(text).Find(texts, spare);
        EXPECT_EQ(SeparatorOccurrences(again.begin(), again.end()), c.expected) << c.name;
        EXPECT_EQ(index.Number(texts) == before, texts == std::vector<std::string>{"|"}) << c.name;
        // A copy keeps the number; another index numbers the texts anew.
        SeparatorTexts copy = texts;
        EXPECT_EQ(index.Number(copy), index.Number(texts)) << c.name;
        SeparatorIndex other;
        other.Number(copy);
        const OccurrenceView elsewhere = other.For(text).Find(copy, spare);
        EXPECT_EQ(SeparatorOccurrences(elsewhere.begin(), elsewhere.end()), c.expected) << c.name;
    }
}

TEST(SeparatorIndexTest, SharedCopiesHoldTheBytesOfTheTextAskedFor) {
    // Texts of one length that differ in their bytes, asked one after the
    // other and again; one of them has an entry whose copy it shares.
    SeparatorIndex index;
    const std::string indexed = "ab|cd|ef|g";
    index.For(indexed);
    const std::string texts[] = {"0123456789", "abcdefghij", "0123456789", indexed, "abcdefghij", "", indexed};
    for (const std::string& text : texts) {
        const std::shared_ptr<const std::string> copy = index.SharedCopy(text);
        ASSERT_TRUE(copy);
        EXPECT_EQ(*copy, text);
        EXPECT_EQ(index.SharedCopy(text), copy) << text;
    }
    EXPECT_EQ(index.SharedCopy(indexed), index.For(indexed).Text());
    // A new run starts without the copies of the last one.
    const std::shared_ptr<const std::string> before = index.SharedCopy("0123456789");
    index.NumberAfter(nullptr);
    EXPECT_NE(index.SharedCopy("0123456789"), before);
}

TEST(CutTextTest, NeverReadsOutsideAndRunsToTheEndWhenReversed) {
    EXPECT_EQ(CutText("abcdef", 1, 3), "bc");
    EXPECT_EQ(CutText("abcdef", 4, 2), "ef");
    EXPECT_EQ(CutText("abcdef", -3, 2), "ab");
    EXPECT_EQ(CutText("abcdef", 4, 99), "ef");
    EXPECT_EQ(CutText("abcdef", 9, 12), "");
}

TEST(PairSeparatorsTest, PairsEveryStartWithEveryLaterEndAndTheUpperBound) {
    const std::string text = "ab|def|h;jkl";
    const std::vector<Candidate> made = PairSeparators({{2, 3}, {6, 7}}, {{9, 10}}, -1, text, false, false, 0, 12,
                                                       kPairFree);
    const std::vector<Place> expected = {
        {0, 10, 0, 9, 15, false},  {0, 12, 0, 12, 14, false}, {2, 10, 3, 9, 25, true},
        {2, 12, 3, 12, 14, false}, {6, 10, 7, 9, 25, true},   {6, 12, 7, 12, 14, false},
    };
    EXPECT_EQ(PlacesOf(made), expected);
    EXPECT_EQ(made[2].rawValue, "def|h;");
    EXPECT_EQ(made[2].value, "def|h;");
    // Separators of equal length cost nothing; a boundary adds the other's length.
    EXPECT_EQ(made[2].separatorLength, 0);
    EXPECT_EQ(made[0].separatorLength, 1);
}

TEST(PairSeparatorsTest, IncludedSeparatorsWidenTheValue) {
    const std::string text = "x<ab>y";
    const std::vector<Candidate> made = PairSeparators({{1, 2}}, {{4, 5}}, -1, text, true, true, 0, 6, kPairFree);
    // After the two pairs of the lower bound.
    ASSERT_EQ(made.size(), 4u);
    EXPECT_EQ(made[2].rawValue, "<ab>");
    EXPECT_EQ(made[2].valueStart, 1);
    EXPECT_EQ(made[2].valueEnd, 5);
}

TEST(PairSeparatorsTest, ParentSeparatorModesPairEachStartOnce) {
    // Text "a|bc|de|f", 9 bytes.
    const std::vector<PairingCase> cases = {
        // The start boundary joins; no end boundary; each start takes its first end.
        {"start mode", {{1, 2}, {4, 5}}, {{4, 5}, {7, 8}}, kPairParentStart,
         {{0, 5, 0, 4, 25, true}, {1, 5, 2, 4, 25, true}, {4, 8, 5, 7, 25, true}}},
        // A start running past the last end's start is dropped.
        {"start mode drops late starts", {{1, 2}, {7, 8}}, {{4, 5}}, kPairParentStart,
         {{0, 5, 0, 4, 23, true}, {1, 5, 2, 4, 23, true}}},
        {"start mode without ends", {{1, 2}}, {}, kPairParentStart, {}},
        // An end inside the first start is dropped; the end boundary joins.
        {"end mode", {{1, 2}}, {{0, 2}, {4, 5}}, kPairParentEnd, {{1, 5, 2, 4, 23, true}}},
        {"end mode without starts", {}, {{4, 5}}, kPairParentEnd, {}},
        // Only ends beginning inside the first start are dropped: one that
        // touches it stays, and later starts keep every end.
        {"end mode keeps a touching end", {{1, 2}, {4, 5}}, {{0, 1}, {1, 3}, {2, 3}, {7, 8}}, kPairParentEnd,
         {{1, 3, 2, 2, 25, true}, {4, 8, 5, 7, 25, true}}},
    };
    ExpectPairings(cases, "a|bc|de|f", 9);
}

TEST(PairSeparatorsTest, LengthCutsFromOneSide) {
    struct Case {
        const char* name;
        SeparatorOccurrences starts;
        SeparatorOccurrences ends;
        int length;
        bool included;
        int lower;
        int upper;
        std::vector<Place> expected;
        std::vector<std::string> texts;
        PairingMode mode = kPairFree;
    };
    // Text "0123|5678|", 10 bytes.
    const Case cases[] = {
        {"after each start", {{4, 5}, {9, 10}}, {}, 3, false, 0, 10,
         {{4, 8, 5, 8, 22, true}, {9, 10, 10, 10, 22, false}}, {"567", ""}},
        {"start included", {{4, 5}}, {}, 3, true, 0, 10, {{4, 7, 4, 7, 21, true}}, {"|56"}},
        {"before each end", {}, {{4, 5}, {9, 10}}, 3, false, 2, 10,
         {{2, 5, 2, 4, 20, false}, {6, 10, 6, 9, 20, true}}, {"23", "678"}},
        {"end included", {}, {{4, 5}}, 2, true, 0, 10, {{3, 5, 3, 5, 20, true}}, {"3|"}},
        {"no separators, clipped length", {}, {}, 30, false, 6, 10, {{6, 10, 6, 10, 20, true}}, {"678|"}},
        {"no separators, length 0", {}, {}, 0, false, 3, 10, {{3, 3, 3, 3, 20, true}}, {""}},
        {"no separators, no length", {}, {}, -1, false, 0, 10, {}, {}},
        // A parent's end separators without a start to follow cut nothing.
        {"parent's ends without a start", {}, {{4, 5}}, 3, false, 0, 10, {{0, 3, 0, 3, 20, true}}, {"012"},
         kPairParentEnd},
    };
    for (const Case& c : cases) {
        const std::vector<Candidate> made =
            PairSeparators(c.starts, c.ends, c.length, "0123|5678|", c.included, c.included, c.lower, c.upper,
                           c.mode);
        EXPECT_EQ(PlacesOf(made), c.expected) << c.name;
        std::vector<std::string> texts;
        for (const Candidate& candidate : made) texts.push_back(candidate.rawValue);
        EXPECT_EQ(texts, c.texts) << c.name;
    }
}

TEST(PairSeparatorsTest, OnlyAdjacentEqualPairsAreDropped) {
    // With the start included, the start boundary at 0 and the occurrence at 0
    // make the same pair one after the other.
    const std::vector<Candidate> adjacent =
        PairSeparators({{0, 1}}, {{4, 5}}, -1, "|abc|", true, false, 0, 5, kPairParentStart);
    EXPECT_EQ(PlacesOf(adjacent), (std::vector<Place>{{0, 5, 0, 4, 23, true}}));
    // With the upper bound as a second end, equal pairs are no longer neighbours.
    const std::vector<Candidate> apart = PairSeparators({{0, 1}}, {{4, 5}}, -1, "|abc|", true, false, 0, 5, kPairFree);
    EXPECT_EQ(PlacesOf(apart), (std::vector<Place>{{0, 5, 0, 4, 24, true},
                                                   {0, 5, 0, 5, 13, false},
                                                   {0, 5, 0, 4, 14, false},
                                                   {0, 5, 0, 5, 13, false}}));
}

TEST(PairSeparatorsTest, PairsOutsideTheRangeAreNotReliableAndNotRaised) {
    const std::vector<Candidate> made =
        PairSeparators({{1, 2}, {6, 7}}, {{4, 5}, {9, 10}}, -1, "a|bc|d|fg|", false, false, 0, 8, kPairParentStart);
    // The start at 6 pairs only with the end at 9, which lies past the bound 8.
    EXPECT_EQ(PlacesOf(made), (std::vector<Place>{{0, 5, 0, 4, 25, true},
                                                   {1, 5, 2, 4, 25, true},
                                                   {6, 10, 7, 9, 12, false}}));
}

// The bounds stand among the occurrences where a sort by start puts them:
// the upper bound after an end that starts at it and before the ends past
// it, which it then comes first among for a start that ends after them.
TEST(PairSeparatorsTest, BoundsStandAmongTheOccurrencesByStart) {
    // Text "ab|cd|ef|gh|", 12 bytes; the upper bound is 8.
    const std::vector<PairingCase> cases = {
        {"an end at the upper bound",
         {{2, 3}},
         {{5, 6}, {8, 9}},
         kPairFree,
         {{0, 6, 0, 5, 15, false},
          {0, 9, 0, 8, 2, false},
          {0, 8, 0, 8, 13, false},
          {2, 6, 3, 5, 25, true},
          {2, 9, 3, 8, 12, false},
          {2, 8, 3, 8, 13, false}}},
        {"ends on both sides of the upper bound",
         {{2, 3}, {6, 7}},
         {{5, 6}, {9, 10}},
         kPairParentEnd,
         {{2, 6, 3, 5, 25, true}, {6, 8, 7, 8, 25, true}}},
        {"a start past the upper bound", {{2, 3}, {9, 10}}, {{5, 6}}, kPairParentEnd, {{2, 6, 3, 5, 24, true}}},
        {"a start at the lower bound",
         {{0, 1}, {3, 4}},
         {{5, 6}, {11, 12}},
         kPairFree,
         {{0, 6, 1, 5, 26, true},
          {0, 8, 1, 8, 15, false},
          {0, 12, 1, 11, 11, false},
          {0, 6, 0, 5, 16, false},
          {0, 8, 0, 8, 15, false},
          {0, 12, 0, 11, 1, false},
          {3, 6, 4, 5, 26, true},
          {3, 8, 4, 8, 15, false},
          {3, 12, 4, 11, 11, false}}},
    };
    ExpectPairings(cases, "ab|cd|ef|gh|", 8);
}

TEST(PairSeparatorsTest, SeparatorsThatTouchPairIntoAnEmptyValueBetweenThem) {
    const std::string text = "a||b";
    const SeparatorOccurrences bars = FindSeparators(text, {"|"});
    const std::vector<Candidate> made = PairSeparators(bars, bars, -1, text, false, false, 0, 4, kPairFree);
    EXPECT_EQ(PlacesOf(made), (std::vector<Place>{{0, 2, 0, 1, 16, false},
                                                   {0, 3, 0, 2, 15, false},
                                                   {0, 4, 0, 4, 14, false},
                                                   {1, 3, 2, 2, 26, true},
                                                   {1, 4, 2, 4, 15, false},
                                                   {2, 4, 3, 4, 16, false}}));
    EXPECT_EQ(made[3].rawValue, "");
}

// n end separators, then n start separators: the start boundary pairs with
// every end, and every start with the upper bound alone, so the list stays
// short and shows which occurrences took part.
std::vector<Candidate> PairEndsBeforeStarts(int n) {
    const std::string text = std::string(static_cast<size_t>(n), ';') + std::string(static_cast<size_t>(n), '|');
    return PairSeparators(FindSeparators(text, {"|"}), FindSeparators(text, {";"}), -1, text, false, false, 0,
                          static_cast<int>(text.size()), kPairFree);
}

TEST(PairSeparatorsTest, EveryOccurrenceUpToTheBoundIsPairedAndNoneBeyondIt) {
    const int bound = static_cast<int>(kMaxPairedOccurrences);
    // Sides around the room a copy holds in place, and around the bound.
    const int inPlace = static_cast<int>(kPairedOccurrencesInPlace);
    struct Case {
        int occurrences;
        int lastStartPaired;
    };
    const Case cases[] = {{10, 19},
                          {inPlace, 2 * inPlace - 1},
                          {inPlace + 1, 2 * inPlace + 1},
                          {bound, 2 * bound - 1},
                          {bound + 1, 2 * bound},
                          {5 * bound, 6 * bound - 1}};
    for (const Case& c : cases) {
        const std::vector<Candidate> made = PairEndsBeforeStarts(c.occurrences);
        const int paired = std::min(c.occurrences, bound);
        EXPECT_EQ(made.size(), static_cast<size_t>(2 * paired + 1)) << c.occurrences;
        EXPECT_EQ(made.back().spanStart, c.lastStartPaired) << c.occurrences;
    }
}

// A parent's starts that must not run past the last end are copied, in
// place up to a room's worth and on the heap beyond: every start before the
// end pairs with it, and none after it.
TEST(PairSeparatorsTest, AParentsStartsBeforeTheLastEndAreAllKept) {
    const int inPlace = static_cast<int>(kPairedOccurrencesInPlace);
    for (const int n : {inPlace - 1, inPlace, inPlace + 1, 4 * inPlace}) {
        // n starts, the end, then one more start past it.
        const std::string text = std::string(static_cast<size_t>(n), '|') + ";|";
        const std::vector<Candidate> made =
            PairSeparators(FindSeparators(text, {"|"}), FindSeparators(text, {";"}), -1, text, false, false, 0,
                           static_cast<int>(text.size()), kPairParentStart);
        // The boundary at 0 and each start before the end.
        ASSERT_EQ(made.size(), static_cast<size_t>(n + 1)) << n;
        EXPECT_EQ(made.back().spanStart, n - 1) << n;
        EXPECT_EQ(made.back().spanEnd, n + 1) << n;
    }
}

TEST(PairSeparatorsTest, CandidatesShareOneCopyOfTheText) {
    // 200 separators after a megabyte: copied cuts would take gigabytes.
    const std::string text = std::string(1 << 20, 'x') + std::string(200, '|');
    const std::vector<Candidate> made = PairSeparators(FindSeparators(text, {"|"}), FindSeparators(text, {"|"}), -1,
                                                       text, true, true, 0, static_cast<int>(text.size()), kPairFree);
    ASSERT_GT(made.size(), 20000u);
    const char* first = made.front().rawValue.view().data() - made.front().valueStart;
    for (const Candidate& c : made) {
        ASSERT_EQ(c.rawValue.view(), std::string_view(text).substr(static_cast<size_t>(c.valueStart),
                                                                    static_cast<size_t>(c.valueEnd - c.valueStart)));
        if (!c.rawValue.empty()) {
            ASSERT_EQ(c.rawValue.view().data() - c.valueStart, first);
        }
        ASSERT_EQ(c.value, c.rawValue);
    }
}

}  // namespace
}  // namespace sft
}  // namespace korvanto
