// The vote totals of one template run's field nodes, with numbered snapshots
// so that the candidate search can put every total back between trials.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace korvanto {
namespace sft {

class FieldNode;

// Every operation that names a node creates its entry (total 0, no saved
// totals) when it is missing. Totals saturate at the int range.
class OptionVoteTable {
public:
    // An entry; only the table reads or writes one. A node that claimed the
    // table keeps its slot's address: slots never move.
    struct Slot;

    OptionVoteTable() : serial_(NewSerial()) {}
    // Nodes name the table they claimed by its address: it stays in place.
    OptionVoteTable(const OptionVoteTable&) = delete;
    OptionVoteTable& operator=(const OptionVoteTable&) = delete;

    // Reset for a node just made, which no table has entered yet: it claims
    // the table without a look-up, and a free slot is already at 0 with
    // nothing saved.
    void EnterNew(const FieldNode* node);
    // The search votes many times per field and resets every field below
    // the one it tries: these are inline (vote_table_inline.h, which
    // records.h includes).
    // Total 0, and a saved total 0 under every snapshot number handed out.
    inline void Reset(const FieldNode* node);
    inline void Add(const FieldNode* node, int amount);
    inline void Subtract(const FieldNode* node, int amount);
    inline int GetTotal(const FieldNode* node);
    inline void SetTotal(const FieldNode* node, int value);
    // Records every entry's total under a new number and returns it.
    int SaveSnapshot();
    // Puts every total back to its saved value; an entry without one under
    // that number gets 0 (and keeps it saved). Unknown numbers do nothing.
    void RestoreSnapshot(int number);
    // Restores as RestoreSnapshot does and forgets every change made since
    // the snapshot, for a caller done with every later number: those then
    // stand for the totals put back. A search that tries its candidates one
    // after another so visits only the last trial's changes at each restore,
    // not those of every trial before it.
    void RollBack(int number);
    // Removes the node's entry and clears its hasVoteEntry flag; an emptied
    // table starts numbering snapshots at 0 again.
    void Erase(FieldNode* node);

    // Whether the node has an entry (does not create one).
    bool HasEntry(const FieldNode* node) const { return Find(node) != nullptr; }
    // The total saved under snapshot number: the last one written before the
    // snapshot was taken, 0 when none was or the node has no entry (does not
    // create one).
    int SavedTotal(const FieldNode* node, int number) const;
    size_t EntryCount() const { return entryCount_; }
    // Changes kept for restores: what a restore may have to visit.
    size_t JournalSize() const { return journal.size(); }

    int snapshotCount = 0;

private:
    static constexpr size_t kNoItem = static_cast<size_t>(-1);

public:
    struct Slot {
        const FieldNode* node = nullptr;
        bool used = false;
        int total = 0;  // may be negative
        size_t index = 0;  // its place in the table
        // The newest journal item of this entry's changes, kNoItem when it
        // has none; each item names the one before it.
        size_t lastItem = kNoItem;
    };

private:
    // A change of one entry's total: its total after the write, under the
    // snapshot count of the write, at most one item per entry and count.
    // Keeping changes instead of a copy per snapshot keeps a long search
    // linear in what actually changes.
    struct JournalItem {
        int count;
        int total;
        size_t slot;
        const FieldNode* node;  // the slot's node when written; it may be gone since
        size_t previous;        // the entry's item before this one, or kNoItem
    };

    // Slots live in chunks that never move: a growing table moves no entry.
    // The first chunk is part of the table, so that a run whose tree stays
    // small allocates none.
    static constexpr size_t kChunkBits = 5;
    static constexpr size_t kChunkSize = size_t{1} << kChunkBits;

    Slot& At(size_t index) { return const_cast<Slot&>(static_cast<const OptionVoteTable*>(this)->At(index)); }
    const Slot& At(size_t index) const {
        if (index < kChunkSize) return firstChunk_[index];
        return chunks_[(index >> kChunkBits) - 1][index & (kChunkSize - 1)];
    }
    // A node entered here first claims the table: it keeps the table, the
    // table's serial and its slot, so the many votes of a search find their
    // entry without hashing and a new node costs no map entry. A node that
    // another table claimed is kept in others_ instead. The claimed table is
    // only compared, never read through: it may be gone, and another table
    // made at its address has another serial.
    inline bool Claims(const FieldNode* node) const;
    void Claim(const FieldNode* node, Slot& slot) const;
    static uint64_t NewSerial();
    const Slot* Find(const FieldNode* node) const;
    Slot* Find(const FieldNode* node) {
        return const_cast<Slot*>(static_cast<const OptionVoteTable*>(this)->Find(node));
    }
    // The node's slot, entered when missing; the claimed one without a call.
    inline Slot& SlotOf(const FieldNode* node);
    Slot& EnteredSlot(const FieldNode* node);
    Slot& NewSlot(const FieldNode* node);
    // Sets the total and records the change under the current count.
    void Write(Slot& slot, int value) {
        if (slot.lastItem == kNoItem) {
            slot.total = value;
            StartItem(slot, value);
            return;
        }
        if (value == slot.total) return;
        slot.total = value;
        JournalItem& last = journal[slot.lastItem];
        if (last.count == snapshotCount)
            last.total = value;
        else
            StartItem(slot, value);
    }
    void StartItem(Slot& slot, int value);
    // The entry's newest journal item written before snapshot number was
    // taken, kNoItem when there is none.
    size_t ItemSavedAt(const Slot& slot, int number) const;
    int SavedTotal(const Slot& slot, int number) const;
    // Restores the entries changed since snapshot number; forget drops
    // their changes from the journal as well.
    void PutBack(int number, bool forget);

    uint64_t serial_;  // unique in the process
    Slot firstChunk_[kChunkSize];
    std::vector<std::unique_ptr<Slot[]>> chunks_;  // the chunks after the first
    size_t slotsMade_ = 0;
    std::vector<size_t> freeSlots_;
    size_t entryCount_ = 0;
    // The slots of the nodes entered here while another table had claimed them.
    std::unordered_map<const FieldNode*, size_t> others_;
    // Every change item started, in order, so a restore visits only the
    // entries changed since its snapshot was taken: every other total
    // already equals its saved one.
    std::vector<JournalItem> journal;
    // Room the journal gets at the first snapshot. A search journals a few
    // dozen changes (a passport 22, a licence about 100), and regrowing from
    // one item costs more than room for them; but the room stays below the
    // allocator's large-request size (1 KiB), each of which first merges
    // every freed small block of the heap.
    static constexpr size_t kFirstJournalBytes = 1000;
    static constexpr size_t kFirstJournalItems = kFirstJournalBytes / sizeof(JournalItem);
};

}  // namespace sft
}  // namespace korvanto
