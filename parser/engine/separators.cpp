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

using RawOccurrence = OccurrenceView::value_type;

struct Occurrence {
    long long start;
    long long end;
    long long Length() const { return end - start; }
    bool IsBoundary() const { return start == end; }
};

Occurrence Widened(const RawOccurrence& occurrence) { return {occurrence.first, occurrence.second}; }

// One side's occurrences as the pairing between two sides reads them: the
// first kMaxPairedOccurrences of a list sorted by start, read in place, and
// a boundary where a stable sort by start would put it when appended: after
// every occurrence that starts at or before it. Every start pairs with
// every later end, so leaving out the later occurrences bounds a list that
// grows with the square of the occurrences.
class PairingSide {
public:
    explicit PairingSide(OccurrenceView occurrences)
        : first_(occurrences.begin()),
          count_(std::min(occurrences.size(), kMaxPairedOccurrences)),
          boundaryAt_(count_) {}

    void AddBoundary(long long position) {
        boundary_ = position;
        hasBoundary_ = true;
        boundaryAt_ = static_cast<size_t>(
            std::upper_bound(first_, first_ + count_, position,
                             [](long long p, const RawOccurrence& o) { return p < static_cast<long long>(o.first); }) -
            first_);
    }

    size_t size() const { return count_ + (hasBoundary_ ? 1 : 0); }
    Occurrence operator[](size_t i) const {
        if (!hasBoundary_ || i < boundaryAt_) return Widened(first_[i]);
        return i == boundaryAt_ ? Occurrence{boundary_, boundary_} : Widened(first_[i - 1]);
    }
    // The first that begins at or after from; size() when none does. The
    // boundary comes before the occurrences that start after it.
    size_t FirstFrom(long long from) const {
        const size_t real = static_cast<size_t>(
            std::lower_bound(first_, first_ + count_, from,
                             [](const RawOccurrence& o, long long p) { return static_cast<long long>(o.first) < p; }) -
            first_);
        if (!hasBoundary_ || real < boundaryAt_) return real;
        return boundary_ >= from ? boundaryAt_ : real + 1;
    }

private:
    const RawOccurrence* first_;
    size_t count_;
    size_t boundaryAt_;  // count_ without a boundary
    long long boundary_ = 0;
    bool hasBoundary_ = false;
};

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
// run past the last end (StartsBeforeLastEnd), in mode 2 no end may begin
// inside the first start (EndsAfterFirstStart). The starts kept are copied
// to room, which holds as many as starts.
OccurrenceView StartsBeforeLastEnd(OccurrenceView starts, OccurrenceView ends, RawOccurrence* room) {
    if (ends.empty()) return {};
    const unsigned int lastEndStart = ends.back().first;
    size_t kept = 0;
    for (const RawOccurrence& a : starts) {
        if (a.second <= lastEndStart) room[kept++] = a;
    }
    return OccurrenceView(room, kept);
}

// The ends are sorted by start, so those left are the ones from the first
// that begins after the first start: only they are read for pairing.
OccurrenceView EndsAfterFirstStart(OccurrenceView starts, OccurrenceView ends) {
    if (starts.empty()) return {};
    const auto firstStartEnd = starts.front().second;
    const auto* from = std::lower_bound(ends.begin(), ends.end(), firstStartEnd,
                                        [](const OccurrenceView::value_type& b, unsigned int p) { return b.first < p; });
    return OccurrenceView(from, static_cast<size_t>(ends.end() - from));
}

void PairWithLength(OccurrenceView starts, OccurrenceView ends, long long length, bool startIncluded,
                    bool endIncluded, long long lower, long long upper, CandidateMaker& maker) {
    if (starts.empty()) {
        for (const RawOccurrence& end : ends) {
            const Occurrence b = Widened(end);
            const long long valueEnd = endIncluded ? b.end : b.start;
            const long long valueStart = std::max(valueEnd - length, lower);
            Candidate& made = maker.Add(valueStart, b.end, valueStart, valueEnd, b.Length(), kBasePriority);
            made.isReliable = valueEnd - length >= lower;
        }
        return;
    }
    for (const RawOccurrence& start : starts) {
        const Occurrence a = Widened(start);
        const long long valueStart = startIncluded ? a.start : a.end;
        const long long valueEnd = std::min(valueStart + length, upper);
        Candidate& made = maker.Add(a.start, valueEnd, valueStart, valueEnd, a.Length(), kBasePriority);
        made.isReliable = valueStart + length <= upper;
    }
}

size_t CountPairs(const PairingSide& starts, const PairingSide& ends, PairingMode mode) {
    size_t count = 0;
    for (size_t i = 0; i < starts.size(); ++i) {
        const size_t later = ends.size() - ends.FirstFrom(starts[i].end);
        count += mode == kPairFree ? later : std::min<size_t>(later, 1);
    }
    return count;
}

// Every start with every later end, earlier pairs of a start ranked higher.
// A boundary standing in for a side that has real occurrences makes an
// unreliable, lower-ranked pair.
void PairBetween(const PairingSide& starts, const PairingSide& ends, bool startIncluded, bool endIncluded,
                 PairingMode mode, bool hadStarts, bool hadEnds, CandidateMaker& maker) {
    maker.Reserve(CountPairs(starts, ends, mode));
    for (size_t i = 0; i < starts.size(); ++i) {
        const Occurrence a = starts[i];
        int countdown = static_cast<int>(ends.size());
        for (size_t j = ends.FirstFrom(a.end); j < ends.size(); ++j) {
            const Occurrence b = ends[j];
            const long long valueStart = startIncluded ? a.start : a.end;
            const long long valueEnd = endIncluded ? b.end : b.start;
            const long long separatorLength = a.Length() == b.Length() ? 0 : a.Length() + b.Length();
            const bool standIn = (a.IsBoundary() && mode != kPairParentStart && hadStarts) ||
                                 (b.IsBoundary() && mode != kPairParentEnd && hadEnds);
            Candidate& made = maker.Add(a.start, b.end, valueStart, valueEnd, separatorLength,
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

// How AppendSeparatorPairs was asked to pair, and whether each side had
// occurrences before its parent's separators bounded it.
struct PairingInput {
    int length;
    bool startIncluded;
    bool endIncluded;
    int lower;
    int upper;
    PairingMode mode;
    bool hadStarts;
    bool hadEnds;
};

// The pairs of starts and ends that the parent's separators left.
void AppendPairs(CandidateList& candidates, OccurrenceView starts, OccurrenceView ends,
                 const std::shared_ptr<const std::string>& text, const PairingInput& in) {
    const size_t first = candidates.size();
    CandidateMaker maker(text, candidates);
    size_t startCount = starts.size();
    if (starts.empty() && ends.empty()) {
        if (in.length >= 0) {
            const long long n = std::min<long long>(in.length, static_cast<long long>(text->size()) - in.lower);
            maker.Add(in.lower, in.lower + n, in.lower, in.lower + n, 0, kBasePriority);
        }
    } else if (in.length >= 1) {
        PairWithLength(starts, ends, in.length, in.startIncluded, in.endIncluded, in.lower, in.upper, maker);
    } else {
        PairingSide startSide(starts);
        PairingSide endSide(ends);
        if (in.mode != kPairParentEnd) startSide.AddBoundary(in.lower);
        if (in.mode != kPairParentStart) endSide.AddBoundary(in.upper);
        PairBetween(startSide, endSide, in.startIncluded, in.endIncluded, in.mode, in.hadStarts, in.hadEnds, maker);
        startCount = startSide.size();
    }
    RemoveDuplicates(candidates, first);
    RankByRange(candidates, first, in.lower, in.upper, startCount);
}

// The same for starts that must not run past the last end: those kept are
// copied, up to kPairedOccurrencesInPlace in place. Apart from the other
// modes, which read both sides in place and so need no room for a copy.
void AppendPairsBeforeLastEnd(CandidateList& candidates, OccurrenceView starts, OccurrenceView ends,
                              const std::shared_ptr<const std::string>& text, const PairingInput& in) {
    RoomInPlace<RawOccurrence, kPairedOccurrencesInPlace> kept(starts.size());
    AppendPairs(candidates, StartsBeforeLastEnd(starts, ends, kept.data()), ends, text, in);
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
    const PairingInput input{length, startIncluded, endIncluded, lower, upper, mode,
                             !startOccurrences.empty(), !endOccurrences.empty()};
    if (mode == kPairParentStart) {
        AppendPairsBeforeLastEnd(candidates, startOccurrences, endOccurrences, text, input);
        return;
    }
    AppendPairs(candidates, startOccurrences,
                mode == kPairParentEnd ? EndsAfterFirstStart(startOccurrences, endOccurrences) : endOccurrences, text,
                input);
}

}  // namespace sft
}  // namespace korvanto
