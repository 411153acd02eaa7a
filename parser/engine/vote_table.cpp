#include "parser/engine/vote_table.h"

#include "parser/engine/number_text.h"
#include "parser/engine/records.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace korvanto {
namespace sft {

const OptionVoteTable::Slot* OptionVoteTable::Find(const FieldNode* node) const {
    if (Claims(node)) return node->voteSlot;
    if (others_.empty()) return nullptr;
    const auto found = others_.find(node);
    return found == others_.end() ? nullptr : &At(found->second);
}

size_t OptionVoteTable::ItemSavedAt(const Slot& slot, int number) const {
    size_t item = slot.lastItem;
    while (item != kNoItem && journal[item].count > number) item = journal[item].previous;
    return item;
}

int OptionVoteTable::SavedTotal(const Slot& slot, int number) const {
    const size_t item = ItemSavedAt(slot, number);
    return item == kNoItem ? 0 : journal[item].total;
}

int OptionVoteTable::SavedTotal(const FieldNode* node, int number) const {
    const Slot* slot = Find(node);
    return slot != nullptr ? SavedTotal(*slot, number) : 0;
}

OptionVoteTable::Slot& OptionVoteTable::NewSlot(const FieldNode* node) {
    size_t index = slotsMade_;
    if (freeSlots_.empty()) {
        if (index >= kChunkSize && (index & (kChunkSize - 1)) == 0)
            chunks_.push_back(std::make_unique<Slot[]>(kChunkSize));
        ++slotsMade_;
    } else {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    }
    Slot& slot = At(index);
    slot.node = node;
    slot.used = true;
    slot.index = index;
    ++entryCount_;
    return slot;
}

void OptionVoteTable::Claim(const FieldNode* node, Slot& slot) const {
    node->voteTable = this;
    node->voteTableSerial = serial_;
    node->voteSlot = &slot;
}

OptionVoteTable::Slot& OptionVoteTable::EnteredSlot(const FieldNode* node) {
    if (Slot* slot = Find(node)) return *slot;
    Slot& slot = NewSlot(node);
    // A node whose claim names another table may still be that table's.
    if (node != nullptr && (node->voteTable == nullptr || node->voteTable == this)) {
        Claim(node, slot);
    } else {
        others_.emplace(node, slot.index);
    }
    return slot;
}

void OptionVoteTable::StartItem(Slot& slot, int value) {
    journal.push_back({snapshotCount, value, slot.index, slot.node, slot.lastItem});
    slot.lastItem = journal.size() - 1;
}

void OptionVoteTable::EnterNew(const FieldNode* node) {
    Claim(node, NewSlot(node));
}

uint64_t OptionVoteTable::NewSerial() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

int OptionVoteTable::SaveSnapshot() {
    if (journal.capacity() < kFirstJournalItems) journal.reserve(kFirstJournalItems);
    return snapshotCount++;
}

void OptionVoteTable::RestoreSnapshot(int number) { PutBack(number, false); }

void OptionVoteTable::RollBack(int number) { PutBack(number, true); }

void OptionVoteTable::PutBack(int number, bool forget) {
    if (number >= snapshotCount) return;
    // Changes made after snapshot `number` was taken carry a later count.
    auto first = std::upper_bound(journal.begin(), journal.end(), number,
                                  [](int n, const JournalItem& item) { return n < item.count; });
    const size_t begin = static_cast<size_t>(first - journal.begin());
    const size_t end = journal.size();  // the restore's own changes are appended behind
    for (size_t i = begin; i < end; ++i) {
        // Only an entry's first change since the snapshot puts it back: its
        // later ones would write the same total again.
        const size_t previous = journal[i].previous;
        if (previous != kNoItem && journal[previous].count > number) continue;
        // A journalled node may be gone: only its slot is read, never the node.
        Slot& slot = At(journal[i].slot);
        if (!slot.used || slot.node != journal[i].node) continue;
        if (forget) {
            // The entry stands as it stood at the snapshot, its later items
            // gone: a later change starts an item that follows the kept one.
            slot.lastItem = ItemSavedAt(slot, number);
            slot.total = slot.lastItem == kNoItem ? 0 : journal[slot.lastItem].total;
        } else {
            Write(slot, SavedTotal(slot, number));
        }
    }
    if (forget) journal.erase(journal.begin() + static_cast<std::ptrdiff_t>(begin), journal.end());
}

void OptionVoteTable::Erase(FieldNode* node) {
    if (Slot* slot = Find(node)) {
        if (Claims(node)) {
            node->voteTable = nullptr;
            node->voteTableSerial = 0;
        } else {
            others_.erase(node);
        }
        slot->node = nullptr;
        slot->used = false;
        slot->total = 0;
        slot->lastItem = kNoItem;
        // A run's end erases its whole tree: make room for every slot at once.
        if (freeSlots_.capacity() < slotsMade_) freeSlots_.reserve(slotsMade_);
        freeSlots_.push_back(slot->index);
        --entryCount_;
    }
    if (node != nullptr) node->hasVoteEntry = false;
    if (entryCount_ == 0) {
        snapshotCount = 0;
        journal.clear();
        chunks_.clear();
        slotsMade_ = 0;
        freeSlots_.clear();
        others_.clear();
    }
}

}  // namespace sft
}  // namespace korvanto
