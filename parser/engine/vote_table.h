// The vote totals of one template run's field nodes, with numbered snapshots
// so that the candidate search can put every total back between trials.
#pragma once

#include <map>
#include <unordered_map>

namespace korvanto {
namespace sft {

class FieldNode;

struct VoteEntry {
    int total = 0;                    // may be negative
    std::map<int, int> savedTotals;   // snapshot number -> total
};

// Every operation that names a node creates its entry (total 0, no saved
// totals) when it is missing. Totals saturate at the int range.
class OptionVoteTable {
public:
    // Total 0, and a saved total 0 under every snapshot number handed out.
    void Reset(const FieldNode* node);
    void Add(const FieldNode* node, int amount);
    void Subtract(const FieldNode* node, int amount);
    int GetTotal(const FieldNode* node);
    void SetTotal(const FieldNode* node, int value);
    // Records every entry's total under a new number and returns it.
    int SaveSnapshot();
    // Puts every total back to its saved value; an entry without one under
    // that number gets 0 (and keeps it saved). Unknown numbers do nothing.
    void RestoreSnapshot(int number);
    // Removes the node's entry and clears its hasVoteEntry flag; an emptied
    // table starts numbering snapshots at 0 again.
    void Erase(FieldNode* node);

    // Whether the node has an entry (does not create one).
    bool HasEntry(const FieldNode* node) const { return nodeEntries.count(node) != 0; }

    int snapshotCount = 0;
    // The order carries no meaning: every operation treats entries one by one.
    std::unordered_map<const FieldNode*, VoteEntry> nodeEntries;

private:
    VoteEntry& EntryOf(const FieldNode* node) { return nodeEntries[node]; }
};

}  // namespace sft
}  // namespace korvanto
