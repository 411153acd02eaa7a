#include "parser/engine/locator_memo.h"

#include <utility>

namespace korvanto {
namespace sft {

namespace {

// States kept per option: the parent's texts of the candidates under trial.
constexpr size_t kStatesPerOption = 4;
constexpr size_t kMaxTextBytes = 64 * 1024;
constexpr size_t kMaxBytes = 8 * 1024 * 1024;

bool SameReference(const OffsetReference& a, const OffsetReference& b) {
    return a.referenceField == b.referenceField && a.fromStart == b.fromStart && a.offset == b.offset;
}

bool SameSeparator(const OptionSeparator& a, const OptionSeparator& b) {
    return a.isSet == b.isSet && a.includedInField == b.includedInField && a.alternatives == b.alternatives &&
           a.regEx == b.regEx;
}

size_t BytesOf(const std::string& text, const std::string& wholeCode, const PositionOutcome& outcome) {
    return text.size() + wholeCode.size() + outcome.result.size() + outcome.candidates.size() * sizeof(Candidate);
}

}  // namespace

bool LocationMemo::Matches(const Entry& entry, const PositionState& state) {
    const LocationOption& option = *state.option;
    if (entry.score != state.score || !(entry.start == state.start) || !(entry.end == state.end)) return false;
    if (entry.lengthOfInterest != option.lengthOfInterest || entry.pairing != state.pairing) return false;
    if (entry.text != *state.text) return false;
    if (entry.hasWholeCode != (state.wholeCode != nullptr)) return false;
    if (state.wholeCode != nullptr && entry.wholeCode != *state.wholeCode) return false;
    return SameReference(entry.startReference, option.startReference) &&
           SameReference(entry.endReference, option.endReference) &&
           SameSeparator(entry.startSeparator, option.startSeparator) &&
           SameSeparator(entry.endSeparator, option.endSeparator);
}

const PositionOutcome* LocationMemo::Find(const FieldNode& node, int index, const PositionState& state) const {
    const auto found = entries_.find(OptionKey{node.CreationNumber(), index});
    if (found == entries_.end()) return nullptr;
    for (const Entry& entry : found->second) {
        if (Matches(entry, state)) return &entry.outcome;
    }
    return nullptr;
}

void LocationMemo::Record(const FieldNode& node, int index, const PositionState& state, PositionOutcome outcome) {
    static const std::string kNoText;
    const std::string& wholeCode = state.wholeCode != nullptr ? *state.wholeCode : kNoText;
    if (state.text->size() > kMaxTextBytes || wholeCode.size() > kMaxTextBytes) return;
    const size_t bytes = BytesOf(*state.text, wholeCode, outcome);
    if (bytes_ + bytes > kMaxBytes) {
        entries_.clear();
        bytes_ = 0;
    }
    std::vector<Entry>& states = entries_[OptionKey{node.CreationNumber(), index}];
    if (states.size() >= kStatesPerOption) {
        bytes_ -= BytesOf(states.front().text, states.front().wholeCode, states.front().outcome);
        states.erase(states.begin());
    }
    Entry entry;
    entry.text = *state.text;
    entry.hasWholeCode = state.wholeCode != nullptr;
    entry.wholeCode = wholeCode;
    entry.score = state.score;
    entry.start = state.start;
    entry.end = state.end;
    const LocationOption& option = *state.option;
    entry.startReference = option.startReference;
    entry.endReference = option.endReference;
    entry.lengthOfInterest = option.lengthOfInterest;
    entry.pairing = state.pairing;
    entry.startSeparator = option.startSeparator;
    entry.endSeparator = option.endSeparator;
    entry.outcome = std::move(outcome);
    states.push_back(std::move(entry));
    bytes_ += bytes;
}

}  // namespace sft
}  // namespace korvanto
