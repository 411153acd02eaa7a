#include "parser/engine/locator_memo.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

namespace korvanto {
namespace sft {

namespace {

constexpr size_t kSlotsReserved = 128;
constexpr size_t kMaxTextBytes = 64 * 1024;
constexpr size_t kMaxBytes = 8 * 1024 * 1024;
// Room an instance keeps between runs: what a licence with a hundred fields
// needs, and not what an unusual text made the lists grow to.
constexpr size_t kKeptRoomBytes = 256 * 1024;

}  // namespace

LocationMemo::SeparatorShape LocationMemo::ShapeOf(const OptionSeparator& separator, uint32_t texts) {
    return {separator.isSet, separator.includedInField, texts};
}

LocationMemo::Declaration LocationMemo::DeclarationOf(const PositionState& state) {
    const LocationOption& option = *state.option;
    return {option.DeclarationNumber(), option.lengthOfInterest, ShapeOf(option.startSeparator, state.startTexts),
            ShapeOf(option.endSeparator, state.endTexts)};
}

inline bool LocationMemo::Declares(const Declaration& declaration, const PositionState& state) {
    const LocationOption& option = *state.option;
    return declaration.number == option.DeclarationNumber() &&
           declaration.lengthOfInterest == option.lengthOfInterest &&
           declaration.startSeparator == ShapeOf(option.startSeparator, state.startTexts) &&
           declaration.endSeparator == ShapeOf(option.endSeparator, state.endTexts);
}

inline bool LocationMemo::Matches(const Entry& entry, uint32_t text, const PositionState& state) const {
    if (entry.score != state.score || entry.pairing != state.pairing || !(entry.start == state.start) ||
        !(entry.end == state.end)) {
        return false;
    }
    if (std::memcmp(texts_[text].data(), state.text->data(), state.text->size()) != 0) return false;
    if ((entry.wholeCode != kNoText) != (state.wholeCode != nullptr)) return false;
    return state.wholeCode == nullptr || texts_[entry.wholeCode] == *state.wholeCode;
}

const PositionOutcome* LocationMemo::Find(const Slot* slot, const PositionState& state) {
    if (slot == nullptr) return nullptr;
    // The states of one option mostly differ in their text alone, and
    // mostly in its length, which the entries keep at hand, with those of
    // the longer texts they were found to answer; the declaration is read
    // only for a state that matches. Every entry that matches gives the
    // same outcome, so the first one found serves.
    const size_t textSize = state.text->size();
    for (size_t i = 0; i < slot->count; ++i) {
        const Entry& entry = entries_[slot->entries[i]];
        if (state.wantsResult && !entry.outcome.hasResult) continue;
        if (entry.textSize == textSize) {
            if (Matches(entry, entry.text, state)) return Declares(slot->declaration, state) ? &entry.outcome : nullptr;
            continue;
        }
        for (size_t k = 0; k < kExtensionsKept; ++k) {
            // A size that stands for none names no text; the sizes noted
            // are those of texts that may be kept.
            if (entry.extendedSize[k] == textSize && textSize <= kMaxTextBytes &&
                Matches(entry, entry.extended[k], state)) {
                return Declares(slot->declaration, state) ? &entry.outcome : nullptr;
            }
        }
    }
    return FindExtended(*slot, state);
}

bool LocationMemo::ByteSet::HoldsAll(const std::string& bytes) const {
    for (const char c : bytes) {
        if (!Holds(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

const LocationMemo::Extension* LocationMemo::ExtensionOf(uint32_t kept, const std::string& text) {
    if (extension_.from == kept && texts_[extension_.to] == text) return &extension_;
    // Read before Keep, which may move the texts kept.
    const size_t size = texts_[kept].size();
    if (std::memcmp(texts_[kept].data(), text.data(), size) != 0) return nullptr;
    // The longer text is kept as a recorded state's is, within the same bounds.
    if (textBytes_ + sizeof(std::string) + text.size() > kMaxBytes) return nullptr;
    const uint32_t to = Keep(text, lastText_);
    extension_.from = kept;
    extension_.to = to;
    extension_.fromSize = size;
    ByteSet bytes;
    for (size_t i = size; i < text.size(); ++i) bytes.Add(static_cast<unsigned char>(text[i]));
    for (size_t n = 0; n <= kAddedReach; ++n) {
        if (n > 0 && n <= size) bytes.Add(static_cast<unsigned char>(text[size - n]));
        extension_.added[n] = bytes;
    }
    return &extension_;
}

bool LocationMemo::OccursPast(const std::vector<std::string>& alternatives, const std::string& text,
                              const Extension& extension) {
    const size_t oldSize = extension.fromSize;
    for (const std::string& alternative : alternatives) {
        const size_t length = alternative.size();
        // An empty text is no separator.
        if (length == 0 || length > text.size()) continue;
        // An occurrence that ends past the old end ends with a byte added,
        // and starts at most its length less one before the old end: all
        // its bytes are among those from there on. The last byte alone
        // mostly tells.
        if (!extension.added[0].Holds(static_cast<unsigned char>(alternative.back()))) continue;
        if (length <= kAddedReach + 1 && !extension.added[length - 1].HoldsAll(alternative)) continue;
        const size_t from = oldSize >= length ? oldSize - length + 1 : 0;
        if (std::string_view(text).find(alternative, from) != std::string_view::npos) return true;
    }
    return false;
}

// The parent's text mostly grows between the candidates under trial, and
// most of its children are absent from every one of them or end before the
// bytes added. The occurrences of plain texts in the shorter text are those
// of the longer one that end within it: a side that occurred still does,
// and one that did not can only occur ending in the bytes added. So a
// location over the whole text that read only whether each side occurs
// gives the same in a text that starts with its own while each absent side
// still does not occur, and one that read the occurrences, with cuts that
// end before the text's end, while no separator occurs past the old end.
// The score, pairing and declared texts are compared as for an equal text;
// no pattern runs in a location that is kept.
const PositionOutcome* LocationMemo::FindExtended(const Slot& slot, const PositionState& state) {
    const std::string& text = *state.text;
    // Longer texts are neither recorded nor noted.
    if (text.size() > kMaxTextBytes) return nullptr;
    for (size_t i = 0; i < slot.count; ++i) {
        Entry& entry = entries_[slot.entries[i]];
        const TextReads& read = entry.reads;
        if (!(read.onlyPresence || read.onlyOccurrences) || entry.textSize >= text.size()) continue;
        if (state.wantsResult && !entry.outcome.hasResult) continue;
        if (entry.score != state.score || entry.pairing != state.pairing || !(entry.start == state.start) ||
            !(entry.end == state.end) || entry.wholeCode != kNoText || state.wholeCode != nullptr) {
            continue;
        }
        const Extension* extension = ExtensionOf(entry.text, text);
        if (extension == nullptr) continue;
        if (!Declares(slot.declaration, state)) return nullptr;
        const LocationOption& option = *state.option;
        const bool checkStart = read.onlyPresence ? read.startAbsent : option.startSeparator.isSet;
        const bool checkEnd = read.onlyPresence ? read.endAbsent : option.endSeparator.isSet;
        if ((checkStart && OccursPast(option.startSeparator.alternatives, text, *extension)) ||
            (checkEnd && OccursPast(option.endSeparator.alternatives, text, *extension))) {
            continue;
        }
        // Noted, so that the passes over the longer text's fields find it at
        // once.
        const size_t at = entry.nextExtended;
        entry.extended[at] = extension->to;
        entry.extendedSize[at] = static_cast<uint32_t>(text.size());
        entry.nextExtended = static_cast<unsigned char>((at + 1) % kExtensionsKept);
        return &entry.outcome;
    }
    return nullptr;
}

inline uint32_t LocationMemo::Keep(const std::string& text, uint32_t& last) {
    if (last != kNoText && texts_[last] == text) return last;
    if (textsUsed_ == texts_.size()) texts_.emplace_back();
    texts_[textsUsed_].assign(text);
    textBytes_ += sizeof(std::string) + text.size();
    return last = textsUsed_++;
}

void LocationMemo::Empty(Slot& slot) {
    for (size_t i = 0; i < slot.count; ++i) {
        Entry& entry = entries_[slot.entries[i]];
        bytes_ -= entry.bytes;
        // The entry keeps its stretch of candidates for the next state.
        const uint32_t first = entry.outcome.firstCandidate;
        const uint32_t room = entry.candidateRoom;
        std::fill_n(candidates_.begin() + first, entry.outcome.candidateCount, Candidate());
        entry = Entry();
        entry.outcome.firstCandidate = first;
        entry.candidateRoom = room;
    }
    slot.count = 0;
    slot.next = 0;
}

void LocationMemo::Clear() {
    slots_.clear();
    entries_.clear();
    candidates_.clear();
    bytes_ = 0;
    textsUsed_ = 0;
    textBytes_ = 0;
    lastText_ = kNoText;
    lastWholeCode_ = kNoText;
    extension_.from = kNoText;
}

bool LocationMemo::EmptyForReuse() {
    Clear();
    size_t room = slots_.capacity() * sizeof(Slot) + entries_.capacity() * sizeof(Entry) +
                  candidates_.capacity() * sizeof(Candidate) + texts_.capacity() * sizeof(std::string);
    for (const std::string& text : texts_) room += text.capacity();
    return room <= kKeptRoomBytes;
}

inline LocationMemo::Slot& LocationMemo::SlotFor(const FieldNode& node, int index, LocationOption& option,
                                                 const PositionState& state) {
    if (SlotOf(node, index, option) == nullptr) {
        // A specification has up to about a hundred options, most with one
        // state: moving slots and entries as the lists grow would cost more
        // than room for them.
        if (slots_.capacity() == 0) {
            slots_.reserve(kSlotsReserved);
            entries_.reserve(kSlotsReserved);
            candidates_.reserve(kSlotsReserved);
        }
        option.locationSlot = slots_.size();
        Slot& slot = slots_.emplace_back();
        slot.node = node.CreationNumber();
        slot.index = index;
        slot.declaration = DeclarationOf(state);
        bytes_ += sizeof(Slot);
        return slot;
    }
    Slot& slot = slots_[option.locationSlot];
    if (!Declares(slot.declaration, state)) {
        Empty(slot);
        slot.declaration = DeclarationOf(state);
    }
    return slot;
}

inline LocationMemo::Entry& LocationMemo::EntryToFill(Slot& slot) {
    if (slot.count < slot.taken) return entries_[slot.entries[slot.count++]];
    if (slot.taken < kStatesPerOption) {
        entries_.emplace_back();
        bytes_ += sizeof(Entry);
        slot.entries[slot.taken++] = static_cast<uint32_t>(entries_.size() - 1);
        ++slot.count;
        return entries_.back();
    }
    Entry& oldest = entries_[slot.entries[slot.next]];
    bytes_ -= oldest.bytes;
    // The longer texts it answered are not the new state's.
    oldest.extendedSize = {kNoText, kNoText};
    oldest.nextExtended = 0;
    slot.next = static_cast<unsigned char>((slot.next + 1) % kStatesPerOption);
    return oldest;
}

inline void LocationMemo::KeepCandidates(Entry& entry, const CandidateList& list) {
    PositionOutcome& outcome = entry.outcome;
    const auto first = candidates_.begin() + outcome.firstCandidate;
    // What the state before left beyond the new list would keep its texts
    // alive.
    if (list.size() <= entry.candidateRoom) {
        std::copy(list.begin(), list.end(), first);
        if (outcome.candidateCount > list.size()) {
            std::fill(first + static_cast<std::ptrdiff_t>(list.size()), first + outcome.candidateCount, Candidate());
        }
    } else {
        if (outcome.candidateCount != 0) std::fill_n(first, outcome.candidateCount, Candidate());
        const size_t at = candidates_.size();
        candidates_.insert(candidates_.end(), list.begin(), list.end());
        bytes_ += list.size() * sizeof(Candidate);
        outcome.firstCandidate = static_cast<uint32_t>(at);
        entry.candidateRoom = static_cast<uint32_t>(list.size());
    }
    outcome.candidateCount = static_cast<uint32_t>(list.size());
}

void LocationMemo::Record(const FieldNode& node, int index, LocationOption& option, const PositionState& state,
                          bool textReplaced, const std::string& result, TextReads reads) {
    if (state.text->size() > kMaxTextBytes) return;
    if (state.wholeCode != nullptr && state.wholeCode->size() > kMaxTextBytes) return;
    const size_t bytes = state.text->size() + result.size();
    // Texts stay kept until the memo is emptied, also those that no entry
    // holds any more: they count apart.
    const size_t textBytes =
        2 * sizeof(std::string) + state.text->size() + (state.wholeCode != nullptr ? state.wholeCode->size() : 0);
    if (bytes_ + bytes + option.candidates.size() * sizeof(Candidate) > kMaxBytes ||
        textBytes_ + textBytes > kMaxBytes) {
        Clear();
    }
    Slot& slot = SlotFor(node, index, option, state);
    // What the references name holds for the slot's declaration under this
    // parent, whether or not the entry below gets filled.
    slot.parentNumber = ParentNumberOf(node);
    slot.kinds = {state.start.kind, state.end.kind};
    Entry& entry = EntryToFill(slot);
    bytes_ += bytes;
    entry.bytes = bytes;
    try {
        entry.text = Keep(*state.text, lastText_);
        entry.textSize = state.text->size();
        entry.wholeCode = state.wholeCode != nullptr ? Keep(*state.wholeCode, lastWholeCode_) : kNoText;
        KeepCandidates(entry, option.candidates);
        entry.outcome.result.assign(result);
    } catch (...) {
        // A half-filled entry would answer for a state it does not hold.
        Empty(slot);
        throw;
    }
    entry.score = state.score;
    entry.pairing = state.pairing;
    entry.start = state.start;
    entry.end = state.end;
    entry.reads = reads;
    entry.outcome.score = option.score;
    entry.outcome.textReplaced = textReplaced;
    entry.outcome.hasResult = state.wantsResult;
}

}  // namespace sft
}  // namespace korvanto
