#include "parser/engine/separator_index.h"

#include <algorithm>
#include <cstring>

namespace korvanto {
namespace sft {

namespace {

// A parse searches its code text and the texts of a few fields with
// children; trials of other candidates add a few more.
constexpr size_t kTextsKept = 8;
// A specification may give a few hundred separator texts, and a pattern may
// fill a list with many more; numbering reaches this many, it starts afresh.
constexpr size_t kAlternativesNumbered = 4096;

// Whether the alternative's bytes from `from` on stand at `at`. Separators
// are a few bytes long and most tries fail on the first byte compared: a
// plain loop costs less than a call.
bool RestMatches(const char* at, const std::string& alternative, size_t from) {
    for (size_t i = from; i < alternative.size(); ++i) {
        if (at[i] != alternative[i]) return false;
    }
    return true;
}

// Appends the occurrences of one alternative, searched from the text's
// start, tried only at the given positions (ascending) of its first bytes
// (its first two when it has two).
void AppendOccurrences(const std::string& text, const std::vector<unsigned int>& starts,
                       const std::string& alternative, SeparatorOccurrences& found) {
    const size_t length = alternative.size();
    const size_t known = length < 2 ? length : 2;
    size_t next = 0;  // occurrences of one alternative do not overlap
    for (const unsigned int p : starts) {
        if (p < next) continue;
        if (p + length > text.size()) break;
        if (!RestMatches(text.data() + p, alternative, known)) continue;
        found.emplace_back(p, static_cast<unsigned int>(p + length));
        next = p + length;
    }
}

// Occurrences appended list by list in alternative order, merged by start;
// where two start at one position the earlier alternative keeps it.
void MergeByStart(SeparatorOccurrences& merged) {
    using Occurrence = SeparatorOccurrences::value_type;
    const auto byStart = [](const Occurrence& a, const Occurrence& b) { return a.first < b.first; };
    // A few sorted lists: sorted in place, without the buffer of a stable sort.
    constexpr size_t kInsertionSortLimit = 64;
    if (merged.size() <= kInsertionSortLimit) {
        for (size_t i = 1; i < merged.size(); ++i) {
            const Occurrence moving = merged[i];
            size_t j = i;
            for (; j > 0 && byStart(moving, merged[j - 1]); --j) merged[j] = merged[j - 1];
            merged[j] = moving;
        }
    } else {
        std::stable_sort(merged.begin(), merged.end(), byStart);
    }
    merged.erase(std::unique(merged.begin(), merged.end(),
                             [](const Occurrence& a, const Occurrence& b) { return a.first == b.first; }),
                 merged.end());
}

bool SameBytes(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

SeparatorOccurrences FindSeparators(const std::string& text, const std::vector<std::string>& alternatives) {
    return SeparatorIndex::TextOccurrences(text).Find(alternatives);
}

void AlternativeNumbers::Reserve(size_t more) {
    if (numbers_.size() + more <= kAlternativesNumbered) return;
    numbers_.clear();
    ++generation_;
}

uint32_t AlternativeNumbers::NumberOf(const std::string& alternative) {
    return numbers_.try_emplace(alternative, static_cast<uint32_t>(numbers_.size())).first->second;
}

SeparatorIndex::TextOccurrences::TextOccurrences(const std::string& text, std::shared_ptr<AlternativeNumbers> numbers)
    : text_(std::make_shared<const std::string>(text)),
      numbers_(numbers ? std::move(numbers) : std::make_shared<AlternativeNumbers>()),
      generation_(numbers_->Generation()) {}

SeparatorIndex::TextOccurrences::Range SeparatorIndex::TextOccurrences::OccurrencesOf(const std::string& alternative) {
    const uint32_t number = numbers_->NumberOf(alternative);
    if (number >= ranges_.size()) ranges_.resize(number + 1);
    Range& range = ranges_[number];
    if (range.begin != Range::kNotSearched) return range;
    const unsigned char first = static_cast<unsigned char>(alternative[0]);
    const std::vector<unsigned int>& starts =
        alternative.size() == 1 ? PositionsOf(first) : PositionsOf(first, static_cast<unsigned char>(alternative[1]));
    range.begin = found_.size();
    AppendOccurrences(*text_, starts, alternative, found_);
    range.count = found_.size() - range.begin;
    return range;
}

const std::vector<unsigned int>& SeparatorIndex::TextOccurrences::PositionsOf(unsigned char first,
                                                                              unsigned char second) {
    const auto found = pairPositions_.find(first * 256u + second);
    if (found != pairPositions_.end()) return found->second;
    std::vector<unsigned int> positions;
    const std::string& text = *text_;
    for (const unsigned int p : PositionsOf(first)) {
        if (p + 1 < text.size() && static_cast<unsigned char>(text[p + 1]) == second) positions.push_back(p);
    }
    return pairPositions_.emplace(first * 256u + second, std::move(positions)).first->second;
}

const std::vector<unsigned int>& SeparatorIndex::TextOccurrences::PositionsOf(unsigned char byte) {
    std::vector<unsigned int>& positions = positions_[byte];
    if (positionsFound_.test(byte)) return positions;
    positionsFound_.set(byte);
    const std::string& text = *text_;
    for (const void* at = std::memchr(text.data(), byte, text.size()); at != nullptr;) {
        const size_t p = static_cast<size_t>(static_cast<const char*>(at) - text.data());
        positions.push_back(static_cast<unsigned int>(p));
        at = p + 1 < text.size() ? std::memchr(text.data() + p + 1, byte, text.size() - p - 1) : nullptr;
    }
    return positions;
}

SeparatorOccurrences SeparatorIndex::TextOccurrences::Find(const std::vector<std::string>& alternatives) {
    numbers_->Reserve(alternatives.size());
    if (generation_ != numbers_->Generation()) {
        generation_ = numbers_->Generation();
        ranges_.clear();
        found_.clear();
    }
    SeparatorOccurrences merged;
    for (const std::string& alternative : alternatives) {
        if (alternative.empty()) continue;
        const Range range = OccurrencesOf(alternative);
        const auto begin = found_.begin() + static_cast<std::ptrdiff_t>(range.begin);
        merged.insert(merged.end(), begin, begin + static_cast<std::ptrdiff_t>(range.count));
    }
    if (alternatives.size() > 1) MergeByStart(merged);
    return merged;
}

SeparatorIndex::TextOccurrences& SeparatorIndex::For(const std::string& text) {
    for (auto it = texts_.rbegin(); it != texts_.rend(); ++it) {
        if (!SameBytes(*(*it)->Text(), text)) continue;
        std::rotate(std::prev(it.base()), it.base(), texts_.end());
        return *texts_.back();
    }
    if (texts_.size() >= kTextsKept) texts_.erase(texts_.begin());
    if (!numbers_) numbers_ = std::make_shared<AlternativeNumbers>();
    texts_.push_back(std::make_unique<TextOccurrences>(text, numbers_));
    return *texts_.back();
}

}  // namespace sft
}  // namespace korvanto
