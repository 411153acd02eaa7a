#include "parser/engine/vote_table.h"

#include "parser/engine/number_text.h"
#include "parser/engine/records.h"

#include <algorithm>
#include <cstdint>

namespace korvanto {
namespace sft {

int VoteEntry::SavedTotal(int number) const {
    auto after = std::upper_bound(history.begin(), history.end(), number,
                                  [](int n, const std::pair<int, int>& change) { return n < change.first; });
    return after == history.begin() ? 0 : std::prev(after)->second;
}

OptionVoteTable::Slot* OptionVoteTable::NamedSlot(const FieldNode* node) {
    if (node == nullptr || node->voteSlot >= slots_.size()) return nullptr;
    Slot& slot = slots_[node->voteSlot];
    return slot.used && slot.node == node ? &slot : nullptr;
}

size_t OptionVoteTable::NewSlot(const FieldNode* node) {
    size_t index = slots_.size();
    if (freeSlots_.empty()) {
        slots_.emplace_back();
    } else {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    }
    slots_[index].node = node;
    slots_[index].used = true;
    return index;
}

OptionVoteTable::Slot& OptionVoteTable::SettleSlot(const FieldNode* node) {
    auto found = nodeEntries.find(node);
    if (found == nodeEntries.end()) found = nodeEntries.emplace(node, NewSlot(node)).first;
    if (node != nullptr) node->voteSlot = found->second;
    return slots_[found->second];
}

OptionVoteTable::Slot& OptionVoteTable::SlotOf(const FieldNode* node) {
    Slot* named = NamedSlot(node);
    return named != nullptr ? *named : SettleSlot(node);
}

const VoteEntry* OptionVoteTable::EntryFor(const FieldNode* node) const {
    const auto found = nodeEntries.find(node);
    return found == nodeEntries.end() ? nullptr : &slots_[found->second].entry;
}

void OptionVoteTable::StartHistoryItem(Slot& slot, int value) {
    slot.entry.history.emplace_back(snapshotCount, value);
    journal.push_back({snapshotCount, static_cast<size_t>(&slot - slots_.data()), slot.node});
}

void OptionVoteTable::Write(Slot& slot, int value) {
    VoteEntry& entry = slot.entry;
    if (value == entry.total && !entry.history.empty()) return;
    entry.total = value;
    if (!entry.history.empty() && entry.history.back().first == snapshotCount)
        entry.history.back().second = value;
    else
        StartHistoryItem(slot, value);
}

void OptionVoteTable::Reset(const FieldNode* node) {
    // Forgetting every change saves 0 under every number handed out so far.
    Slot& slot = SlotOf(node);
    slot.entry.history.clear();
    slot.entry.total = 0;
    StartHistoryItem(slot, 0);
}

void OptionVoteTable::Add(const FieldNode* node, int amount) {
    Slot& slot = SlotOf(node);
    Write(slot, ClampToInt(static_cast<int64_t>(slot.entry.total) + amount));
}

void OptionVoteTable::Subtract(const FieldNode* node, int amount) {
    Slot& slot = SlotOf(node);
    Write(slot, ClampToInt(static_cast<int64_t>(slot.entry.total) - amount));
}

int OptionVoteTable::GetTotal(const FieldNode* node) { return SlotOf(node).entry.total; }

void OptionVoteTable::SetTotal(const FieldNode* node, int value) { Write(SlotOf(node), value); }

int OptionVoteTable::SaveSnapshot() { return snapshotCount++; }

void OptionVoteTable::RestoreSnapshot(int number) {
    if (number >= snapshotCount) return;
    // Changes made after snapshot `number` was taken carry a later count.
    auto first = std::upper_bound(journal.begin(), journal.end(), number,
                                  [](int n, const JournalItem& item) { return n < item.count; });
    const size_t begin = static_cast<size_t>(first - journal.begin());
    const size_t end = journal.size();  // the restore's own changes are appended behind
    for (size_t i = begin; i < end; ++i) {
        // A journalled node may be gone: only its slot is read, never the node.
        Slot& slot = slots_[journal[i].slot];
        if (slot.used && slot.node == journal[i].node) {
            Write(slot, slot.entry.SavedTotal(number));
        }
    }
}

void OptionVoteTable::Erase(FieldNode* node) {
    const auto found = nodeEntries.find(node);
    if (found != nodeEntries.end()) {
        Slot& slot = slots_[found->second];
        slot.node = nullptr;
        slot.used = false;
        slot.entry.total = 0;
        slot.entry.history.clear();  // keeps its storage for the next node
        freeSlots_.push_back(found->second);
        nodeEntries.erase(found);
    }
    if (node != nullptr) node->hasVoteEntry = false;
    if (nodeEntries.empty()) {
        snapshotCount = 0;
        journal.clear();
        slots_.clear();
        freeSlots_.clear();
    }
}

}  // namespace sft
}  // namespace korvanto
