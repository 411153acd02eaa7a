#include "parser/engine/processing_steps_replace_all.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace korvanto {
namespace sft {

namespace {

// Counts the steps of a rewrite against its budget.
class StepBudget {
public:
    explicit StepBudget(size_t limit_) : limit(limit_) {}

    // Takes the step when the text after it and the bytes written so far stay
    // within the limit.
    bool Take(size_t sizeAfter, size_t replacementSize) {
        if (sizeAfter > limit || replacementSize > limit - written) return false;
        written += replacementSize;
        return true;
    }

private:
    size_t limit;
    size_t written = 0;
};

// Above this many byte comparisons the overlap test is not worth it and the
// rewrite takes the general road.
constexpr size_t kOverlapTestLimit = 1 << 16;

// True when no occurrence of search can overlap an inserted replacement,
// whatever surrounds it: then every step replaces the next occurrence of the
// original text, left to right. Tries every position of search against the
// replacement; the bytes outside the replacement can be anything.
bool ReplacementsStayApart(const std::string& search, const std::string& replacement) {
    const size_t m = search.size();
    const size_t r = replacement.size();
    if (m > kOverlapTestLimit || r > kOverlapTestLimit || m * (m + r) > kOverlapTestLimit) return false;
    // search starts at offset k from the replacement's start, k = -(m-1) .. r-1.
    // An empty replacement has no bytes to compare: any search text longer
    // than one byte may form where the texts on both sides of it meet.
    for (size_t shift = 0; shift < m + r - 1; ++shift) {
        const long k = static_cast<long>(shift) - static_cast<long>(m - 1);
        bool overlapMatches = true;
        for (size_t i = 0; i < m && overlapMatches; ++i) {
            const long at = k + static_cast<long>(i);
            if (at < 0 || at >= static_cast<long>(r)) continue;  // outside the replacement: any byte
            overlapMatches = search[i] == replacement[static_cast<size_t>(at)];
        }
        if (overlapMatches) return false;
    }
    return true;
}

// ReplaceApart for a one-byte search text, the usual filler: a byte search
// to the next occurrence, none within a run of them.
std::string ReplaceByteApart(const std::string& w, char search, const std::string& insert, StepBudget& budget) {
    std::string out;
    out.reserve(w.size());
    size_t size = w.size();
    size_t next = 0;
    while (next < w.size()) {
        size_t at = next;
        if (w[at] != search) {
            const void* hit = std::memchr(w.data() + next, search, w.size() - next);
            if (hit == nullptr) break;
            at = static_cast<size_t>(static_cast<const char*>(hit) - w.data());
        }
        const size_t sizeAfter = size - 1 + insert.size();
        if (!budget.Take(sizeAfter, insert.size())) break;
        size = sizeAfter;
        if (at > next) out.append(w, next, at - next);
        out += insert;
        next = at + 1;
    }
    out.append(w, next, std::string::npos);
    return out;
}

// One pass over the original occurrences, left to right.
std::string ReplaceApart(const std::string& w, const std::string& search, const std::string& insert,
                         StepBudget& budget) {
    if (search.size() == 1) return ReplaceByteApart(w, search[0], insert, budget);
    std::string out;
    size_t size = w.size();
    size_t from = 0;
    while (from < w.size()) {
        const void* hit = memmem(w.data() + from, w.size() - from, search.data(), search.size());
        if (hit == nullptr) break;
        const size_t at = static_cast<size_t>(static_cast<const char*>(hit) - w.data());
        const size_t sizeAfter = size - search.size() + insert.size();
        if (!budget.Take(sizeAfter, insert.size())) break;
        size = sizeAfter;
        out.append(w, from, at - from);
        out += insert;
        from = at + search.size();
    }
    out.append(w, from, std::string::npos);
    return out;
}

// For each prefix length i of search, the length of its longest proper
// prefix that is also its suffix (the matcher's fallback).
std::vector<size_t> Fallbacks(const std::string& search) {
    std::vector<size_t> fallback(search.size(), 0);
    size_t k = 0;
    for (size_t i = 1; i < search.size(); ++i) {
        while (k > 0 && search[i] != search[k]) k = fallback[k - 1];
        if (search[i] == search[k]) ++k;
        fallback[i] = k;
    }
    return fallback;
}

// The general rewrite in one left-to-right pass. The finished part never
// holds an occurrence, so the first occurrence of the whole text is the one
// that the finished part ends with first: bytes move to the finished part
// one at a time while a matcher follows how much of search it ends with;
// on a full match search is taken off and the replacement is put back in
// front of the unread bytes, to be read again. Each byte read costs constant
// time on average, so the work follows the bytes the replacements write.
std::string RewriteWithRescan(const std::string& w, const std::string& search, const std::string& insert,
                              StepBudget& budget) {
    const std::vector<size_t> fallback = Fallbacks(search);
    const size_t m = search.size();
    std::string done;
    std::vector<size_t> matched;  // matched[i]: how much of search done[0..i] ends with
    done.reserve(w.size());
    matched.reserve(w.size());
    std::string pending;  // replacement bytes still to read, last first
    size_t next = 0;      // the next unread byte of w once pending is empty
    size_t size = w.size();
    while (!pending.empty() || next < w.size()) {
        char c;
        if (!pending.empty()) {
            c = pending.back();
            pending.pop_back();
        } else {
            c = w[next++];
        }
        size_t k = matched.empty() ? 0 : matched.back();
        while (k > 0 && search[k] != c) k = fallback[k - 1];
        if (search[k] == c) ++k;
        done.push_back(c);
        matched.push_back(k);
        if (k < m) continue;
        const size_t sizeAfter = size - m + insert.size();
        if (!budget.Take(sizeAfter, insert.size())) break;
        size = sizeAfter;
        done.resize(done.size() - m);
        matched.resize(matched.size() - m);
        pending.append(insert.rbegin(), insert.rend());
    }
    done.append(pending.rbegin(), pending.rend());
    done.append(w, next, std::string::npos);
    return done;
}

}  // namespace

size_t ReplaceAllBudget(size_t inputSize) {
    constexpr size_t kBase = size_t{1} << 20;
    constexpr size_t kLargest = SIZE_MAX;
    // Saturates where the figure passes what size_t holds (i386 texts).
    if (inputSize > (kLargest - kBase) / 16) return kLargest;
    return 16 * inputSize + kBase;
}

std::string ReplaceAllWithin(const std::string& text, const std::string& search, const std::string& replacement,
                             size_t budget) {
    if (search.empty() || replacement.find(search) != std::string::npos) return text;
    StepBudget steps(budget);
    if (ReplacementsStayApart(search, replacement)) return ReplaceApart(text, search, replacement, steps);
    return RewriteWithRescan(text, search, replacement, steps);
}

}  // namespace sft
}  // namespace korvanto
