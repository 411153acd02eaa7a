// Patterns are read by the ECMAScript grammar with its meaning. C++'s
// std::regex with std::regex::ECMAScript (libstdc++) is the oracle: a table
// of every construct and a few hundred generated patterns must be refused
// where it refuses them, and must give its full matches and its successive
// search matches (positions and texts) on short texts. Where libstdc++
// departs from ECMAScript, the last test pins the standard's meaning instead.
#include "parser/engine/ecma_pattern.h"
#include "parser/engine/text_utils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <string>
#include <utility>
#include <vector>

using korvanto::sft::RegexFullMatch;
using korvanto::sft::RegexSearchAll;
using korvanto::sft::RegexSearchAllSpans;
using korvanto::sft::TranslateEcmaPattern;
using Spans = std::vector<std::pair<size_t, size_t>>;
using List = std::vector<std::string>;

namespace {

// One pattern per construct, valid and not; texts below exercise them.
const char* const kConstructs[] = {
    // Alternatives, groups and empty parts.
    "a|b", "a|ab", "ab|a", "|a", "a|", "a||b", "", "()", "(?:)", "(a)(b)", "(a|b)+", "(?:ab)+", "((a)|b)+",
    "(a", "a)", ")", "(?", "(?:", "(?x)", "(?i)ab", "(?<n>a)", "(?P<n>a)", "(?>a)", "(?|a)", "(?#c)", "(?=a",
    // Quantifiers, greedy and lazy, and what is not one.
    "a*", "a+", "a?", "a*?", "a+?", "a??", "a{2}", "a{2,}", "a{1,2}", "a{0}", "a{0,1}", "a{2}?", "a{1,}?",
    "a{1,3}?", "(ab){1,2}", "a{,3}", "a{3,1}", "a{", "a{1", "a{1,", "a{x}", "a{}", "a{1,2,3}", "a{ 1}", "{1}",
    "*a", "+", "?", "a|*", "(*)", "a**", "a+*", "a*??", "a{2}{2}", "a{1,2}{2}", "a+?+", "a{01}", "a{00002}",
    "}", "]", "a}", "a]",
    // Anchors and word boundaries.
    "^a", "a$", "^$", "^", "$", "a^", "$a", "^*", "a$*", "\\b", "\\ba", "a\\b", "\\Ba", "a\\B", "\\b*",
    "\\b\\w+\\b", "^\\d+$",
    // Lookahead; lookbehind is not ECMAScript.
    "(?=a)a", "(?!a)b", "a(?=b)", "a(?!b)", "(?=a)*", "(?!a)+", "(?=(a))\\1", "a(?<=a)", "a(?<!b)",
    // Back-references.
    "(a)\\1", "(a)(b)\\2\\1", "(a*)b\\1", "(a)\\1*", "\\1(a)", "(a\\1)", "(a)\\2", "(a)\\10", "\\8", "\\1",
    "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)\\10", "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)\\11",
    // Character escapes.
    "\\t", "\\n", "\\v", "\\f", "\\r", "\\0", "\\00", "\\01", "\\x61", "\\x4", "\\x", "\\xg1", "\\u0061",
    "\\u006", "\\u00611", "\\", "a\\", "\\/", "\\.", "\\*", "\\(", "\\[", "\\]", "\\{", "\\}", "\\|", "\\^",
    "\\$", "\\-", "\\ ", "\\<",
    // Identity escapes where PCRE2 has other meanings.
    "\\h", "\\H", "\\e", "\\a", "\\A", "\\z", "\\Z", "\\G", "\\Q", "\\E", "\\Qa\\E", "\\K", "\\R", "\\N",
    "\\X", "\\C", "\\g", "\\k", "\\p", "\\P", "\\L", "\\l", "\\U", "\\o", "\\V", "\\i", "\\g{1}",
    "\\k<a>", "\\p{L}", "\\c",
    // Class escapes and '.'.
    ".", "..", "\\d", "\\D", "\\s", "\\S", "\\w", "\\W", "\\d+", "\\W+",
    // Classes.
    "[a]", "[ab]", "[^a]", "[a-c]", "[^a-c]", "[]", "[^]", "[]a]", "[^]a]", "[a-]", "[-a]", "[-]", "[^-]",
    "[--a]", "[a--]", "[!--]", "[a-b-c]", "[a-c-e]", "[z-a]", "[a-a]", "[\\d]", "[\\D]", "[\\s]", "[\\S]",
    "[\\w]", "[\\W]", "[\\s\\S]", "[^\\d\\s]", "[\\d-]", "[\\w-]", "[\\w-a]", "[a-\\d]", "[\\b]", "[\\B]",
    "[\\1]", "[\\0]", "[\\t\\n]", "[\\x61-\\x63]", "[\\u0061-\\u0063]", "[\\-]", "[a\\-c]", "[\\]]",
    "[^\\]]", "[\\\\]", "[\\^]", "[\\h]", "[.]", "[*+?]", "[(|)]", "[{}]", "[$^]", "[", "[a", "[a-",
    "[\\", "[[]", "[[a]", "[a[]", "[[:alpha:]]", "[[:ALPHA:]]", "[[:digit:]a]", "[^[:space:]]",
    "[[:alnum:]]", "[[:blank:]]", "[[:cntrl:]]", "[[:graph:]]", "[[:lower:]]", "[[:print:]]",
    "[[:punct:]]", "[[:upper:]]", "[[:xdigit:]]", "[[:w:]]", "[[:d:]]", "[[:s:]]", "[[:foo:]]", "[[::]]",
    "[[:alpha]]", "[[:a:b:]]", "[[:]", "[[:alpha:]-z]", "[[.a.]]", "[[.hyphen.]]", "[[.space.]]",
    "[[.-.]]", "[[.a.]-c]", "[a-[.c.]]", "[[.]", "[[=a=]]", "[[=A=]]", "[[=a=]b]", "[[=ab=]]", "[[=]",
};

// Short texts over the bytes the patterns name, with the bytes that differ
// between engines: line ends, vertical tab, a high byte, a zero byte.
const std::string kTexts[] = {
    "",      "a",     "b",     "c",   "ab",         "ba",  "aa",    "aab",  "abab", "abc",
    "a b",   "a\nb",  "a\rb",  "\n",  "A",          "aA",  "1",     "12",   "a1_",  "<",
    "<<a",   "a<b",   "-",     "a-c", "\t\v\f\r ",  "\b",  "\xe9",  "a\xe9", std::string("a\0b", 3),
    "h",     "Ah",    "e",     "Q",   ".",          "*",   "ababab", "aaaa", "bbb",  "a b c",
    "[",     "]",     "}",     "{",   "^",          "$",   "\\",    "|",
};

// The successive matches as RegexSearchAll defines them: each later search
// treats the rest of the text as a text of its own; an empty match ends.
Spans OracleSearchAll(const std::regex& oracle, const std::string& text) {
    Spans spans;
    size_t start = 0;
    while (start <= text.size()) {
        const std::string rest = text.substr(start);
        std::smatch match;
        if (!std::regex_search(rest, match, oracle) || match.length(0) == 0) break;
        const size_t begin = start + static_cast<size_t>(match.position(0));
        spans.emplace_back(begin, begin + static_cast<size_t>(match.length(0)));
        start = spans.back().second;
    }
    return spans;
}

bool OracleAccepts(const std::string& pattern, std::regex& oracle) {
    try {
        oracle.assign(pattern, std::regex::ECMAScript);
        return true;
    } catch (const std::regex_error&) {
        return false;
    }
}

std::string Printable(const std::string& text) {
    std::string shown;
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F) {
            shown += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            shown += hex;
        }
    }
    return shown;
}

// Refusal, full match and search against the oracle, on every text.
void ExpectOracleMeaning(const std::string& pattern) {
    std::regex oracle;
    const bool accepted = OracleAccepts(pattern, oracle);
    ASSERT_EQ(TranslateEcmaPattern(pattern).has_value(), accepted)
        << "pattern /" << Printable(pattern) << "/ is " << (accepted ? "valid" : "malformed");
    for (const std::string& text : kTexts) {
        const bool full = accepted && std::regex_match(text, oracle);
        EXPECT_EQ(RegexFullMatch(text, pattern), full) << "/" << Printable(pattern) << "/ on " << Printable(text);
        // RegexSearchAll reads a backslash pair as one backslash first.
        if (pattern.find("\\\\") != std::string::npos) continue;
        const Spans spans = accepted ? OracleSearchAll(oracle, text) : Spans();
        EXPECT_EQ(RegexSearchAllSpans(text, pattern), spans)
            << "/" << Printable(pattern) << "/ searched in " << Printable(text);
    }
}

TEST(EcmaPattern, EveryConstructMeansWhatStdRegexReads) {
    for (const char* pattern : kConstructs) ExpectOracleMeaning(pattern);
}

// Random patterns from the same constructs, with a fixed seed so a failure
// repeats. Two departures of libstdc++ are kept out: back-references follow
// their group at once, so the group always took part, and lookaheads hold no
// '^', "\b" or "\B", which libstdc++ evaluates as if the text began there.
class PatternGenerator {
public:
    std::string Pattern() {
        groups_ = 0;
        return Disjunction(0, false);
    }

private:
    uint32_t Next(uint32_t bound) {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_ % bound;
    }

    template <size_t N>
    const char* Pick(const char* const (&choices)[N]) {
        return choices[Next(N)];
    }

    std::string Disjunction(int depth, bool inLookahead) {
        std::string pattern = Alternative(depth, inLookahead);
        if (Next(5) == 0) pattern += "|" + Alternative(depth, inLookahead);
        return pattern;
    }

    std::string Alternative(int depth, bool inLookahead) {
        std::string pattern;
        for (uint32_t terms = 1 + Next(3); terms > 0; --terms) pattern += Term(depth, inLookahead);
        return pattern;
    }

    std::string Term(int depth, bool inLookahead) {
        static const char* const kAssertions[] = {"^", "$", "\\b", "\\B"};
        const uint32_t kind = Next(12);
        if (kind == 0) return inLookahead ? "$" : Pick(kAssertions);
        if (kind == 1 && depth < 2) return std::string(Next(2) ? "(?=" : "(?!") + Disjunction(depth + 1, true) + ")";
        return Atom(depth, inLookahead) + Quantifier();
    }

    std::string Atom(int depth, bool inLookahead) {
        static const char* const kSingles[] = {
            "a", "a", "b", "b", "<", "1", " ", ".", "\\d", "\\D", "\\w", "\\W", "\\s", "\\S", "\\x61",
            "\\u0062", "\\t", "\\n", "\\-", "\\h", "[ab]", "[^a]", "[a-c]", "[\\d<]", "[\\w]", "[\\s\\S]",
            "[^\\W]", "[-a]", "[b-]", "[]", "[^]", "[[:alpha:]]", "[^[:digit:]b]", "}", "]",
        };
        const uint32_t kind = Next(8);
        if (depth < 2 && kind == 0) {
            const int number = ++groups_;
            const std::string group = "(" + Disjunction(depth + 1, inLookahead) + ")";
            return Next(3) == 0 ? group + "\\" + std::to_string(number) : group;
        }
        if (depth < 2 && kind == 1) return "(?:" + Disjunction(depth + 1, inLookahead) + ")";
        return Pick(kSingles);
    }

    std::string Quantifier() {
        static const char* const kQuantifiers[] = {"*", "+", "?", "{2}", "{1,2}", "{0,}", "{2,}", "{0,1}"};
        if (Next(3) != 0) return "";
        std::string quantifier = Pick(kQuantifiers);
        if (Next(3) == 0) quantifier += "?";
        if (Next(12) == 0) quantifier += "+";  // a quantifier on a quantified atom
        return quantifier;
    }

    uint32_t state_ = 0x9E3779B9u;
    int groups_ = 0;
};

TEST(EcmaPattern, GeneratedPatternsMeanWhatStdRegexReads) {
    PatternGenerator generator;
    for (int i = 0; i < 300; ++i) ExpectOracleMeaning(generator.Pattern());
}

// Where libstdc++ departs from ECMAScript, the standard's meaning holds.
TEST(EcmaPattern, StandardMeaningWhereLibstdcxxDeparts) {
    struct Case {
        const char* pattern;
        std::string text;
        bool fullMatch;
        List searchAll;
        const char* why;
    } cases[] = {
        {"\\cJ", "\n", true, {"\n"}, "\\cX is the control character X % 32 (libstdc++: the letter X)"},
        {"\\cj", "j", false, {}, "a lower-case control letter too"},
        {"[\\cI]", "\t", true, {"\t"}, "inside a class too"},
        {"\\u0141", "A", false, {}, "U+0141 is no byte (libstdc++ cuts it to 0x41)"},
        {"[\\u0100-\\u0200]", "\x01", false, {}, "a range above the bytes holds none"},
        {"[\\x41-\\u0141]+", "AZ\xff", true, {"AZ\xff"}, "a range that ends above the bytes holds up to 0xFF"},
        {"[^\\u0141]", "A", true, {"A"}, "its complement holds every byte"},
        {"[\\x00-\\xff]+", std::string("\0a\xff", 3), true, {std::string("\0a\xff", 3)},
         "ranges compare bytes without sign (libstdc++ refuses this one)"},
        {"[ -\\x80]", "\x80", true, {"\x80"}, "a range across 0x7F/0x80"},
        {"(a)|\\1b", "b", true, {"b"}, "a reference to a group that did not take part matches empty"},
        {"(a)?\\1b", "b", true, {"b"}, "an optional group that did not take part"},
        {"(?:(a)|b)\\1", "b", true, {"b"}, "the group of the other alternative"},
        {"(?!(a))\\1b", "b", true, {"b"}, "a group inside a negative lookahead never takes part"},
        {"a(?=^b)b", "ab", false, {}, "'^' in a lookahead is still the start of the text"},
        {"a(?=\\bb)b", "ab", false, {}, "a word boundary in a lookahead sees the byte before it"},
        {"a(?=\\Bb)b", "ab", true, {"ab"}, "so does its negation"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RegexFullMatch(c.text, c.pattern), c.fullMatch) << c.why;
        EXPECT_EQ(RegexSearchAll(c.text, c.pattern), c.searchAll) << c.why;
    }
    for (const char* refused : {"\\c", "\\c1", "\\c_", "[\\c1]", "\\c["})
        EXPECT_FALSE(TranslateEcmaPattern(refused)) << refused << ": \\c takes a letter (libstdc++ takes any byte)";
}

}  // namespace
