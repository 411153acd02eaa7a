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

void OptionVoteTable::StartHistoryItem(const FieldNode* node, VoteEntry& entry, int value) {
    entry.history.emplace_back(snapshotCount, value);
    journal.emplace_back(snapshotCount, node);
}

void OptionVoteTable::Write(const FieldNode* node, VoteEntry& entry, int value) {
    if (value == entry.total && !entry.history.empty()) return;
    entry.total = value;
    if (!entry.history.empty() && entry.history.back().first == snapshotCount)
        entry.history.back().second = value;
    else
        StartHistoryItem(node, entry, value);
}

void OptionVoteTable::Reset(const FieldNode* node) {
    // Forgetting every change saves 0 under every number handed out so far.
    VoteEntry& entry = EntryOf(node);
    entry.history.clear();
    entry.total = 0;
    StartHistoryItem(node, entry, 0);
}

void OptionVoteTable::Add(const FieldNode* node, int amount) {
    VoteEntry& entry = EntryOf(node);
    Write(node, entry, ClampToInt(static_cast<int64_t>(entry.total) + amount));
}

void OptionVoteTable::Subtract(const FieldNode* node, int amount) {
    VoteEntry& entry = EntryOf(node);
    Write(node, entry, ClampToInt(static_cast<int64_t>(entry.total) - amount));
}

int OptionVoteTable::GetTotal(const FieldNode* node) { return EntryOf(node).total; }

void OptionVoteTable::SetTotal(const FieldNode* node, int value) { Write(node, EntryOf(node), value); }

int OptionVoteTable::SaveSnapshot() { return snapshotCount++; }

void OptionVoteTable::RestoreSnapshot(int number) {
    if (number >= snapshotCount) return;
    // Changes made after snapshot `number` was taken carry a later count.
    auto first = std::upper_bound(journal.begin(), journal.end(), number,
                                  [](int n, const std::pair<int, const FieldNode*>& item) { return n < item.first; });
    const size_t begin = static_cast<size_t>(first - journal.begin());
    const size_t end = journal.size();  // the restore's own changes are appended behind
    for (size_t i = begin; i < end; ++i) {
        auto found = nodeEntries.find(journal[i].second);
        if (found != nodeEntries.end()) Write(found->first, found->second, found->second.SavedTotal(number));
    }
}

void OptionVoteTable::Erase(FieldNode* node) {
    nodeEntries.erase(node);
    if (node != nullptr) node->hasVoteEntry = false;
    if (nodeEntries.empty()) {
        snapshotCount = 0;
        journal.clear();
    }
}

}  // namespace sft
}  // namespace korvanto
