#include "parser/engine/text_utils.h"

#include "parser/engine/ecma_pattern.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>

namespace korvanto {
namespace sft {

namespace {

// Bounds on one match attempt (PCRE2 counts its match limit afresh at every
// start position): past them the engine gives up and the pattern counts as
// not matching. The budget of a parse bounds the sum of all attempts.
constexpr uint32_t kMatchLimit = 10000000;
constexpr uint32_t kDepthLimit = 100000;
constexpr uint32_t kHeapLimitKiB = 64 * 1024;
// Matching memory beyond PCRE2's first frame vector (20 KiB) costs steps:
// only a match that backtracks deep into groups grows it, and filling fresh
// memory takes about as long per 64 bytes as a step does.
constexpr size_t kFreeMatchMemory = 20 * 1024;
constexpr size_t kMatchMemoryPerStep = 64;
// Above the 250 levels the grammar allows, for the translation's own groups.
constexpr uint32_t kTranslatedNestingLimit = 1000;
// Distinct patterns kept compiled; specifications use a few hundred at most.
constexpr size_t kCacheCapacity = 512;
// Match data kept between parses: one for every thread that parses at once.
constexpr size_t kSpareMatchData = 64;

struct CodeDeleter {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataDeleter {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
struct GeneralContextDeleter {
    void operator()(pcre2_general_context* context) const { pcre2_general_context_free(context); }
};
struct MatchContextDeleter {
    void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};
struct CompileContextDeleter {
    void operator()(pcre2_compile_context* context) const { pcre2_compile_context_free(context); }
};

using CompiledPattern = std::shared_ptr<const pcre2_code>;
using MatchData = std::unique_ptr<pcre2_match_data, MatchDataDeleter>;
using MatchContext = std::unique_ptr<pcre2_match_context, MatchContextDeleter>;

// The translation spells out what ECMAScript means; PCRE2 is told only that
// a back-reference to a group that did not take part matches the empty text,
// and never to read a pattern as UTF.
constexpr uint32_t kCompileOptions = PCRE2_MATCH_UNSET_BACKREF | PCRE2_NEVER_UTF | PCRE2_NEVER_UCP;

// The translation nests a few groups of its own around the pattern's, whose
// depth the grammar bounds.
pcre2_compile_context* SharedCompileContext() {
    static const std::unique_ptr<pcre2_compile_context, CompileContextDeleter> context = [] {
        std::unique_ptr<pcre2_compile_context, CompileContextDeleter> c(pcre2_compile_context_create(nullptr));
        if (c) pcre2_set_parens_nest_limit(c.get(), kTranslatedNestingLimit);
        return c;
    }();
    return context.get();
}

// Null when the ECMAScript grammar refuses the pattern or PCRE2 cannot take
// its translation (a count or a nesting beyond the engine's bounds).
CompiledPattern CompilePattern(const std::string& pattern) {
    const std::optional<std::string> translated = TranslateEcmaPattern(pattern);
    if (!translated) return nullptr;
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(translated->data()), translated->size(),
                                     kCompileOptions, &error, &offset, SharedCompileContext());
    if (!code) return nullptr;
    return CompiledPattern(code, CodeDeleter());
}

std::string CollapseBackslashRuns(const std::string& pattern) {
    std::string collapsed;
    collapsed.reserve(pattern.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '\\' && i + 1 < pattern.size() && pattern[i + 1] == '\\') continue;
        collapsed.push_back(pattern[i]);
    }
    return collapsed;
}

// Compiled patterns are shared read-only between threads; the cache is
// emptied when full rather than grown without end. The searches read a
// pattern with its backslash runs collapsed, so they have a cache of their
// own, keyed by the pattern as given.
class PatternCache {
public:
    explicit PatternCache(bool searched) : searched_(searched) {}

    CompiledPattern Get(const std::string& pattern) {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            auto found = cache_.find(pattern);
            if (found != cache_.end()) return found->second;
        }
        CompiledPattern compiled = CompilePattern(searched_ ? CollapseBackslashRuns(pattern) : pattern);
        std::lock_guard<std::mutex> guard(mutex_);
        if (cache_.size() >= kCacheCapacity) cache_.clear();
        cache_.emplace(pattern, compiled);
        return compiled;
    }

private:
    const bool searched_;
    std::mutex mutex_;
    std::unordered_map<std::string, CompiledPattern> cache_;
};

PatternCache& SharedPatterns(bool searched) {
    static PatternCache fullMatch(false);
    static PatternCache searches(true);
    return searched ? searches : fullMatch;
}

// The same compiled code under a count of its own: whoever holds it is then
// the only one to touch that count (null stays null).
CompiledPattern UnderOwnCount(const CompiledPattern& shared) {
    return shared ? CompiledPattern(std::make_shared<const CompiledPattern>(shared), shared.get()) : nullptr;
}

// A parser instance's own view of a shared cache, bounded like it: parses
// on several threads would otherwise meet at the cache's lock, and at the
// reference count of every pattern they use. A pattern it hands out is the
// shared compiled code under a count of the view's own.
class PatternView {
public:
    explicit PatternView(PatternCache& shared) : shared_(shared) {}

    CompiledPattern Get(const std::string& pattern) {
        auto found = local_.find(pattern);
        if (found != local_.end()) return found->second;
        const CompiledPattern own = UnderOwnCount(shared_.Get(pattern));
        if (local_.size() >= kCacheCapacity) local_.clear();
        local_.emplace(pattern, own);
        return own;
    }

private:
    PatternCache& shared_;
    std::unordered_map<std::string, CompiledPattern> local_;
};

// The view of the instance whose parse the budget bounds; null outside a
// parse (below).
PatternView* InstanceView(PatternWorkBudget* budget, bool searched);

// budget: the thread's current budget, which a match reads once.
CompiledPattern CompiledFor(const std::string& pattern, bool searched, PatternWorkBudget* budget) {
    PatternView* view = InstanceView(budget, searched);
    return view ? view->Get(pattern) : SharedPatterns(searched).Get(pattern);
}

thread_local PatternWorkBudget* currentBudget = nullptr;
// Set when a match's memory grows past PCRE2's first frame vector.
thread_local bool matchMemoryGrew = false;

// Called by PCRE2 at the callouts the translation puts where an attempt
// starts or resumes after backtracking; a negative answer ends the match.
// budget: the one the match runs under, which its match context carries
// (null outside a budget): reading the thread's current budget here would
// cost a thread-local lookup at every callout.
int CountStep(pcre2_callout_block*, void* budget) {
    return !budget || static_cast<PatternWorkBudget*>(budget)->Spend() ? 0 : PCRE2_ERROR_CALLOUT;
}

bool BudgetExhausted() { return currentBudget && currentBudget->Exhausted(); }

// PCRE2 keeps a match's backtracking frames in memory from the match data's
// allocator; growing them is paid from the budget, or refused.
void* AllocateMatchMemory(size_t size, void*) {
    if (size > kFreeMatchMemory) {
        matchMemoryGrew = true;
        PatternWorkBudget* budget = currentBudget;
        if (budget && !budget->Spend(static_cast<long long>(size / kMatchMemoryPerStep))) return nullptr;
    }
    return std::malloc(size);
}

void FreeMatchMemory(void* block, void*) { std::free(block); }

pcre2_general_context* MatchMemory() {
    static const std::unique_ptr<pcre2_general_context, GeneralContextDeleter> context(
        pcre2_general_context_create(AllocateMatchMemory, FreeMatchMemory, nullptr));
    return context.get();
}

// Match data that finished matches and parses gave back, for the next ones
// on any thread: making one and its first frame vector (a large allocation,
// which consolidates the heap) costs more than most matches here. Bounded;
// a data whose memory grew is never given back, so every match starts from
// the first frame vector and pays the budget for the same growth as on a
// new data.
class SpareMatchData {
public:
    MatchData Take() {
        std::lock_guard<std::mutex> guard(mutex_);
        if (spares_.empty()) return nullptr;
        MatchData data = std::move(spares_.back());
        spares_.pop_back();
        return data;
    }

    void Give(MatchData data) {
        if (!data) return;
        std::lock_guard<std::mutex> guard(mutex_);
        if (spares_.size() < kSpareMatchData) spares_.push_back(std::move(data));
    }

private:
    std::mutex mutex_;
    std::vector<MatchData> spares_;
};

SpareMatchData& Spares() {
    static SpareMatchData spares;
    return spares;
}

// What a budget keeps for the matches made under it (PatternWork, below).
PatternWork& WorkOf(PatternWorkBudget& budget);
MatchData& BudgetMatchData(PatternWork& work);
pcre2_match_context* BudgetMatchContext(PatternWork& work);
pcre2_match_context* SharedMatchContext();

// A match data for one pattern's matches: the one the budget keeps for its
// matches, else a spare one.
class MatchDataLease {
public:
    explicit MatchDataLease(const CompiledPattern& code) : budget_(currentBudget) {
        if (budget_) {
            PatternWork& work = WorkOf(*budget_);
            data_ = std::move(BudgetMatchData(work));
            context_ = BudgetMatchContext(work);
        }
        if (!context_) context_ = SharedMatchContext();
        if (!data_) data_ = Spares().Take();
        matchMemoryGrew = false;
        uint32_t captures = 0;
        pcre2_pattern_info(code.get(), PCRE2_INFO_CAPTURECOUNT, &captures);
        if (!data_ || pcre2_get_ovector_count(data_.get()) < captures + 1) {
            data_.reset();
            data_.reset(pcre2_match_data_create_from_pattern(code.get(), MatchMemory()));
        }
    }
    ~MatchDataLease() {
        if (matchMemoryGrew) return;
        if (budget_) {
            BudgetMatchData(WorkOf(*budget_)) = std::move(data_);
        } else {
            Spares().Give(std::move(data_));
        }
    }
    MatchDataLease(const MatchDataLease&) = delete;
    MatchDataLease& operator=(const MatchDataLease&) = delete;

    pcre2_match_data* get() const { return data_.get(); }
    // The context whose callouts charge the lease's budget.
    pcre2_match_context* context() const { return context_; }

private:
    PatternWorkBudget* budget_;
    MatchData data_;
    pcre2_match_context* context_ = nullptr;
};

// The limits and the step counting of every match; its callouts charge no
// budget (a budget's matches run under a copy that names it).
pcre2_match_context* SharedMatchContext() {
    static const MatchContext context = [] {
        MatchContext c(pcre2_match_context_create(nullptr));
        if (c) {
            pcre2_set_match_limit(c.get(), kMatchLimit);
            pcre2_set_depth_limit(c.get(), kDepthLimit);
            pcre2_set_heap_limit(c.get(), kHeapLimitKiB);
            pcre2_set_callout(c.get(), CountStep, nullptr);
        }
        return c;
    }();
    return context.get();
}

// Result of pcre2_match: > 0 a match, anything else no match (including
// the engine giving up at its limits or the budget being spent).
int Match(const CompiledPattern& code, const MatchDataLease& data, const char* subject, size_t length,
          uint32_t options) {
    if (BudgetExhausted()) return PCRE2_ERROR_CALLOUT;
    return pcre2_match(code.get(), reinterpret_cast<PCRE2_SPTR>(subject), length, 0, options, data.get(),
                       data.context());
}

using Span = std::pair<size_t, size_t>;

bool FullMatch(const CompiledPattern& code, std::string_view text) {
    const MatchDataLease data(code);
    return data.get() &&
           Match(code, data, text.data(), text.size(), PCRE2_ANCHORED | PCRE2_ENDANCHORED) > 0;
}

// The next non-empty match from start on, false when there is none. Each
// search sees only the rest of the text, as a text of its own.
bool MatchFrom(const CompiledPattern& code, const MatchDataLease& data, std::string_view text, size_t start,
               Span& found) {
    if (Match(code, data, text.data() + start, text.size() - start, 0) <= 0) return false;
    const PCRE2_SIZE* span = pcre2_get_ovector_pointer(data.get());
    if (span[1] <= span[0]) return false;
    found = Span(start + span[0], start + span[1]);
    return true;
}

std::vector<Span> SearchSpans(const CompiledPattern& code, std::string_view text, bool firstOnly) {
    std::vector<Span> spans;
    const MatchDataLease data(code);
    if (!data.get()) return spans;
    Span found;
    for (size_t start = 0; start <= text.size() && MatchFrom(code, data, text, start, found); start = found.second) {
        spans.push_back(found);
        if (firstOnly) break;
    }
    return spans;
}

// The first match read in place; a search that is not remembered needs no
// list to keep it in.
std::string_view FirstMatch(const CompiledPattern& code, std::string_view text) {
    const MatchDataLease data(code);
    Span found;
    if (!data.get() || !MatchFrom(code, data, text, 0, found)) return std::string_view();
    return text.substr(found.first, found.second - found.first);
}

enum class MatchKind : unsigned char { kFull, kAll, kFirst };

struct MatchResult {
    bool matched = false;     // a full match
    std::vector<Span> spans;  // the matches of a search
};

// What matches found, keyed by kind, compiled pattern and text, with the
// steps each cost (an entry holds its compiled pattern, so the address in
// its key stays that pattern's). Texts up to 64 KiB each, 4 MiB of them and
// 4,096 entries in all; beyond that it starts afresh. The entries lie in one
// array chained by index from a power-of-two bucket table, so recording a
// match allocates nothing once the array has grown.
class MatchMemo {
public:
    struct Entry {
        MatchKind kind;
        CompiledPattern code;
        std::string ownText;  // empty when an earlier entry holds the text
        size_t textOwner;     // the entry whose ownText is the text
        MatchResult result;
        long long steps;
        size_t key;
        size_t next;  // the next entry of its bucket, or kNone
    };

    // What Find learnt of a text, for Add to keep a match of that same text:
    // its hash, worked out once for both.
    struct TextSeen {
        size_t hash = 0;
        bool hashed = false;
    };

    const Entry* Find(MatchKind kind, const pcre2_code* code, std::string_view text, TextSeen& seen) const {
        seen.hash = TextHash(text);
        seen.hashed = true;
        if (entries_.empty()) return nullptr;
        const size_t key = KeyOf(kind, code, seen.hash);
        for (size_t i = heads_[key & (heads_.size() - 1)]; i != kNone; i = entries_[i].next) {
            const Entry& entry = entries_[i];
            // TextHash compared the text with the text met last already.
            if (entry.key == key && entry.kind == kind && entry.code.get() == code &&
                (entry.textOwner == lastText_ || TextOf(entry) == text)) {
                lastText_ = entry.textOwner;
                return &entry;
            }
        }
        return nullptr;
    }

    void Add(MatchKind kind, const CompiledPattern& code, std::string_view text, const MatchResult& result,
             long long steps, const TextSeen& seen) {
        if (text.size() > kMaxTextBytes) return;
        const size_t textHash = seen.hashed ? seen.hash : TextHash(text);
        if (entries_.size() >= kMaxEntries || bytes_ + text.size() > kMaxBytes) Clear();
        bytes_ += text.size();
        // The text met last is an entry's already: pattern after pattern
        // meets one text, and entries only ever go all at once, so the new
        // entry shares it instead of a copy to make and to free.
        const size_t index = entries_.size();
        const size_t owner = lastText_ != kNone ? lastText_ : index;
        entries_.push_back(Entry{kind, code, owner == index ? std::string(text) : std::string(), owner, result,
                                 steps, KeyOf(kind, code.get(), textHash), kNone});
        if (entries_.size() > heads_.size()) {
            Rechain();
        } else {
            Chain(index);
        }
        lastText_ = owner;
    }

    // Forgets every entry. The arrays keep their room for the next parse
    // unless a parse with many matches made them large.
    void Clear() {
        entries_.clear();
        heads_.clear();
        if (entries_.capacity() > kKeptRoom) {
            entries_.shrink_to_fit();
            heads_.shrink_to_fit();
        }
        bytes_ = 0;
        lastText_ = kNone;
    }

private:
    static constexpr size_t kMaxTextBytes = 64 * 1024;
    static constexpr size_t kMaxBytes = 4 * 1024 * 1024;
    static constexpr size_t kMaxEntries = 4096;
    static constexpr size_t kFirstBuckets = 32;
    static constexpr size_t kKeptRoom = 256;
    static constexpr size_t kNone = static_cast<size_t>(-1);

    static size_t KeyOf(MatchKind kind, const pcre2_code* code, size_t textHash) {
        const size_t pattern = std::hash<const void*>()(code) * 31 + static_cast<size_t>(kind);
        return textHash ^ pattern;
    }

    std::string_view TextOf(const Entry& entry) const { return entries_[entry.textOwner].ownText; }

    void Chain(size_t index) {
        Entry& entry = entries_[index];
        size_t& head = heads_[entry.key & (heads_.size() - 1)];
        entry.next = head;
        head = index;
    }

    // At most one entry per bucket on average: the table doubles as the
    // entries outgrow it.
    void Rechain() {
        heads_.assign(std::max(kFirstBuckets, heads_.size() * 2), kNone);
        for (size_t i = 0; i < entries_.size(); ++i) Chain(i);
    }

    // One text meets pattern after pattern: its hash is kept with the text
    // met last, which an entry holds.
    size_t TextHash(std::string_view text) const {
        if (lastText_ == kNone || std::string_view(entries_[lastText_].ownText) != text) {
            lastText_ = kNone;
            lastHash_ = std::hash<std::string_view>()(text);
        }
        return lastHash_;
    }

    std::vector<Entry> entries_;
    std::vector<size_t> heads_;  // first entry of each bucket, or kNone
    size_t bytes_ = 0;
    mutable size_t lastText_ = kNone;  // kNone, or the entry whose ownText hashes to lastHash_
    mutable size_t lastHash_ = 0;
};

}  // namespace

// What an instance keeps between its parses. What their matches found is
// not kept: it would only pay off for a text parsed again, and it would
// hold megabytes of old texts per instance.
struct PatternReuse::Kept {
    PatternView fullMatch{SharedPatterns(false)};
    PatternView searched{SharedPatterns(true)};
    MatchData matchData;
    MatchContext matchContext;  // a budget's, given back for the next one
    MatchMemo emptyMemo;        // its room only, for the next parse's matches
};

PatternReuse::PatternReuse() : kept_(new Kept) {}
PatternReuse::~PatternReuse() = default;

// What a budget keeps for the matches made under it: what they found, and
// a match data to reuse.
class PatternWork {
public:
    // Made at the first match, with the match data and match context of the
    // budget's instance when it keeps them, and the room its last memo had.
    static PatternWork& Of(PatternWorkBudget& budget) {
        if (!budget.work_) {
            budget.work_.reset(new PatternWork);
            PatternWork& work = *budget.work_;
            if (budget.reuse_) {
                PatternReuse::Kept& kept = *budget.reuse_->kept_;
                work.matchData = std::move(kept.matchData);
                work.matchContext = std::move(kept.matchContext);
                std::swap(work.found, kept.emptyMemo);
            }
            if (!work.matchContext) work.matchContext.reset(pcre2_match_context_copy(SharedMatchContext()));
            // A kept context still names the budget it was made for.
            if (work.matchContext) pcre2_set_callout(work.matchContext.get(), CountStep, &budget);
        }
        return *budget.work_;
    }

    static PatternView* ViewOf(PatternWorkBudget& budget, bool searched) {
        if (!budget.reuse_) return nullptr;
        PatternReuse::Kept& kept = *budget.reuse_->kept_;
        return searched ? &kept.searched : &kept.fullMatch;
    }

    // The budget's match data goes back to its instance when that has none,
    // and its memo, emptied, goes back for its room.
    static void Return(PatternWorkBudget& budget) {
        if (!budget.reuse_ || !budget.work_) return;
        PatternReuse::Kept& kept = *budget.reuse_->kept_;
        if (!kept.matchData) kept.matchData = std::move(budget.work_->matchData);
        if (!kept.matchContext) kept.matchContext = std::move(budget.work_->matchContext);
        budget.work_->found.Clear();
        std::swap(budget.work_->found, kept.emptyMemo);
    }

    // The recorded result, charged to the budget; null when there is none or
    // the budget has fewer steps left than the match cost, so that running
    // it again stops where it always would have.
    // seen: what the look-up learnt of the text, for Record.
    static const MatchResult* Replay(PatternWorkBudget& budget, MatchKind kind, const CompiledPattern& code,
                                     std::string_view text, MatchMemo::TextSeen& seen) {
        if (budget.Exhausted()) return nullptr;
        const MatchMemo::Entry* entry =
            budget.work_ ? budget.work_->found.Find(kind, code.get(), text, seen) : nullptr;
        if (!entry || entry->steps > budget.limit_ - budget.spent_) return nullptr;
        budget.spent_ += entry->steps;
        return &entry->result;
    }

    static void Record(PatternWorkBudget& budget, MatchKind kind, const CompiledPattern& code,
                       std::string_view text, const MatchResult& result, long long steps,
                       const MatchMemo::TextSeen& seen) {
        Of(budget).found.Add(kind, code, text, result, steps, seen);
    }

    ~PatternWork() { Spares().Give(std::move(matchData)); }

    MatchData matchData;
    MatchContext matchContext;  // the shared one's copy whose callouts charge the budget

private:
    MatchMemo found;
};

namespace {

PatternWork& WorkOf(PatternWorkBudget& budget) { return PatternWork::Of(budget); }
MatchData& BudgetMatchData(PatternWork& work) { return work.matchData; }
pcre2_match_context* BudgetMatchContext(PatternWork& work) { return work.matchContext.get(); }

PatternView* InstanceView(PatternWorkBudget* budget, bool searched) {
    return budget ? PatternWork::ViewOf(*budget, searched) : nullptr;
}

// use(what run() finds), or use(what the same match found before) charged
// the steps it cost then; use reads the result where it is kept.
template <typename Run, typename Use>
auto Remembered(PatternWorkBudget* budget, MatchKind kind, const CompiledPattern& code, std::string_view text, Run run,
                Use use) {
    if (!budget || !budget->Remembers()) return use(run());
    MatchMemo::TextSeen seen;
    if (const MatchResult* kept = PatternWork::Replay(*budget, kind, code, text, seen)) return use(*kept);
    const long long before = budget->Spent();
    MatchResult result = run();
    // A match that the budget cut short is no result to repeat.
    if (!budget->Exhausted()) PatternWork::Record(*budget, kind, code, text, result, budget->Spent() - before, seen);
    return use(std::move(result));
}

// What a search finds (the first match only, or all), for Remembered.
MatchResult Searched(const CompiledPattern& code, std::string_view text, bool firstOnly) {
    MatchResult result;
    result.spans = SearchSpans(code, text, firstOnly);
    return result;
}

// use(what the search with code for the first match only, or for all,
// found); none when the pattern does not compile.
template <typename Result, typename Use>
Result SearchWith(const CompiledPattern& code, PatternWorkBudget* budget, std::string_view text, bool firstOnly,
                  Result none, Use use) {
    if (!code) return none;
    return Remembered(
        budget, firstOnly ? MatchKind::kFirst : MatchKind::kAll, code, text,
        [&] { return Searched(code, text, firstOnly); }, use);
}

template <typename Result, typename Use>
Result Search(std::string_view text, const std::string& pattern, bool firstOnly, Result none, Use use) {
    PatternWorkBudget* const budget = currentBudget;
    return SearchWith(CompiledFor(pattern, true, budget), budget, text, firstOnly, none, use);
}

// The first match read in place, for RegexSearchFirstIn.
struct FirstMatchIn {
    std::string_view text;
    std::string_view operator()(const MatchResult& found) const {
        if (found.spans.empty()) return std::string_view();
        const Span& first = found.spans.front();
        return text.substr(first.first, first.second - first.first);
    }
};

// RegexSearchFirstIn's search with code.
std::string_view FirstMatchWith(const CompiledPattern& code, PatternWorkBudget* budget, std::string_view text) {
    if (code && !(budget && budget->Remembers())) return FirstMatch(code, text);
    return SearchWith(code, budget, text, true, std::string_view(), FirstMatchIn{text});
}

using Spans = std::vector<std::pair<size_t, size_t>>;

// Whether a search found a match, for RegexSearchFinds.
struct FindsAny {
    bool operator()(const MatchResult& found) const { return !found.spans.empty(); }
};

// A result just found is moved out; a kept one is copied.
struct TakeSpans {
    Spans operator()(MatchResult&& found) const { return std::move(found.spans); }
    Spans operator()(const MatchResult& found) const { return found.spans; }
};

}  // namespace

struct SearchPatternAccess {
    static const CompiledPattern& CodeOf(const SearchPattern& pattern) { return pattern.code_; }
    static const CompiledPattern& CodeOf(const FullMatchPattern& pattern) { return pattern.code_; }
};

// Compiled through the shared cache, as a search by the pattern's text would
// be, under a count of its own.
SearchPattern::SearchPattern(const std::string& pattern)
    : code_(UnderOwnCount(SharedPatterns(true).Get(pattern))), made_(true) {}

// The same for a whole-text match.
FullMatchPattern::FullMatchPattern(const std::string& pattern)
    : code_(UnderOwnCount(SharedPatterns(false).Get(pattern))) {}

std::vector<std::string> SplitByChar(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t found = text.find(separator, start);
        if (found == std::string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, found - start));
        start = found + 1;
    }
}

std::vector<std::string> SplitByString(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    ForEachSegment(text, separator, [&parts](std::string_view part) { parts.emplace_back(part); });
    return parts;
}

namespace {

// Whether code matches the whole text; false when the pattern does not
// compile.
bool FullMatchWith(const CompiledPattern& code, PatternWorkBudget* budget, std::string_view text) {
    if (!code) return false;
    return Remembered(
        budget, MatchKind::kFull, code, text,
        [&] {
            MatchResult result;
            result.matched = FullMatch(code, text);
            return result;
        },
        [](const MatchResult& found) { return found.matched; });
}

}  // namespace

bool RegexFullMatch(std::string_view text, const std::string& pattern) {
    PatternWorkBudget* const budget = currentBudget;
    return FullMatchWith(CompiledFor(pattern, false, budget), budget, text);
}

bool RegexFullMatch(std::string_view text, const FullMatchPattern& pattern) {
    return FullMatchWith(SearchPatternAccess::CodeOf(pattern), currentBudget, text);
}

std::vector<std::pair<size_t, size_t>> RegexSearchAllSpans(const std::string& text, const std::string& pattern) {
    return Search(text, pattern, false, Spans(), TakeSpans());
}

std::vector<std::pair<size_t, size_t>> RegexSearchAllSpans(const std::string& text, const SearchPattern& pattern) {
    return SearchWith(SearchPatternAccess::CodeOf(pattern), currentBudget, text, false, Spans(), TakeSpans());
}

std::string RegexSearchFirst(const std::string& text, const std::string& pattern) {
    return std::string(RegexSearchFirstIn(text, pattern));
}

std::string_view RegexSearchFirstIn(std::string_view text, const std::string& pattern) {
    PatternWorkBudget* const budget = currentBudget;
    return FirstMatchWith(CompiledFor(pattern, true, budget), budget, text);
}

std::string_view RegexSearchFirstIn(std::string_view text, const SearchPattern& pattern) {
    return FirstMatchWith(SearchPatternAccess::CodeOf(pattern), currentBudget, text);
}

bool RegexSearchFinds(const std::string& text, const std::string& pattern) {
    return Search(text, pattern, true, false, FindsAny());
}

bool RegexSearchFinds(const std::string& text, const SearchPattern& pattern) {
    return SearchWith(SearchPatternAccess::CodeOf(pattern), currentBudget, text, true, false, FindsAny());
}

size_t SearchCostsNothingBelow(const SearchPattern& pattern) {
    const CompiledPattern& code = SearchPatternAccess::CodeOf(pattern);
    if (!code) return SIZE_MAX;
    uint32_t minLength = 0;
    uint32_t options = 0;
    if (pcre2_pattern_info(code.get(), PCRE2_INFO_MINLENGTH, &minLength) != 0) return 0;
    if (pcre2_pattern_info(code.get(), PCRE2_INFO_ALLOPTIONS, &options) != 0) return 0;
    return (options & PCRE2_NO_START_OPTIMIZE) == 0 ? minLength : 0;
}

bool PatternCompiles(const std::string& pattern, bool searched) {
    return CompilePattern(searched ? CollapseBackslashRuns(pattern) : pattern) != nullptr;
}

std::vector<std::string> RegexSearchAll(const std::string& text, const std::string& pattern) {
    return Search(text, pattern, false, std::vector<std::string>(), [&text](const MatchResult& found) {
        std::vector<std::string> matches;
        matches.reserve(found.spans.size());
        for (const Span& span : found.spans) matches.push_back(text.substr(span.first, span.second - span.first));
        return matches;
    });
}

int ReadWholeFile(const std::string& path, std::string& out) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) return -1;
    struct stat status;
    if (fstat(fileno(file.get()), &status) != 0 || S_ISDIR(status.st_mode)) return -1;
    if (std::fseek(file.get(), 0, SEEK_END) != 0) return -1;
    const long size = std::ftell(file.get());
    // Sizes travel as signed 32-bit ints; a larger file is refused, not read.
    if (size < 0 || size > INT32_MAX - 1) return -1;
    std::rewind(file.get());
    std::string buffer(static_cast<size_t>(size), '\0');
    const size_t read = size > 0 ? std::fread(&buffer[0], 1, buffer.size(), file.get()) : 0;
    buffer.resize(read);
    out.assign(buffer.c_str());
    return 0;
}

PatternWorkBudget::PatternWorkBudget(long long steps, PatternReuse* reuse)
    : limit_(steps), outer_(currentBudget), reuse_(reuse) {
    if (outer_) {
        limit_ = std::min(limit_, outer_->limit_ - outer_->spent_);
        if (!reuse_) reuse_ = outer_->reuse_;
    }
    currentBudget = this;
}

PatternWorkBudget::~PatternWorkBudget() {
    PatternWork::Return(*this);
    currentBudget = outer_;
    if (outer_) outer_->spent_ += spent_;
}

MatchesMadeOnce::MatchesMadeOnce() : budget_(currentBudget) {
    if (!budget_) return;
    remembered_ = budget_->remembers_;
    budget_->remembers_ = false;
}

MatchesMadeOnce::~MatchesMadeOnce() {
    if (budget_) budget_->remembers_ = remembered_;
}

bool ChargePatternSteps(long long steps) { return !currentBudget || currentBudget->Spend(steps); }

long long PatternStepsSpent() { return currentBudget ? currentBudget->Spent() : -1; }

bool PatternWorkBudget::Spend(long long steps) {
    if (steps > limit_ - spent_) {
        spent_ = limit_;
        return false;
    }
    spent_ += steps;
    return true;
}

}  // namespace sft
}  // namespace korvanto
