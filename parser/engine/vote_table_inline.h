// The vote table's operations that run on every vote. They read the node's
// claim on its table, so they need FieldNode complete: records.h includes
// this file at its end, and whoever votes includes records.h.
#pragma once

#include "parser/engine/number_text.h"
#include "parser/engine/records.h"
#include "parser/engine/vote_table.h"

#include <cstdint>

namespace korvanto {
namespace sft {

inline bool OptionVoteTable::Claims(const FieldNode* node) const {
    // Erasing a claimed entry drops the claim, so a claim names a live slot.
    // Serials are unique in the process: the serial alone names the table.
    return node != nullptr && node->voteTableSerial == serial_;
}

inline OptionVoteTable::Slot& OptionVoteTable::SlotOf(const FieldNode* node) {
    if (Claims(node)) return *node->voteSlot;
    return EnteredSlot(node);
}

inline void OptionVoteTable::Add(const FieldNode* node, int amount) {
    Slot& slot = SlotOf(node);
    Write(slot, SaturatingAdd(slot.total, amount));
}

inline void OptionVoteTable::Subtract(const FieldNode* node, int amount) {
    Slot& slot = SlotOf(node);
    Write(slot, SaturatingSubtract(slot.total, amount));
}

inline int OptionVoteTable::GetTotal(const FieldNode* node) { return SlotOf(node).total; }

inline void OptionVoteTable::SetTotal(const FieldNode* node, int value) { Write(SlotOf(node), value); }

inline void OptionVoteTable::Reset(const FieldNode* node) {
    // Forgetting every change saves 0 under every number handed out so far.
    // It needs no journal item: an entry without one is at 0 and saved at 0
    // everywhere, and its first later change is journalled as a first one,
    // which a restore sets back to 0.
    Slot& slot = SlotOf(node);
    slot.lastItem = kNoItem;
    slot.total = 0;
}

}  // namespace sft
}  // namespace korvanto
