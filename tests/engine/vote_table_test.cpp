#include "parser/engine/vote_table.h"

#include "parser/engine/records.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <optional>
#include <vector>

namespace korvanto {
namespace sft {
namespace {

// Nodes without an owner: the table under test is a free-standing one.
struct VoteTableTest : ::testing::Test {
    OptionVoteTable table;
    FieldNode a{nullptr};
    FieldNode b{nullptr};
};

TEST_F(VoteTableTest, OperationsOnUnknownNodesStartFromZero) {
    EXPECT_EQ(table.GetTotal(&a), 0);
    EXPECT_TRUE(table.HasEntry(&a));
    table.Subtract(&b, 25);
    EXPECT_EQ(table.GetTotal(&b), -25);
    table.Add(&b, 30);
    EXPECT_EQ(table.GetTotal(&b), 5);
    table.SetTotal(&b, 70);
    EXPECT_EQ(table.GetTotal(&b), 70);
}

TEST_F(VoteTableTest, TotalsSaturateInsteadOfOverflowing) {
    // Negative amounts run the other way: both ends from both operations.
    const struct {
        int start;
        bool add;
        int amount;
        int total;
    } cases[] = {
        {INT_MAX - 1, true, 10, INT_MAX},        {INT_MIN + 1, false, INT_MAX, INT_MIN},
        {INT_MIN + 1, true, -10, INT_MIN},       {INT_MAX - 1, false, -10, INT_MAX},
        {0, false, INT_MIN, INT_MAX},            {-1, true, INT_MIN, INT_MIN},
        {INT_MAX - 10, true, 10, INT_MAX},       {INT_MIN + 10, false, 10, INT_MIN},
        {INT_MAX, true, -10, INT_MAX - 10},      {INT_MIN, false, -10, INT_MIN + 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.start << (c.add ? " + " : " - ") << c.amount);
        table.SetTotal(&a, c.start);
        if (c.add) {
            table.Add(&a, c.amount);
        } else {
            table.Subtract(&a, c.amount);
        }
        EXPECT_EQ(table.GetTotal(&a), c.total);
    }
}

TEST_F(VoteTableTest, SnapshotsPutTotalsBack) {
    table.Reset(&a);
    table.SetTotal(&a, 60);
    const int first = table.SaveSnapshot();
    table.Add(&a, 20);
    const int second = table.SaveSnapshot();
    table.Subtract(&a, 100);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    table.RestoreSnapshot(first);
    EXPECT_EQ(table.GetTotal(&a), 60);
    table.RestoreSnapshot(second);
    EXPECT_EQ(table.GetTotal(&a), 80);
}

// Nested snapshots as the candidate search takes them: restoring an outer
// snapshot undoes every later change, restoring an inner one only those made
// after it, and a restore does not disturb what other snapshots saved.
TEST_F(VoteTableTest, NestedSnapshotsRestoreWhatStoodWhenEachWasTaken) {
    FieldNode c{nullptr};
    table.SetTotal(&a, 10);
    table.SetTotal(&b, 20);
    const int outer = table.SaveSnapshot();
    table.Add(&a, 5);  // a = 15
    const int inner = table.SaveSnapshot();
    table.Add(&b, 7);      // b = 27
    table.SetTotal(&c, 9);  // entered after both snapshots
    table.SaveSnapshot();
    table.Add(&a, 100);

    struct Step {
        int restore;
        int a, b, c;
    } steps[] = {
        {inner, 15, 20, 0},
        {outer, 10, 20, 0},
        {inner, 15, 20, 0},
        {outer, 10, 20, 0},
    };
    for (const Step& step : steps) {
        table.RestoreSnapshot(step.restore);
        EXPECT_EQ(table.GetTotal(&a), step.a) << step.restore;
        EXPECT_EQ(table.GetTotal(&b), step.b) << step.restore;
        EXPECT_EQ(table.GetTotal(&c), step.c) << step.restore;
        table.SetTotal(&a, -1);  // changes between restores are undone too
        table.SetTotal(&c, -1);
    }
    // A snapshot taken after restores saves the restored totals.
    table.RestoreSnapshot(inner);
    const int later = table.SaveSnapshot();
    table.Reset(&a);
    table.RestoreSnapshot(later);
    EXPECT_EQ(table.GetTotal(&a), 0) << "a reset node stays at 0 for earlier snapshots";
    EXPECT_EQ(table.GetTotal(&b), 20);
}

// One entry changed under every snapshot, with changes to another between
// them and restores that write changes of their own: every number still
// restores what stood when it was taken, in any order.
TEST_F(VoteTableTest, EveryNumberRestoresItsTotalAfterManyChanges) {
    int numbers[6];
    for (int i = 0; i < 6; ++i) {
        table.SetTotal(&a, 10 * i);
        table.Add(&a, 1);
        table.SetTotal(&b, -i);
        numbers[i] = table.SaveSnapshot();
    }
    table.Add(&a, 1000);
    for (int i : {5, 0, 3, 3, 1, 4, 2, 0}) {
        table.RestoreSnapshot(numbers[i]);
        EXPECT_EQ(table.GetTotal(&a), 10 * i + 1) << i;
        EXPECT_EQ(table.GetTotal(&b), -i) << i;
        EXPECT_EQ(table.SavedTotal(&a, numbers[i]), 10 * i + 1) << i;
        table.Add(&a, 7);
    }
}

// The way a search uses a rollback: trials one after another, each with a
// finished inner search of its own, then the outer search rolls back too.
// Every rollback puts back what stood at its snapshot, and later changes
// build on what it put back; the journal keeps no trial's changes after
// its rollback, so the next restore does not visit them again.
TEST_F(VoteTableTest, RollBackPutsTotalsBackTrialAfterTrial) {
    table.SetTotal(&a, 10);
    const int outer = table.SaveSnapshot();
    table.Add(&a, 5);
    const int search = table.SaveSnapshot();
    const size_t journalled = table.JournalSize();
    for (int trial = 0; trial < 3; ++trial) {
        SCOPED_TRACE(trial);
        table.Add(&a, 100 + trial);
        table.SetTotal(&b, trial + 1);  // entered after both snapshots
        const int inner = table.SaveSnapshot();
        table.Add(&a, 1000);
        if (trial == 2) table.Reset(&b);
        table.RollBack(inner);
        EXPECT_EQ(table.GetTotal(&a), 115 + trial);
        EXPECT_EQ(table.GetTotal(&b), trial == 2 ? 0 : trial + 1);

        table.RollBack(search);
        EXPECT_EQ(table.GetTotal(&a), 15);
        EXPECT_EQ(table.GetTotal(&b), 0);
        EXPECT_EQ(table.SavedTotal(&a, search), 15);
        EXPECT_EQ(table.SavedTotal(&a, outer), 10);
        EXPECT_EQ(table.JournalSize(), journalled);
    }
    table.Add(&a, 1);
    table.SetTotal(&b, 7);
    table.RollBack(outer);
    EXPECT_EQ(table.GetTotal(&a), 10);
    EXPECT_EQ(table.GetTotal(&b), 0);
}

// Unlike a restore, a rollback forgets the changes after its snapshot: a
// later number then stands for the totals put back.
TEST_F(VoteTableTest, RollBackForgetsWhatLaterNumbersSaved) {
    for (const bool rollBack : {false, true}) {
        SCOPED_TRACE(rollBack);
        OptionVoteTable votes;
        const int first = votes.SaveSnapshot();
        votes.SetTotal(&a, 1);
        const int later = votes.SaveSnapshot();
        votes.SetTotal(&a, 2);
        rollBack ? votes.RollBack(first) : votes.RestoreSnapshot(first);
        EXPECT_EQ(votes.GetTotal(&a), 0);
        votes.SetTotal(&a, 3);
        votes.RestoreSnapshot(later);
        EXPECT_EQ(votes.GetTotal(&a), rollBack ? 0 : 1);
        EXPECT_EQ(votes.SavedTotal(&a, later), rollBack ? 0 : 1);
    }
}

TEST_F(VoteTableTest, SaveOnEmptyTableHandsOutTheCounter) {
    EXPECT_EQ(table.SaveSnapshot(), 0);
    EXPECT_EQ(table.SaveSnapshot(), 1);
    EXPECT_EQ(table.snapshotCount, 2);
}

TEST_F(VoteTableTest, ResetWritesZeroUnderEveryNumberHandedOut) {
    table.SetTotal(&a, 50);
    table.SaveSnapshot();
    table.SaveSnapshot();
    table.SaveSnapshot();
    table.Reset(&a);
    EXPECT_EQ(table.GetTotal(&a), 0);
    for (int number : {0, 1, 2}) EXPECT_EQ(table.SavedTotal(&a, number), 0) << number;
    table.SetTotal(&a, 99);
    table.RestoreSnapshot(1);
    EXPECT_EQ(table.GetTotal(&a), 0);
}

// A node just made enters at 0 with nothing saved, also in the slot of an
// erased node that had a total and saved totals of its own.
TEST_F(VoteTableTest, ANewNodeEntersAtZeroWithNothingSaved) {
    for (const bool reusesErasedSlot : {false, true}) {
        OptionVoteTable votes;
        FieldNode keeper{nullptr};  // keeps the table from emptying
        FieldNode gone{nullptr};
        votes.Reset(&keeper);
        votes.SetTotal(&gone, 50);
        votes.SaveSnapshot();
        votes.Add(&gone, 30);
        if (reusesErasedSlot) votes.Erase(&gone);
        FieldNode fresh{nullptr};
        votes.EnterNew(&fresh);
        EXPECT_TRUE(votes.HasEntry(&fresh));
        EXPECT_EQ(votes.GetTotal(&fresh), 0) << reusesErasedSlot;
        EXPECT_EQ(votes.SavedTotal(&fresh, 0), 0) << reusesErasedSlot;
        votes.SetTotal(&fresh, 9);
        votes.RestoreSnapshot(0);
        EXPECT_EQ(votes.GetTotal(&fresh), 0) << reusesErasedSlot;
        if (!reusesErasedSlot) {
            EXPECT_EQ(votes.GetTotal(&gone), 50);
        }
    }
}

TEST_F(VoteTableTest, RestoreOfUnknownNumberChangesNothing) {
    table.SetTotal(&a, 10);
    table.SaveSnapshot();
    table.SetTotal(&a, 20);
    for (int number : {1, 2, 1000}) {
        table.RestoreSnapshot(number);
        EXPECT_EQ(table.GetTotal(&a), 20) << number;
    }
}

TEST_F(VoteTableTest, EntryWithoutSavedTotalRestoresToZero) {
    table.SaveSnapshot();
    table.SetTotal(&b, 45);  // entered after the snapshot, without Reset
    table.RestoreSnapshot(0);
    EXPECT_EQ(table.GetTotal(&b), 0);
    EXPECT_EQ(table.SavedTotal(&b, 0), 0);
}

TEST_F(VoteTableTest, EraseClearsFlagAndRestartsNumberingWhenEmpty) {
    a.hasVoteEntry = true;
    table.Reset(&a);
    table.SaveSnapshot();
    table.SaveSnapshot();
    table.Erase(&a);
    EXPECT_FALSE(a.hasVoteEntry);
    EXPECT_FALSE(table.HasEntry(&a));
    EXPECT_EQ(table.SaveSnapshot(), 0);
}

TEST_F(VoteTableTest, EraseOfNodeWithoutEntryStillClearsFlag) {
    b.hasVoteEntry = true;
    table.SaveSnapshot();
    table.Erase(&b);
    EXPECT_FALSE(b.hasVoteEntry);
    EXPECT_EQ(table.snapshotCount, 0);
}

TEST_F(VoteTableTest, EraseKeepsNumberingWhileOtherEntriesRemain) {
    table.Reset(&a);
    table.Reset(&b);
    table.SaveSnapshot();
    table.Erase(&a);
    EXPECT_EQ(table.SaveSnapshot(), 1);
}

// A node remembers the first table that entered it; a second table keeps it
// apart. Each table keeps its own total, and erasing the node from one
// leaves the other's entry.
TEST_F(VoteTableTest, ANodeInTwoTablesHasAnEntryInEach) {
    OptionVoteTable other;
    table.SetTotal(&a, 10);
    other.SetTotal(&a, 20);
    table.Add(&a, 1);
    other.Add(&a, 2);
    EXPECT_EQ(table.GetTotal(&a), 11);
    EXPECT_EQ(other.GetTotal(&a), 22);
    table.Erase(&a);
    EXPECT_FALSE(table.HasEntry(&a));
    EXPECT_EQ(other.GetTotal(&a), 22);
    table.SetTotal(&a, 5);
    EXPECT_EQ(table.GetTotal(&a), 5);
    EXPECT_EQ(other.GetTotal(&a), 22);
    other.Erase(&a);
    EXPECT_EQ(table.GetTotal(&a), 5);
    EXPECT_EQ(other.EntryCount(), 0u);
}

// Entries are kept in chunks of slots: totals stay apart across chunk
// boundaries, and a table emptied by erasing hands out clean slots again.
TEST_F(VoteTableTest, ManyEntriesKeepTheirTotalsAcrossChunksAndAfterEmptying) {
    std::vector<std::unique_ptr<FieldNode>> nodes;
    for (int i = 0; i < 40; ++i) nodes.push_back(std::make_unique<FieldNode>(nullptr));
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 40; ++i) table.Add(nodes[i].get(), i + round);
        const int snapshot = table.SaveSnapshot();
        for (int i = 0; i < 40; ++i) table.Add(nodes[i].get(), 1000);
        table.RestoreSnapshot(snapshot);
        for (int i = 0; i < 40; ++i) EXPECT_EQ(table.GetTotal(nodes[i].get()), i + round) << round << " " << i;
        EXPECT_EQ(table.EntryCount(), 40u);
        for (auto& node : nodes) table.Erase(node.get());
        EXPECT_EQ(table.EntryCount(), 0u);
    }
}

// Nodes that a gone table entered still name it; a new table made where it
// stood must not take those names for entries of its own.
TEST_F(VoteTableTest, ATableWhereAGoneOneStoodStartsEmpty) {
    std::optional<OptionVoteTable> place;
    place.emplace();
    place->SetTotal(&a, 7);
    place->SetTotal(&b, 8);
    place.emplace();
    EXPECT_FALSE(place->HasEntry(&a));
    EXPECT_FALSE(place->HasEntry(&b));
    place->SetTotal(&b, 1);
    EXPECT_EQ(place->GetTotal(&a), 0);
    EXPECT_EQ(place->GetTotal(&b), 1);
    EXPECT_EQ(place->EntryCount(), 2u);
}

}  // namespace
}  // namespace sft
}  // namespace korvanto
