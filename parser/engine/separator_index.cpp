#include "parser/engine/separator_index.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string_view>

namespace korvanto {
namespace sft {

namespace {

// A parse searches its code text and the texts of a few fields with
// children; trials of other candidates add a few more.
constexpr size_t kTextsKept = 8;
// A specification may give a few hundred separator texts, and a pattern may
// fill a list with many more; past this many, new ones are searched afresh
// each time.
constexpr size_t kTextsNumbered = 4096;
constexpr size_t kListsNumbered = 4096;
// Occurrences of lists of several texts kept per text (8 bytes each).
constexpr size_t kMaxMergedKept = size_t{1} << 18;
// How much longer than a part the text that it is looked for in may be.
constexpr size_t kHolderSlack = 256;
// Texts not sealed that an entry searches for one by one before it finds
// where each byte stands in its text.
constexpr size_t kDirectSearches = 8;
// Sealed texts that an entry of a short text searches for one by one
// before it scans its text for all of them: a field's text whose children
// look for a separator or two costs less so. A long text is scanned at
// once: it is mostly a code text, asked for many.
constexpr size_t kSealedSearchedAlone = 2;
constexpr size_t kShortText = 256;
// Patterns without a match that an entry keeps: a specification gives a
// few separators by pattern.
constexpr size_t kMissesKept = 32;
constexpr size_t kMissPatternBytes = 256;  // room made at the first, for the bytes of a few

std::atomic<uint64_t> nextNumberingSerial{1};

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
// start, tried only at the given positions (ascending) where its first
// `known` bytes stand.
void AppendOccurrences(const std::string& text, const std::vector<unsigned int>& starts,
                       const std::string& alternative, size_t known, SeparatorOccurrences& found) {
    const size_t length = alternative.size();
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

// The positions for which holds is true, counted first: a list grown step by
// step would be moved at every doubling.
template <typename Holds>
std::vector<unsigned int> PositionsWhere(const std::vector<unsigned int>& positions, Holds holds) {
    std::vector<unsigned int> kept;
    kept.reserve(static_cast<size_t>(std::count_if(positions.begin(), positions.end(), holds)));
    for (const unsigned int p : positions) {
        if (holds(p)) kept.push_back(p);
    }
    return kept;
}

// Calls at(p) for each occurrence of alternative in a short text, searched
// from its start: a loop over the bytes costs less there than a search call
// per occurrence.
template <typename At>
void ForEachInShortText(const std::string& text, const std::string& alternative, At at) {
    const size_t length = alternative.size();
    if (length == 0) return;
    const char first = alternative[0];
    const char* const bytes = text.data();
    for (size_t p = 0; p + length <= text.size();) {
        if (bytes[p] == first && RestMatches(bytes + p, alternative, 1)) {
            at(p);
            p += length;
        } else {
            ++p;
        }
    }
}

// Appends the occurrences of a non-empty alternative, searched from the
// text's start.
void AppendFound(const std::string& text, const std::string& alternative, SeparatorOccurrences& found) {
    const size_t length = alternative.size();
    for (size_t p = text.find(alternative); p != std::string::npos; p = text.find(alternative, p + length)) {
        found.emplace_back(static_cast<unsigned int>(p), static_cast<unsigned int>(p + length));
    }
}

// Whether a proper prefix of text is also its suffix, so that two of its
// occurrences may overlap.
bool MayOverlap(const std::string& text) {
    for (size_t length = 1; length < text.size(); ++length) {
        if (text.compare(0, length, text, text.size() - length, length) == 0) return true;
    }
    return false;
}

bool SameBytes(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

SeparatorOccurrences FindSeparators(const std::string& text, const std::vector<std::string>& alternatives) {
    SeparatorOccurrences found;
    for (const std::string& alternative : alternatives) {
        if (!alternative.empty()) AppendFound(text, alternative, found);
    }
    if (alternatives.size() > 1) MergeByStart(found);
    return found;
}

SeparatorNumbers::SeparatorNumbers(std::shared_ptr<const SeparatorNumbers> base)
    : serial_(nextNumberingSerial.fetch_add(1, std::memory_order_relaxed)),
      base_(std::move(base)),
      baseSerial_(base_ ? base_->serial_ : serial_),
      baseTexts_(base_ ? static_cast<uint32_t>(base_->TextCount()) : 0),
      baseLists_(base_ ? static_cast<uint32_t>(base_->ListCount()) : 0),
      sealed_(base_ ? base_->sealed_ : nullptr) {}

void SeparatorNumbers::Seal() {
    auto sealed = std::make_unique<Sealed>();
    sealed->texts = static_cast<uint32_t>(TextCount());
    // Built with a map per node, then laid out flat.
    std::vector<std::map<unsigned char, uint32_t>> children(1);
    std::vector<uint32_t> ending(1, UINT32_MAX);
    for (uint32_t number = 0; number < sealed->texts; ++number) {
        uint32_t node = 0;
        for (const char c : Text(number)) {
            const auto [edge, added] =
                children[node].emplace(static_cast<unsigned char>(c), static_cast<uint32_t>(children.size()));
            node = edge->second;
            if (added) {
                children.emplace_back();
                ending.push_back(UINT32_MAX);
            }
        }
        if (node != 0) ending[node] = number;  // an empty text is never looked for
    }
    sealed->mayOverlap.resize(sealed->texts);
    for (uint32_t number = 0; number < sealed->texts; ++number) sealed->mayOverlap[number] = MayOverlap(Text(number));
    sealed->nodes.resize(children.size());
    for (size_t node = 0; node < children.size(); ++node) {
        Sealed::Node& laid = sealed->nodes[node];
        laid.firstEdge = static_cast<uint32_t>(sealed->edges.size());
        laid.edgeCount = static_cast<uint32_t>(children[node].size());
        laid.text = ending[node];
        sealed->edges.insert(sealed->edges.end(), children[node].begin(), children[node].end());
    }
    for (const auto& [byte, node] : children[0]) sealed->rootEdges[byte] = node;
    sealed->lists = static_cast<uint32_t>(ListCount());
    sealed->membersStart.push_back(0);
    for (uint32_t list = 1; list <= sealed->lists; ++list) {
        for (const uint32_t member : TextsOf(list)) {
            if (!Text(member).empty()) sealed->members.push_back(member);
        }
        sealed->membersStart.push_back(static_cast<uint32_t>(sealed->members.size()));
    }
    ownSealed_ = std::move(sealed);
    sealed_ = ownSealed_.get();
}

uint32_t SeparatorNumbers::NumberAnew(SeparatorTexts& texts) {
    texts.number_ = Number(texts.texts_.Read());
    texts.numbering_ = serial_;
    return texts.number_;
}

uint32_t SeparatorNumbers::NumberOfText(const std::string& text) const {
    if (base_) {
        const uint32_t number = base_->NumberOfText(text);
        if (number != kNoText) return number;
    }
    const auto found = textNumbers_.find(text);
    return found != textNumbers_.end() ? found->second : kNoText;
}

uint32_t SeparatorNumbers::NumberOfList(const std::vector<uint32_t>& texts) const {
    if (base_) {
        const uint32_t number = base_->NumberOfList(texts);
        if (number != kNone) return number;
    }
    const auto found = listNumbers_.find(texts);
    return found != listNumbers_.end() ? found->second : kNone;
}

uint32_t SeparatorNumbers::Number(const std::vector<std::string>& texts) {
    if (lastNumber_ != kNone && texts == lastTexts_) return lastNumber_;
    std::vector<uint32_t> key;
    key.reserve(texts.size());
    for (const std::string& text : texts) {
        uint32_t number = NumberOfText(text);
        if (number == kNoText) {
            if (texts_.size() >= kTextsNumbered) return kNone;
            number = static_cast<uint32_t>(TextCount());
            texts_.push_back(&textNumbers_.emplace(text, number).first->first);
        }
        key.push_back(number);
    }
    uint32_t number = NumberOfList(key);
    if (number == kNone) {
        if (lists_.size() >= kListsNumbered) return kNone;
        number = static_cast<uint32_t>(ListCount() + 1);
        lists_.push_back(&listNumbers_.emplace(std::move(key), number).first->first);
    }
    lastTexts_ = texts;
    lastNumber_ = number;
    return number;
}

SeparatorIndex::TextOccurrences::TextOccurrences(const std::string& text, std::shared_ptr<SeparatorNumbers> numbers)
    : text_(std::make_shared<const std::string>(text)),
      numbers_(std::move(numbers)),
      sealedTexts_(numbers_->SealedTexts()),
      sealedLists_(numbers_->SealedLists()) {}

OccurrenceView SeparatorIndex::TextOccurrences::Find(SeparatorTexts& texts, SeparatorOccurrences& spare) {
    const uint32_t list = numbers_->Number(texts);
    if (list == SeparatorNumbers::kNone) {
        spare = FindSeparators(*text_, texts);
        return spare;
    }
    return list <= sealedLists_ ? OfSealedList(list, spare) : OfList(list, spare);
}

OccurrenceView SeparatorIndex::TextOccurrences::OfSealedList(uint32_t list, SeparatorOccurrences& spare) {
    if (!sealedScanned_) return OfSealedListBeforeScan(list, spare);
    return OneOrMerged(list, spare, [this](uint32_t text) { return SealedOf(text); });
}

OccurrenceView SeparatorIndex::TextOccurrences::OfSealedListBeforeScan(uint32_t list, SeparatorOccurrences& spare) {
    return OneOrMerged(list, spare, [this](uint32_t text) { return OfSealedText(text); });
}

template <typename Of>
OccurrenceView SeparatorIndex::TextOccurrences::OneOrMerged(uint32_t list, SeparatorOccurrences& spare, Of of) {
    const auto [first, last] = numbers_->SealedMembers(list);
    OccurrenceView only;
    for (const uint32_t* member = first; member != last; ++member) {
        const OccurrenceView found = of(*member);
        if (found.empty()) continue;
        if (!only.empty()) return Merged(list, spare);
        only = found;
    }
    return only;
}

OccurrenceView SeparatorIndex::TextOccurrences::OfList(uint32_t list, SeparatorOccurrences& spare) {
    if (list <= ofList_.size() && ofList_[list - 1].searched) return ofList_[list - 1].found;
    const std::vector<uint32_t>& members = numbers_->TextsOf(list);
    // Where only one member occurs, its occurrences are the list's, read in
    // place: most lists name texts that stand in a text once or not at all.
    size_t occurring = 0;
    OccurrenceView only;
    for (const uint32_t member : members) {
        if (numbers_->Text(member).empty()) continue;
        const OccurrenceView found = OfText(member);
        if (found.empty()) continue;
        ++occurring;
        only = found;
    }
    if (occurring > 1) return Merged(list, spare);
    if (list > ofList_.size()) ofList_.resize(list);
    ofList_[list - 1].searched = true;
    ofList_[list - 1].found = only;
    return only;
}

OccurrenceView SeparatorIndex::TextOccurrences::Merged(uint32_t list, SeparatorOccurrences& spare) {
    if (list <= ofList_.size() && ofList_[list - 1].searched) return ofList_[list - 1].found;
    const std::vector<uint32_t>& members = numbers_->TextsOf(list);
    SeparatorOccurrences merged;
    for (const uint32_t member : members) {
        if (numbers_->Text(member).empty()) continue;
        const OccurrenceView found = OfText(member);
        merged.insert(merged.end(), found.begin(), found.end());
    }
    MergeByStart(merged);
    if (mergedKept_ + merged.size() > kMaxMergedKept) {
        spare = std::move(merged);
        return spare;
    }
    mergedKept_ += merged.size();
    if (list > ofList_.size()) ofList_.resize(list);
    KeptList& kept = ofList_[list - 1];
    kept.searched = true;
    kept.merged = std::move(merged);
    kept.found = kept.merged;
    return kept.found;
}

OccurrenceView SeparatorIndex::TextOccurrences::OfTextAlone(uint32_t text) {
    const uint32_t place = text - sealedTexts_;
    if (place >= ofText_.size()) ofText_.resize(place + 1);
    Kept& kept = ofText_[place];
    if (kept.searched) return kept.occurrences;
    kept.searched = true;
    const std::string& alternative = numbers_->Text(text);
    // The positions of bytes pay off only over many texts, as a pattern
    // that fills a list with its matches gives; a few are searched for
    // directly.
    if (++searchedAlone_ <= kDirectSearches) {
        AppendFound(*text_, alternative, kept.occurrences);
        return kept.occurrences;
    }
    const size_t known = std::min<size_t>(alternative.size(), 3);
    const unsigned char first = static_cast<unsigned char>(alternative[0]);
    const std::vector<unsigned int>& starts =
        known == 1   ? PositionsOf(first)
        : known == 2 ? PositionsOf(first, static_cast<unsigned char>(alternative[1]))
                     : PositionsOf(alternative);
    AppendOccurrences(*text_, starts, alternative, known, kept.occurrences);
    return kept.occurrences;
}

OccurrenceView SeparatorIndex::TextOccurrences::OfSealedTextBeforeScan(uint32_t text) {
    for (const auto& [number, occurrences] : sealedAlone_) {
        if (number == text) return occurrences;
    }
    if (sealedAlone_.size() == kSealedSearchedAlone || text_->size() > kShortText) {
        ScanSealed();
        return SealedOf(text);
    }
    if (sealedAlone_.empty()) sealedAlone_.reserve(kSealedSearchedAlone);
    sealedAlone_.emplace_back(text, SeparatorOccurrences());
    SeparatorOccurrences& found = sealedAlone_.back().second;
    const std::string& alternative = numbers_->Text(text);
    // Counted first, so that the list is made once.
    size_t count = 0;
    ForEachInShortText(*text_, alternative, [&count](size_t) { ++count; });
    found.resize(count);
    auto* next = found.data();
    ForEachInShortText(*text_, alternative, [&](size_t p) {
        *next++ = {static_cast<unsigned int>(p), static_cast<unsigned int>(p + alternative.size())};
    });
    return found;
}

void SeparatorIndex::TextOccurrences::ScanSealed() {
    sealedScanned_ = true;
    const uint32_t count = sealedTexts_;
    struct Hit {
        uint32_t text;
        unsigned int start;
        unsigned int end;
    };
    const std::string& text = *text_;
    std::vector<Hit> hits;
    hits.reserve(text.size() / 4 + 16);  // a separator every few bytes, as in most codes
    // Each text's range holds first where its next occurrence may start
    // (those of one text do not overlap) and its count; then where its
    // occurrences are laid out, each text's in the order found.
    sealedRange_.assign(count, {0, 0});
    sealedPresent_.reserve(hits.capacity());
    numbers_->ForEachSealed(text, [&](uint32_t number, size_t at, size_t length) {
        auto& range = sealedRange_[number];
        if (at < range.first) return;
        range.first = static_cast<uint32_t>(at + length);
        if (range.second++ == 0) sealedPresent_.push_back(number);
        hits.push_back({number, static_cast<unsigned int>(at), range.first});
    });
    uint32_t filled = 0;
    for (const uint32_t number : sealedPresent_) {
        auto& range = sealedRange_[number];
        range.first = filled;
        filled += range.second;
        range.second = range.first;
    }
    sealedFound_.resize(hits.size());
    for (const Hit& hit : hits) sealedFound_[sealedRange_[hit.text].second++] = {hit.start, hit.end};
}

bool SeparatorIndex::TextOccurrences::HoldsAsked(const std::string& text, size_t& offset) const {
    // A search compares the part at each place it may stand, at worst up
    // to its length: only a part nearly as long as this text is looked for,
    // so that the search stays linear in the part. A shorter part costs
    // little to scan anyway.
    const bool asked = sealedScanned_ || !sealedAlone_.empty();
    if (!asked || text_->size() <= text.size() || text_->size() - text.size() >= kHolderSlack) return false;
    offset = std::string_view(*text_).find(text);
    return offset != std::string_view::npos;
}

void SeparatorIndex::TextOccurrences::TakeSealedFrom(TextOccurrences& holder, size_t offset) {
    if (!holder.sealedScanned_) holder.ScanSealed();
    sealedScanned_ = true;
    const std::string& text = *text_;
    const size_t from = offset;
    const size_t to = offset + text.size();
    sealedRange_.assign(sealedTexts_, {0, 0});
    sealedFound_.reserve(holder.sealedFound_.size());
    sealedPresent_.reserve(holder.sealedPresent_.size());
    for (const uint32_t number : holder.sealedPresent_) {
        const auto first = static_cast<uint32_t>(sealedFound_.size());
        if (numbers_->SealedMayOverlap(number)) {
            // Those of the holder were chosen from its start: searched anew.
            AppendFound(text, numbers_->Text(number), sealedFound_);
        } else {
            for (const auto& [start, end] : holder.SealedOf(number)) {
                if (start < from || end > to) continue;
                sealedFound_.emplace_back(static_cast<unsigned int>(start - from), static_cast<unsigned int>(end - from));
            }
        }
        const auto last = static_cast<uint32_t>(sealedFound_.size());
        if (last == first) continue;
        sealedRange_[number] = {first, last};
        sealedPresent_.push_back(number);
    }
}

long long SeparatorIndex::TextOccurrences::StepsOfMiss(const std::string& pattern, size_t from, size_t length) const {
    for (const Miss& miss : misses_) {
        if (miss.from == from && miss.length == length &&
            std::string_view(missPatterns_).substr(miss.patternStart, miss.patternLength) == pattern) {
            return miss.steps;
        }
    }
    return -1;
}

void SeparatorIndex::TextOccurrences::KeepMiss(const std::string& pattern, size_t from, size_t length,
                                               long long steps) {
    if (misses_.size() >= kMissesKept) return;
    if (misses_.empty()) {
        misses_.reserve(kMissesKept);
        missPatterns_.reserve(kMissPatternBytes);
    }
    misses_.push_back({missPatterns_.size(), pattern.size(), from, length, steps});
    missPatterns_ += pattern;
}

const std::vector<unsigned int>& SeparatorIndex::TextOccurrences::PositionsOf(const std::string& firstThree) {
    const unsigned char first = static_cast<unsigned char>(firstThree[0]);
    const unsigned char second = static_cast<unsigned char>(firstThree[1]);
    const unsigned char third = static_cast<unsigned char>(firstThree[2]);
    const unsigned int key = (first * 256u + second) * 256u + third;
    const auto found = triplePositions_.find(key);
    if (found != triplePositions_.end()) return found->second;
    const std::string& text = *text_;
    const auto hasThird = [&](unsigned int p) {
        return p + 2 < text.size() && static_cast<unsigned char>(text[p + 2]) == third;
    };
    return triplePositions_.emplace(key, PositionsWhere(PositionsOf(first, second), hasThird)).first->second;
}

const std::vector<unsigned int>& SeparatorIndex::TextOccurrences::PositionsOf(unsigned char first,
                                                                              unsigned char second) {
    const auto found = pairPositions_.find(first * 256u + second);
    if (found != pairPositions_.end()) return found->second;
    const std::string& text = *text_;
    const auto hasSecond = [&](unsigned int p) {
        return p + 1 < text.size() && static_cast<unsigned char>(text[p + 1]) == second;
    };
    return pairPositions_.emplace(first * 256u + second, PositionsWhere(PositionsOf(first), hasSecond)).first->second;
}
const std::vector<unsigned int>& SeparatorIndex::TextOccurrences::PositionsOf(unsigned char byte) {
    if (!positions_) positions_ = std::make_unique<BytePositions>();
    std::vector<unsigned int>& positions = positions_->of[byte];
    if (positions_->found.test(byte)) return positions;
    positions_->found.set(byte);
    const std::string& text = *text_;
    for (const void* at = std::memchr(text.data(), byte, text.size()); at != nullptr;) {
        const size_t p = static_cast<size_t>(static_cast<const char*>(at) - text.data());
        positions.push_back(static_cast<unsigned int>(p));
        at = p + 1 < text.size() ? std::memchr(text.data() + p + 1, byte, text.size() - p - 1) : nullptr;
    }
    return positions;
}

SeparatorIndex::Entries::iterator SeparatorIndex::Holding(const std::string& text) {
    for (auto it = texts_.rbegin(); it != texts_.rend(); ++it) {
        if (SameBytes(*(*it)->Text(), text)) return std::prev(it.base());
    }
    return texts_.end();
}

SeparatorIndex::TextOccurrences& SeparatorIndex::ForAnother(const std::string& text) {
    const auto held = Holding(text);
    if (held != texts_.end()) {
        std::rotate(held, std::next(held), texts_.end());
        return *texts_.back();
    }
    if (texts_.size() >= kTextsKept) texts_.erase(texts_.begin());
    Numbers();
    auto made = std::make_unique<TextOccurrences>(text, numbers_);
    for (auto it = texts_.rbegin(); it != texts_.rend(); ++it) {
        size_t offset = 0;
        if (!(*it)->HoldsAsked(text, offset)) continue;
        made->TakeSealedFrom(**it, offset);
        break;
    }
    texts_.push_back(std::move(made));
    return *texts_.back();
}

const std::shared_ptr<const std::string>& SeparatorIndex::SharedCopy(const std::string& text) {
    if (lastCopy_ && SameBytes(*lastCopy_, text)) return lastCopy_;
    const auto held = Holding(text);
    if (held != texts_.end()) return (*held)->Text();
    lastCopy_ = std::make_shared<const std::string>(text);
    return lastCopy_;
}

void SeparatorIndex::NumberAfter(std::shared_ptr<const SeparatorNumbers> declared) {
    texts_.clear();
    lastCopy_.reset();
    numbers_.reset();
    declared_ = std::move(declared);
}

}  // namespace sft
}  // namespace korvanto
