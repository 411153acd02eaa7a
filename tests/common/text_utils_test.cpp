#include "parser/engine/text_utils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using korvanto::sft::PatternWorkBudget;
using korvanto::sft::ReadWholeFile;
using korvanto::sft::RegexFullMatch;
using korvanto::sft::RegexSearchAll;
using korvanto::sft::RegexSearchFinds;
using korvanto::sft::RegexSearchFirst;
using korvanto::sft::SplitByChar;
using korvanto::sft::SplitByString;
using List = std::vector<std::string>;

namespace {

TEST(SplitByChar, KeepsEveryEmptySegment) {
    struct Case {
        std::string text;
        List parts;
    } cases[] = {
        {"", {""}},
        {"a", {"a"}},
        {"a\nb", {"a", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\n", {"a", ""}},
        {"\na", {"", "a"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitByChar(c.text, '\n'), c.parts) << c.text;
}

TEST(SplitByString, DropsOnlyTheTrailingEmptySegment) {
    struct Case {
        std::string text, separator;
        List parts;
    } cases[] = {
        {"", "&&", {}},
        {"a&&b", "&&", {"a", "b"}},
        {"a&&", "&&", {"a"}},
        {"&&a", "&&", {"", "a"}},
        {"a&&&&b", "&&", {"a", "", "b"}},
        {"a&&&b", "&&", {"a", "&b"}},  // the leftmost occurrence wins
        {"xfieldsplityfieldsplit", "fieldsplit", {"x", "y"}},
        {"abc", "", {"abc"}},  // an empty separator must not loop
    };
    for (const auto& c : cases) EXPECT_EQ(SplitByString(c.text, c.separator), c.parts) << c.text;
}

// Each row pins one construct to its ECMAScript meaning.
TEST(RegexFullMatch, EcmaScriptMeaning) {
    struct Case {
        const char* pattern;
        std::string text;
        bool matches;
        const char* why;
    } cases[] = {
        {"\\d+", "123", true, "digits"},
        {"\\d+", "a123", false, "a full match, not a search"},
        {"(", "(", false, "malformed pattern"},
        {"a|ab", "ab", true, "alternation backtracks to cover the whole text"},
        {".", "\n", false, "dot does not match a line feed"},
        {".", "\r", false, "dot does not match a carriage return"},
        {".", "\xe9", true, "a byte is a character"},
        {"a$", "a\n", false, "dollar only at the very end"},
        {"(a)?\\1b", "b", true, "back-reference to an unset group matches empty"},
        {"[^]+", "a\nb", true, "[^] is any byte"},
        {"[]", "a", false, "[] matches nothing"},
        {"\\x41", "A", true, "\\x takes two hex digits"},
        {"\\u0041", "A", true, "\\u takes four hex digits"},
        {"\\\\d", "\\d", true, "two backslashes stay a literal backslash"},
        {"[A-Z<]{2}", "P<", true, "class with filler"},
        {"ABC", "abc", false, "case-sensitive"},
        {"\\s", "\v", true, "vertical tab is white space"},
        // PCRE2 syntax that ECMAScript refuses or reads otherwise.
        {"(?i)abc", "ABC", false, "no flags inside a pattern: malformed"},
        {"(?i)abc", "abc", false, "malformed, so nothing matches"},
        {"A\\vB", "A\nB", false, "\\v is the vertical tab only"},
        {"A\\vB", "A\vB", true, "\\v is the vertical tab"},
        {"A\\hB", "AhB", true, "\\h is the letter h"},
        {"A(?<=A)B", "AB", false, "no lookbehind"},
        {"(?<n>a)", "a", false, "no named groups"},
        {"(?>a)", "a", false, "no atomic groups"},
        {"\\Aa\\z", "Aaz", true, "\\A and \\z are letters"},
        {"\\Qa.\\E", "a.", false, "\\Q ... \\E quotes nothing"},
        {"\\Qa.\\E", "QaxE", true, "\\Q and \\E are letters, '.' stays a wildcard"},
        {"a\\Kb", "aKb", true, "\\K is a letter"},
        {"\\R", "\n", false, "\\R is the letter R"},
        {"\\e", "e", true, "\\e is the letter e"},
        {"a{,3}", "a", false, "{,3} is no quantifier: malformed"},
        {"a{,3}", "a{,3}", false, "and no literal text either"},
    };
    // Alone, then twice under one budget: the second answer is the one the
    // budget kept.
    for (const auto& c : cases) EXPECT_EQ(RegexFullMatch(c.text, c.pattern), c.matches) << c.why;
    PatternWorkBudget budget;
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : cases) EXPECT_EQ(RegexFullMatch(c.text, c.pattern), c.matches) << c.why << round;
    }
}

TEST(RegexSearchAll, SuccessiveMatches) {
    struct Case {
        const char* pattern;
        std::string text;
        List matches;
        const char* why;
    } cases[] = {
        {"\\d+", "a1b22c333", {"1", "22", "333"}, "three runs in order"},
        {"\\d*", "12a34", {"12"}, "an empty match ends the search"},
        {"a*", "baaa", {}, "an empty match at the start ends it at once"},
        {"^\\d", "12", {"1", "2"}, "each later search starts a text of its own"},
        {"\\d", "", {}, "empty text"},
        {"\\\\d+", "x12", {"12"}, "a backslash pair collapses to one"},
        {"\\\\\\\\d+", "x12", {"12"}, "a run of four collapses to one"},
        {"(", "((", {}, "malformed pattern"},
    };
    // Alone, then twice under one budget: the second answers are the ones
    // the budget kept. The first match is the first of them; a search finds
    // one when there is any.
    auto first = [](const List& matches) { return matches.empty() ? std::string() : matches.front(); };
    for (const auto& c : cases) {
        EXPECT_EQ(RegexSearchAll(c.text, c.pattern), c.matches) << c.why;
        EXPECT_EQ(RegexSearchFirst(c.text, c.pattern), first(c.matches)) << c.why;
        EXPECT_EQ(RegexSearchFinds(c.text, c.pattern), !c.matches.empty()) << c.why;
    }
    PatternWorkBudget budget;
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : cases) {
            EXPECT_EQ(RegexSearchAll(c.text, c.pattern), c.matches) << c.why << round;
            EXPECT_EQ(RegexSearchFirst(c.text, c.pattern), first(c.matches)) << c.why << round;
            EXPECT_EQ(RegexSearchFinds(c.text, c.pattern), !c.matches.empty()) << c.why << round;
        }
    }
}

// Large texts do not overflow the stack (std::regex would), and the work of
// a lazy scan grows with the text, not its square: counted in steps on two
// sizes, four times apart.
TEST(Regex, LargeTextsMatchInWorkThatGrowsLinearly) {
    auto steps = [](size_t size) {
        std::string text(size, 'a');
        text[size / 2] = '\n';
        korvanto::sft::PatternWorkBudget budget(1LL << 40);
        EXPECT_FALSE(RegexFullMatch(text, "[\\s\\S]*?b"));
        EXPECT_TRUE(RegexSearchAll(text, "[\\s\\S]*?b").empty());
        EXPECT_TRUE(RegexFullMatch(text, "[\\s\\S]*?"));
        EXPECT_EQ(RegexSearchAll(text, "a*\\n").size(), 1u);
        // Deep group backtracking may exhaust the engine's limits: no match, no crash.
        RegexSearchAll(text, "(a|b)*?\\n");
        return budget.Spent();
    };
    const long long small = steps(1 << 18);
    const long long large = steps(1 << 20);
    EXPECT_GT(small, 0);
    EXPECT_LT(large, small * 8);
}

TEST(ReadWholeFile, ReadsUpToTheFirstZeroByte) {
    const std::string path = ::testing::TempDir() + "/read_whole_file.bin";
    {
        std::ofstream out(path, std::ios::binary);
        out.write("abc\0def", 7);
    }
    std::string text = "old";
    EXPECT_EQ(ReadWholeFile(path, text), 0);
    EXPECT_EQ(text, "abc");

    text = "kept";
    EXPECT_EQ(ReadWholeFile(path + ".missing", text), -1);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(ReadWholeFile(::testing::TempDir(), text), -1) << "a folder is not a file";
    EXPECT_EQ(text, "kept");
    std::remove(path.c_str());
}

}  // namespace
