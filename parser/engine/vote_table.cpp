#include "parser/engine/vote_table.h"

#include "parser/engine/records.h"

#include <climits>
#include <cstdint>

namespace korvanto {
namespace sft {

namespace {

int Saturate(int64_t value) {
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

void OptionVoteTable::Reset(const FieldNode* node) {
    VoteEntry& entry = EntryOf(node);
    entry.total = 0;
    entry.savedTotals.clear();
    for (int number = 0; number < snapshotCount; ++number) entry.savedTotals.emplace_hint(entry.savedTotals.end(), number, 0);
}

void OptionVoteTable::Add(const FieldNode* node, int amount) {
    VoteEntry& entry = EntryOf(node);
    entry.total = Saturate(static_cast<int64_t>(entry.total) + amount);
}

void OptionVoteTable::Subtract(const FieldNode* node, int amount) {
    VoteEntry& entry = EntryOf(node);
    entry.total = Saturate(static_cast<int64_t>(entry.total) - amount);
}

int OptionVoteTable::GetTotal(const FieldNode* node) { return EntryOf(node).total; }

void OptionVoteTable::SetTotal(const FieldNode* node, int value) { EntryOf(node).total = value; }

int OptionVoteTable::SaveSnapshot() {
    const int number = snapshotCount;
    for (auto& item : nodeEntries) item.second.savedTotals[number] = item.second.total;
    snapshotCount = number + 1;
    return number;
}

void OptionVoteTable::RestoreSnapshot(int number) {
    if (number >= snapshotCount) return;
    for (auto& item : nodeEntries) {
        // A missing saved total is recorded as 0 (emplace keeps an existing one).
        item.second.total = item.second.savedTotals.emplace(number, 0).first->second;
    }
}

void OptionVoteTable::Erase(FieldNode* node) {
    nodeEntries.erase(node);
    if (node != nullptr) node->hasVoteEntry = false;
    if (nodeEntries.empty()) snapshotCount = 0;
}

}  // namespace sft
}  // namespace korvanto
