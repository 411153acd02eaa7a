#include "parser/engine/separators.h"

#include "parser/engine/room_in_place.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <utility>

namespace korvanto {
namespace sft {

namespace {

// Base priority of every pairing candidate.
constexpr int kBasePriority = 10;

// The cut [a, b) of CutText as positions [first, second) in a text of
// textSize bytes.
std::pair<size_t, size_t> CutBounds(size_t textSize, long long a, long long b) {
    const long long size = static_cast<long long>(textSize);
    if (b < a) b = size;
    a = std::min(std::max(a, 0LL), size);
    b = std::min(std::max(b, a), size);
    return {static_cast<size_t>(a), static_cast<size_t>(b)};
}

struct Occurrence {
    long long start;
    long long end;
    long long Length() const { return end - start; }
    bool IsBoundary() const { return start == end; }
};

// The occurrences of one side, copied to be trimmed and given a boundary.
// Up to kPairedOccurrencesInPlace of them live in the list itself: a side
// rarely has more, and a heap block for each side of each pairing cost more
// than the pairing. The room always holds one more, for the boundary.
class OccurrenceList {
public:
    explicit OccurrenceList(OccurrenceView occurrences) : room_(occurrences.size() + 1), first_(room_.data()) {
        for (const auto& pair : occurrences) first_[size_++] = {pair.first, pair.second};
    }

    using const_iterator = const Occurrence*;
    Occurrence* begin() { return first_; }
    Occurrence* end() { return first_ + size_; }
    const Occurrence* begin() const { return first_; }
    const Occurrence* end() const { return first_ + size_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const Occurrence& back() const { return first_[size_ - 1]; }

    void clear() { size_ = 0; }
    void Truncate(size_t count) { size_ = std::min(size_, count); }
    void Erase(Occurrence* from) { size_ = static_cast<size_t>(from - first_); }
    // Only once per list: the room holds a single extra occurrence.
    void Insert(Occurrence* at, Occurrence occurrence) {
        std::move_backward(at, end(), end() + 1);
        *at = occurrence;
        ++size_;
    }

private:
    RoomInPlace<Occurrence, kPairedOccurrencesInPlace + 1> room_;
    Occurrence* first_;
    size_t size_ = 0;
};

// Where a stable sort by start would put a boundary appended to a list
// sorted by start: after every occurrence that starts at or before it.
void InsertBoundary(OccurrenceList& list, long long position) {
    const auto at = std::upper_bound(list.begin(), list.end(), position,
                                     [](long long p, const Occurrence& o) { return p < o.start; });
    list.Insert(at, {position, position});
}

// Every start pairs with every later end: beyond this many occurrences of a
// side, the later ones are left out, which bounds a list that grows with the
// square of the occurrences.
void KeepFirstOccurrences(OccurrenceList& list) {
    list.Truncate(kMaxPairedOccurrences);
}

// Appends candidates whose texts share one copy of the text.
class CandidateMaker {
public:
    CandidateMaker(const std::shared_ptr<const std::string>& text, CandidateList& out)
        : text_(text), out_(out) {}

    void Reserve(size_t more) { out_.reserve(out_.size() + more); }

    // A candidate whose texts are the value span cut from the text.
    Candidate& Add(long long spanStart, long long spanEnd, long long valueStart, long long valueEnd,
                   long long separatorLength, int priority) {
        const std::pair<size_t, size_t> cut = CutBounds(text_->size(), valueStart, valueEnd);
        out_.emplace_back();
        Candidate& made = out_.back();
        made.rawValue = SharedText(text_, cut.first, cut.second - cut.first);
        made.value = made.rawValue;
        made.spanStart = static_cast<int>(spanStart);
        made.spanEnd = static_cast<int>(spanEnd);
        made.valueStart = static_cast<int>(valueStart);
        made.valueEnd = static_cast<int>(valueEnd);
        made.separatorLength = static_cast<int>(separatorLength);
        made.priority = priority;
        return made;
    }

private:
    const std::shared_ptr<const std::string>& text_;
    CandidateList& out_;
};

// A parent's separators bound the field on their side: in mode 1 no start may
// run past the last end (KeepStartsBeforeLastEnd), in mode 2 no end may begin
// inside the first start (EndsAfterFirstStart).
void KeepStartsBeforeLastEnd(OccurrenceList& starts, const OccurrenceList& ends) {
    if (ends.empty()) {
        starts.clear();
        return;
    }
    const long long lastEndStart = ends.back().start;
    starts.Erase(std::remove_if(starts.begin(), starts.end(), [&](const Occurrence& a) { return a.end > lastEndStart; }));
}

// The ends are sorted by start, so those left are the ones from the first
// that begins after the first start: only they are copied for pairing.
OccurrenceView EndsAfterFirstStart(OccurrenceView starts, OccurrenceView ends) {
    if (starts.empty()) return {};
    const auto firstStartEnd = starts.front().second;
    const auto* from = std::lower_bound(ends.begin(), ends.end(), firstStartEnd,
                                        [](const OccurrenceView::value_type& b, unsigned int p) { return b.first < p; });
    return OccurrenceView(from, static_cast<size_t>(ends.end() - from));
}

void PairWithLength(const OccurrenceList& starts, const OccurrenceList& ends, long long length,
                    bool startIncluded, bool endIncluded, long long lower, long long upper,
                    CandidateMaker& maker) {
    if (starts.empty()) {
        for (const Occurrence& b : ends) {
            const long long valueEnd = endIncluded ? b.end : b.start;
            const long long valueStart = std::max(valueEnd - length, lower);
            Candidate& made = maker.Add(valueStart, b.end, valueStart, valueEnd, b.Length(), kBasePriority);
            made.isReliable = valueEnd - length >= lower;
        }
        return;
    }
    for (const Occurrence& a : starts) {
        const long long valueStart = startIncluded ? a.start : a.end;
        const long long valueEnd = std::min(valueStart + length, upper);
        Candidate& made = maker.Add(a.start, valueEnd, valueStart, valueEnd, a.Length(), kBasePriority);
        made.isReliable = valueStart + length <= upper;
    }
}

// The first end that begins at or after from; the ends are sorted by start.
OccurrenceList::const_iterator FirstEndFrom(const OccurrenceList& ends, long long from) {
    return std::lower_bound(ends.begin(), ends.end(), from,
                            [](const Occurrence& end, long long position) { return end.start < position; });
}

size_t CountPairs(const OccurrenceList& starts, const OccurrenceList& ends, PairingMode mode) {
    size_t count = 0;
    for (const Occurrence& a : starts) {
        const size_t later = static_cast<size_t>(ends.end() - FirstEndFrom(ends, a.end));
        count += mode == kPairFree ? later : std::min<size_t>(later, 1);
    }
    return count;
}

// Every start with every later end, earlier pairs of a start ranked higher.
// A boundary standing in for a side that has real occurrences makes an
// unreliable, lower-ranked pair.
void PairBetween(const OccurrenceList& starts, const OccurrenceList& ends, bool startIncluded, bool endIncluded,
                 PairingMode mode, bool hadStarts, bool hadEnds, CandidateMaker& maker) {
    maker.Reserve(CountPairs(starts, ends, mode));
    for (const Occurrence& a : starts) {
        int countdown = static_cast<int>(ends.size());
        for (auto b = FirstEndFrom(ends, a.end); b != ends.end(); ++b) {
            const long long valueStart = startIncluded ? a.start : a.end;
            const long long valueEnd = endIncluded ? b->end : b->start;
            const long long separatorLength = a.Length() == b->Length() ? 0 : a.Length() + b->Length();
            const bool standIn = (a.IsBoundary() && mode != kPairParentStart && hadStarts) ||
                                 (b->IsBoundary() && mode != kPairParentEnd && hadEnds);
            Candidate& made = maker.Add(a.start, b->end, valueStart, valueEnd, separatorLength,
                                        standIn ? countdown : countdown + kBasePriority);
            made.isReliable = !standIn;
            --countdown;
            if (mode != kPairFree) break;
        }
    }
}

bool SamePlace(const Candidate& a, const Candidate& b) {
    return a.spanStart == b.spanStart && a.spanEnd == b.spanEnd && a.valueStart == b.valueStart &&
           a.valueEnd == b.valueEnd;
}

// Only among the candidates made from index first on.
void RemoveDuplicates(CandidateList& candidates, size_t first) {
    for (size_t i = first + 1; i < candidates.size(); ++i) {
        if (SamePlace(candidates[i], candidates[i - 1])) candidates[i].isDuplicate = true;
    }
    candidates.erase(std::remove_if(candidates.begin() + static_cast<std::ptrdiff_t>(first), candidates.end(),
                                    [](const Candidate& c) { return c.isDuplicate; }),
                     candidates.end());
}

void RankByRange(CandidateList& candidates, size_t first, long long lower, long long upper,
                 size_t startCount) {
    const int bonus = static_cast<int>(startCount) + kBasePriority;
    for (size_t i = first; i < candidates.size(); ++i) {
        Candidate& c = candidates[i];
        if (c.spanStart < lower || c.spanEnd > upper) {
            c.isReliable = false;
        } else {
            c.priority += bonus;
        }
    }
}

}  // namespace

std::string CutText(const std::string& text, long long a, long long b) { return std::string(CutView(text, a, b)); }

std::string_view CutView(std::string_view text, long long a, long long b) {
    const std::pair<size_t, size_t> cut = CutBounds(text.size(), a, b);
    return text.substr(cut.first, cut.second - cut.first);
}

std::vector<Candidate> PairSeparators(const SeparatorOccurrences& startOccurrences,
                                      const SeparatorOccurrences& endOccurrences, int length, const std::string& text,
                                      bool startIncluded, bool endIncluded, int lower, int upper, PairingMode mode) {
    CandidateList candidates;
    AppendSeparatorPairs(candidates, startOccurrences, endOccurrences, length,
                         std::make_shared<const std::string>(text), startIncluded, endIncluded, lower, upper, mode);
    return std::vector<Candidate>(std::make_move_iterator(candidates.begin()),
                                  std::make_move_iterator(candidates.end()));
}

void AppendSeparatorPairs(CandidateList& candidates, OccurrenceView startOccurrences,
                          OccurrenceView endOccurrences, int length,
                          const std::shared_ptr<const std::string>& text, bool startIncluded, bool endIncluded,
                          int lower, int upper, PairingMode mode) {
    // Most fields a specification declares are absent from a given code:
    // nothing to pair and no length to cut makes no candidate.
    if (startOccurrences.empty() && endOccurrences.empty() && length < 0) return;
    OccurrenceList starts(startOccurrences);
    OccurrenceList ends(mode == kPairParentEnd ? EndsAfterFirstStart(startOccurrences, endOccurrences)
                                               : endOccurrences);
    const size_t first = candidates.size();
    CandidateMaker maker(text, candidates);

    if (mode == kPairParentStart) KeepStartsBeforeLastEnd(starts, ends);
    if (starts.empty() && ends.empty()) {
        if (length >= 0) {
            const long long n = std::min<long long>(length, static_cast<long long>(text->size()) - lower);
            maker.Add(lower, lower + n, lower, lower + n, 0, kBasePriority);
        }
    } else if (length >= 1) {
        PairWithLength(starts, ends, length, startIncluded, endIncluded, lower, upper, maker);
    } else {
        KeepFirstOccurrences(starts);
        KeepFirstOccurrences(ends);
        if (mode != kPairParentEnd) InsertBoundary(starts, lower);
        if (mode != kPairParentStart) InsertBoundary(ends, upper);
        PairBetween(starts, ends, startIncluded, endIncluded, mode, !startOccurrences.empty(),
                    !endOccurrences.empty(), maker);
    }
    RemoveDuplicates(candidates, first);
    RankByRange(candidates, first, lower, upper, starts.size());
}

}  // namespace sft
}  // namespace korvanto
