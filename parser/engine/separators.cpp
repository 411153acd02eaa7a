#include "parser/engine/separators.h"

#include <algorithm>
#include <set>
#include <utility>

namespace korvanto {
namespace sft {

namespace {

// Base priority of every pairing candidate.
constexpr int kBasePriority = 10;
// Hostile texts full of separators would otherwise pair into a number of
// candidates (and cut bytes) that grows with the square of the occurrences.
// Real code texts stay far below both bounds.
constexpr size_t kMaxPairs = 4096;
constexpr size_t kMaxPairBytes = size_t{32} << 20;

struct Occurrence {
    long long start;
    long long end;
    long long Length() const { return end - start; }
    bool IsBoundary() const { return start == end; }
};

using OccurrenceList = std::vector<Occurrence>;

OccurrenceList ToList(const SeparatorOccurrences& occurrences) {
    OccurrenceList list;
    list.reserve(occurrences.size());
    for (const auto& pair : occurrences) list.push_back({pair.first, pair.second});
    return list;
}

void SortByStart(OccurrenceList& list) {
    std::stable_sort(list.begin(), list.end(),
                     [](const Occurrence& a, const Occurrence& b) { return a.start < b.start; });
}

// Collects candidates until the bounds are reached.
class PairBudget {
public:
    explicit PairBudget(std::vector<Candidate>& out) : out_(out) {}

    bool Exhausted() const { return out_.size() >= kMaxPairs || bytes_ >= kMaxPairBytes; }

    // A candidate whose texts are the value span cut from text.
    Candidate& Add(const std::string& text, long long spanStart, long long spanEnd, long long valueStart,
                   long long valueEnd, long long separatorLength, int priority) {
        std::string cut = CutText(text, valueStart, valueEnd);
        bytes_ += 2 * cut.size();
        out_.emplace_back(cut, cut, static_cast<int>(spanStart), static_cast<int>(spanEnd),
                          static_cast<int>(valueStart), static_cast<int>(valueEnd),
                          static_cast<int>(separatorLength));
        out_.back().priority = priority;
        return out_.back();
    }

private:
    std::vector<Candidate>& out_;
    size_t bytes_ = 0;
};

// A parent's separators bound the field on their side: in mode 1 no start may
// run past the last end, in mode 2 no end may begin inside the first start.
void KeepParentOrder(OccurrenceList& starts, OccurrenceList& ends, PairingMode mode) {
    if (mode == kPairParentStart) {
        if (ends.empty()) {
            starts.clear();
            return;
        }
        const long long lastEndStart = ends.back().start;
        starts.erase(std::remove_if(starts.begin(), starts.end(),
                                    [&](const Occurrence& a) { return a.end > lastEndStart; }),
                     starts.end());
    } else if (mode == kPairParentEnd) {
        if (starts.empty()) {
            ends.clear();
            return;
        }
        const long long firstStartEnd = starts.front().end;
        ends.erase(std::remove_if(ends.begin(), ends.end(),
                                  [&](const Occurrence& b) { return b.start < firstStartEnd; }),
                   ends.end());
    }
}

void PairWithLength(const OccurrenceList& starts, const OccurrenceList& ends, long long length,
                    const std::string& text, bool startIncluded, bool endIncluded, long long lower,
                    long long upper, PairBudget& budget) {
    if (starts.empty()) {
        for (const Occurrence& b : ends) {
            if (budget.Exhausted()) return;
            const long long valueEnd = endIncluded ? b.end : b.start;
            const long long valueStart = std::max(valueEnd - length, lower);
            Candidate& made = budget.Add(text, valueStart, b.end, valueStart, valueEnd, b.Length(), kBasePriority);
            made.isReliable = valueEnd - length >= lower;
        }
        return;
    }
    for (const Occurrence& a : starts) {
        if (budget.Exhausted()) return;
        const long long valueStart = startIncluded ? a.start : a.end;
        const long long valueEnd = std::min(valueStart + length, upper);
        Candidate& made = budget.Add(text, a.start, valueEnd, valueStart, valueEnd, a.Length(), kBasePriority);
        made.isReliable = valueStart + length <= upper;
    }
}

// Every start with every later end, earlier pairs of a start ranked higher.
// A boundary standing in for a side that has real occurrences makes an
// unreliable, lower-ranked pair.
void PairBetween(const OccurrenceList& starts, const OccurrenceList& ends, const std::string& text,
                 bool startIncluded, bool endIncluded, PairingMode mode, bool hadStarts, bool hadEnds,
                 PairBudget& budget) {
    for (const Occurrence& a : starts) {
        int countdown = static_cast<int>(ends.size());
        for (const Occurrence& b : ends) {
            if (b.start < a.end) continue;
            if (budget.Exhausted()) return;
            const long long valueStart = startIncluded ? a.start : a.end;
            const long long valueEnd = endIncluded ? b.end : b.start;
            const long long separatorLength = a.Length() == b.Length() ? 0 : a.Length() + b.Length();
            const bool standIn = (a.IsBoundary() && mode != kPairParentStart && hadStarts) ||
                                 (b.IsBoundary() && mode != kPairParentEnd && hadEnds);
            Candidate& made = budget.Add(text, a.start, b.end, valueStart, valueEnd, separatorLength,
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

void RemoveDuplicates(std::vector<Candidate>& candidates) {
    for (size_t i = 1; i < candidates.size(); ++i) {
        if (SamePlace(candidates[i], candidates[i - 1])) candidates[i].isDuplicate = true;
    }
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                    [](const Candidate& c) { return c.isDuplicate; }),
                     candidates.end());
}

void RankByRange(std::vector<Candidate>& candidates, long long lower, long long upper, size_t startCount) {
    const int bonus = static_cast<int>(startCount) + kBasePriority;
    for (Candidate& c : candidates) {
        if (c.spanStart < lower || c.spanEnd > upper) {
            c.isReliable = false;
        } else {
            c.priority += bonus;
        }
    }
}

}  // namespace

std::string CutText(const std::string& text, long long a, long long b) {
    const long long size = static_cast<long long>(text.size());
    if (b < a) b = size;
    a = std::min(std::max(a, 0LL), size);
    b = std::min(std::max(b, a), size);
    return text.substr(static_cast<size_t>(a), static_cast<size_t>(b - a));
}

SeparatorOccurrences FindSeparators(const std::string& text, const std::vector<std::string>& alternatives) {
    SeparatorOccurrences occurrences;
    // A repeated alternative finds only positions already taken.
    std::set<std::string> searched;
    for (const std::string& alternative : alternatives) {
        if (alternative.empty() || !searched.insert(alternative).second) continue;
        for (size_t p = text.find(alternative); p != std::string::npos; p = text.find(alternative, p + alternative.size())) {
            occurrences.emplace(static_cast<unsigned int>(p), static_cast<unsigned int>(p + alternative.size()));
        }
    }
    return occurrences;
}

std::vector<Candidate> PairSeparators(const SeparatorOccurrences& startOccurrences,
                                      const SeparatorOccurrences& endOccurrences, int length, const std::string& text,
                                      bool startIncluded, bool endIncluded, int lower, int upper, PairingMode mode) {
    OccurrenceList starts = ToList(startOccurrences);
    OccurrenceList ends = ToList(endOccurrences);
    std::vector<Candidate> candidates;
    PairBudget budget(candidates);

    KeepParentOrder(starts, ends, mode);
    if (starts.empty() && ends.empty()) {
        if (length >= 0) {
            const long long n = std::min<long long>(length, static_cast<long long>(text.size()) - lower);
            budget.Add(text, lower, lower + n, lower, lower + n, 0, kBasePriority);
        }
    } else if (length >= 1) {
        PairWithLength(starts, ends, length, text, startIncluded, endIncluded, lower, upper, budget);
    } else {
        if (mode != kPairParentEnd) starts.push_back({lower, lower});
        if (mode != kPairParentStart) ends.push_back({upper, upper});
        SortByStart(starts);
        SortByStart(ends);
        PairBetween(starts, ends, text, startIncluded, endIncluded, mode, !startOccurrences.empty(),
                    !endOccurrences.empty(), budget);
    }
    RemoveDuplicates(candidates);
    RankByRange(candidates, lower, upper, starts.size());
    return candidates;
}

}  // namespace sft
}  // namespace korvanto
