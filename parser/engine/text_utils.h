// Byte-string splitting, the regular expressions that code specifications
// carry, and whole-file reading. Regular expressions are read by the
// ECMAScript grammar with its meaning (bytes are characters, '$' only at the
// very end, '.' matches neither "\n" nor "\r"; see ecma_pattern.h) and
// compiled patterns are cached. A pattern that grammar refuses, a match that
// hits the engine's limits, and a match after the pattern work budget is
// spent simply do not match.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// PCRE2's compiled code, which the searches below hold.
struct pcre2_real_code_8;

namespace korvanto {
namespace sft {

// n separators give n + 1 segments, empty ones included.
std::vector<std::string> SplitByChar(const std::string& text, char separator);
// Left to right without overlap; a trailing separator adds no empty segment
// and an empty text gives an empty list. An empty separator gives the text.
std::vector<std::string> SplitByString(const std::string& text, const std::string& separator);
// Calls visit(std::string_view) with each segment SplitByString gives, in
// order, without copying them.
template <typename Visit>
void ForEachSegment(std::string_view text, std::string_view separator, Visit visit) {
    if (separator.empty()) {
        if (!text.empty()) visit(text);
        return;
    }
    size_t start = 0;
    for (;;) {
        const size_t found = text.find(separator, start);
        if (found == std::string_view::npos) {
            if (start < text.size()) visit(text.substr(start));
            return;
        }
        visit(text.substr(start, found - start));
        start = found + separator.size();
    }
}
// Whether the pattern matches the whole text.
bool RegexFullMatch(std::string_view text, const std::string& pattern);
// Texts of successive non-empty matches; runs of backslashes in the pattern
// collapse to one first. Each search after the first starts a text of its own.
std::vector<std::string> RegexSearchAll(const std::string& text, const std::string& pattern);
// The first of RegexSearchAll's matches, found without looking for the
// others; empty when there is none.
std::string RegexSearchFirst(const std::string& text, const std::string& pattern);
// The same match read in place: a view into text, empty when there is none.
// Searching a stretch of a longer text costs no copy of it.
std::string_view RegexSearchFirstIn(std::string_view text, const std::string& pattern);
// Whether RegexSearchFirst finds a match, without copying it out.
bool RegexSearchFinds(const std::string& text, const std::string& pattern);
// The same matches as [start, end) byte spans of the text.
std::vector<std::pair<size_t, size_t>> RegexSearchAllSpans(const std::string& text, const std::string& pattern);

// A pattern compiled as the searches read it, once, for a step that searches
// text after text with it: such a search skips looking the pattern up by its
// text. It holds the compiled code under a count of its own, so that what
// holds it can be copied and the code lives as long as any copy. A pattern
// that does not compile is held as such and never matches.
class SearchPattern {
public:
    SearchPattern() = default;
    explicit SearchPattern(const std::string& pattern);

    // False for a default-made one, which holds no pattern.
    bool IsMade() const { return made_; }

private:
    friend struct SearchPatternAccess;
    std::shared_ptr<const pcre2_real_code_8> code_;  // null when the pattern does not compile
    bool made_ = false;
};
// RegexSearchFirstIn, RegexSearchAllSpans and RegexSearchFinds with a made pattern: the same
// matches, charges and remembered results as with its text.
std::string_view RegexSearchFirstIn(std::string_view text, const SearchPattern& pattern);
std::vector<std::pair<size_t, size_t>> RegexSearchAllSpans(const std::string& text, const SearchPattern& pattern);
bool RegexSearchFinds(const std::string& text, const SearchPattern& pattern);

// A pattern compiled as RegexFullMatch reads it, once, for a validation rule
// that matches text after text with it; held as a SearchPattern holds its
// code.
class FullMatchPattern {
public:
    explicit FullMatchPattern(const std::string& pattern);

private:
    friend struct SearchPatternAccess;
    std::shared_ptr<const pcre2_real_code_8> code_;  // null when the pattern does not compile
};
// RegexFullMatch with a compiled pattern: the same match, charges and
// remembered results as with its text.
bool RegexFullMatch(std::string_view text, const FullMatchPattern& pattern);

// The bytes a text must have for a search with the pattern to find a match
// or to cost any budget: its matches' least length, which the engine checks
// before any attempt; 0 when the engine does not check; every text's size
// and more when the pattern does not compile.
size_t SearchCostsNothingBelow(const SearchPattern& pattern);
// Whether the engine takes the pattern as RegexFullMatch reads it (searched
// false) or as the searches read it (searched true); a pattern it does not
// take never matches. For checking specifications before they are packed.
bool PatternCompiles(const std::string& pattern, bool searched);
// 0, or -1 when the file cannot be opened (or is 2 GiB or larger); the text
// ends at the file's first zero byte.
int ReadWholeFile(const std::string& path, std::string& out);

// Steps of pattern matching one parse may spend. A step is the start of a
// match attempt or a resumption after backtracking, or 64 bytes of
// backtracking memory beyond the first 20 KiB of a match. An ordinary parse
// spends a few thousand, so only a pattern that backtracks without end
// reaches it.
constexpr long long kPatternStepsPerParse = 5000000;

class PatternWork;

// What one parser instance keeps for the pattern matching of its parses: its
// own view of the compiled patterns and a match data, so that instances
// parsing on several threads do not meet at what the process shares. Used
// by one thread at a time, as its instance is.
class PatternReuse {
public:
    PatternReuse();
    ~PatternReuse();
    PatternReuse(const PatternReuse&) = delete;
    PatternReuse& operator=(const PatternReuse&) = delete;

private:
    friend class PatternWork;
    struct Kept;
    std::unique_ptr<Kept> kept_;
};

// Bounds the pattern matching of this thread while it lives (create it on
// the stack of the thread that parses). Once its steps are spent, every
// further match counts as no match, like a match that hits the engine's
// limits. A budget opened inside another gets at most what that one has
// left, and charges it what it spent.
//
// A parse matches the same patterns on the same texts over and over: the
// budget keeps what its matches found (a bounded number of them), and a
// match asked again is charged the steps it cost the first time instead of
// being run again. When fewer steps remain it runs again, and stops where
// it always would have. It also keeps one match data for its matches.
class PatternWorkBudget {
public:
    // reuse: what the parsing instance keeps between its parses; a budget
    // opened inside another uses the outer one's.
    explicit PatternWorkBudget(long long steps = kPatternStepsPerParse, PatternReuse* reuse = nullptr);
    ~PatternWorkBudget();
    PatternWorkBudget(const PatternWorkBudget&) = delete;
    PatternWorkBudget& operator=(const PatternWorkBudget&) = delete;

    long long Spent() const { return spent_; }
    bool Exhausted() const { return spent_ >= limit_; }
    // Whether a match asked again is replayed from what it found (below).
    bool Remembers() const { return remembers_; }
    // Takes the steps; false, and nothing left, when fewer remain.
    bool Spend(long long steps = 1);

private:
    friend class PatternWork;
    friend class MatchesMadeOnce;

    long long limit_;
    long long spent_ = 0;
    PatternWorkBudget* outer_;
    PatternReuse* reuse_;                // null, or the instance's
    std::unique_ptr<PatternWork> work_;  // made at the first match
    bool remembers_ = true;              // false while a MatchesMadeOnce lives
};

// While it lives, the matches under this thread's budget run without
// looking among, or adding to, what the budget's matches found before:
// for a text that is searched once, such as the code bytes that the
// pre-processing reads, the look-up and the kept copy cost more than they
// save. They charge the budget what they cost, as any match does.
class MatchesMadeOnce {
public:
    MatchesMadeOnce();
    ~MatchesMadeOnce();
    MatchesMadeOnce(const MatchesMadeOnce&) = delete;
    MatchesMadeOnce& operator=(const MatchesMadeOnce&) = delete;

private:
    PatternWorkBudget* budget_;  // null outside a budget
    bool remembered_ = true;     // what the budget did before
};

// Charges the thread's current budget steps that matches made elsewhere
// cost, as if they ran here: false, and nothing left, when fewer remain
// (the matches would then have counted as no match). True without a budget.
bool ChargePatternSteps(long long steps);
// The steps the thread's current budget has spent so far, -1 without one:
// what the matches between two readings cost.
long long PatternStepsSpent();

}  // namespace sft
}  // namespace korvanto
