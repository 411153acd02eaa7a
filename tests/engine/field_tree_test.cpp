#include "parser/engine/field_tree.h"

#include "tests/engine/tree_builder.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace korvanto {
namespace sft {
namespace {

using testing_support::AddField;
using testing_support::AddPlacedField;

TEST(FieldNodeTest, NewNodeHasItsDefaultsAndAVoteEntry) {
    CCodeTemplate spec;
    FieldNode* node = AppendChild(*spec.root);
    EXPECT_EQ(node->parent, spec.root.get());
    EXPECT_EQ(node->owner, &spec);
    EXPECT_EQ(node->spanStart, -1);
    EXPECT_EQ(node->spanEnd, -1);
    EXPECT_EQ(node->valueStart, 0);
    EXPECT_TRUE(node->isExpected);
    EXPECT_FALSE(node->isDeclared);
    EXPECT_TRUE(node->hasVoteEntry);
    EXPECT_TRUE(spec.votes.HasEntry(node));
    EXPECT_EQ(spec.root->fieldName, "fullCodeString");
}

TEST(FieldNodeTest, NodeBuiltAfterSnapshotsRestoresToZero) {
    CCodeTemplate spec;
    spec.votes.SaveSnapshot();
    spec.votes.SaveSnapshot();
    FieldNode* node = AppendChild(*spec.root);
    spec.votes.SetTotal(node, 70);
    spec.votes.RestoreSnapshot(1);
    EXPECT_EQ(spec.votes.GetTotal(node), 0);
}

TEST(FieldNodeTest, AppendChildKeepsOrder) {
    CCodeTemplate spec;
    AddField(*spec.root, "a");
    AddField(*spec.root, "b");
    AddField(*spec.root, "c");
    ASSERT_EQ(spec.root->children.size(), 3u);
    EXPECT_EQ(spec.root->children[0]->fieldName, "a");
    EXPECT_EQ(spec.root->children[2]->fieldName, "c");
}

TEST(FieldNodeTest, DestroyingSubtreeRemovesEveryReferenceToIt) {
    CCodeTemplate spec;
    FieldNode* keep = AddField(*spec.root, "keep");
    FieldNode* doomed = AddField(*spec.root, "doomed");
    FieldNode* inner = AddField(*doomed, "inner");
    // References in both directions across the subtree's border.
    AddPremiseReference(*keep, *inner);
    AddPremiseReference(*inner, *keep);
    AddPremiseReference(*doomed, *inner);
    SetSourceField(*keep, inner);
    SetSourceField(*inner, keep);
    const size_t entriesBefore = spec.votes.EntryCount();

    DeleteChild(*spec.root, 1);

    EXPECT_TRUE(keep->premiseRefs.empty());
    EXPECT_TRUE(keep->dependents.empty());
    EXPECT_EQ(keep->childSeparator.sourceField, nullptr);
    EXPECT_EQ(spec.votes.EntryCount(), entriesBefore - 2);
    ASSERT_EQ(spec.root->children.size(), 1u);
    EXPECT_EQ(spec.root->children[0].get(), keep);
}

TEST(FieldNodeTest, SelfReferenceIsUndoneOnDestruction) {
    CCodeTemplate spec;
    FieldNode* self = AddField(*spec.root, "self");
    AddPremiseReference(*self, *self);
    SetSourceField(*self, self);
    EXPECT_EQ(self->premiseRefs.at(self), 1);
    DeleteChild(*spec.root, 0);
    EXPECT_TRUE(spec.root->children.empty());
}

TEST(FieldNodeTest, PremiseReferencesCountAndMirror) {
    CCodeTemplate spec;
    FieldNode* a = AddField(*spec.root, "a");
    FieldNode* b = AddField(*spec.root, "b");
    AddPremiseReference(*a, *b);
    AddPremiseReference(*a, *b);
    EXPECT_EQ(a->premiseRefs.at(b), 2);
    EXPECT_EQ(b->dependents.count(a), 1u);
}

TEST(FieldNodeTest, PremiseReferencesFollowCreationOrder) {
    CCodeTemplate spec;
    std::vector<FieldNode*> made;
    for (int i = 0; i < 8; ++i) made.push_back(AddField(*spec.root, "f" + std::to_string(i)));
    FieldNode* dependent = AddField(*spec.root, "dependent");
    for (int i : {5, 2, 7, 0, 3}) AddPremiseReference(*dependent, *made[static_cast<size_t>(i)]);
    std::vector<std::string> order;
    for (const auto& ref : dependent->premiseRefs) order.push_back(ref.first->fieldName);
    EXPECT_EQ(order, (std::vector<std::string>{"f0", "f2", "f3", "f5", "f7"}));
}

// The sorted lists that hold premise references and dependents: every
// change keeps creation order and one entry per node, whatever the order of
// the changes, in the node's own room or past it, and with room made ahead.
TEST(FieldNodeTest, ReferenceListsKeepOneEntryPerNodeInCreationOrder) {
    CCodeTemplate spec;
    std::vector<FieldNode*> made;
    for (int i = 0; i < 6; ++i) made.push_back(AddField(*spec.root, "f" + std::to_string(i)));
    auto names = [](const auto& list) {
        std::string out;
        for (const auto& entry : list) {
            if constexpr (std::is_pointer_v<std::decay_t<decltype(entry)>>) {
                out += entry->fieldName + ' ';
            } else {
                out += entry.first->fieldName + '*' + std::to_string(entry.second) + ' ';
            }
        }
        return out;
    };
    struct Case {
        std::vector<int> inserted;  // in this order, repeats included
        std::vector<int> erased;    // the last one may be missing already
        std::string setAfter;
        std::string mapAfter;
    };
    const Case cases[] = {
        {{4, 1, 3, 1, 0}, {}, "f0 f1 f3 f4 ", "f0*1 f1*2 f3*1 f4*1 "},
        {{5, 4, 3, 2, 1, 0}, {3, 0, 5}, "f1 f2 f4 ", "f1*1 f2*1 f4*1 "},
        {{2, 2, 2}, {2, 2}, "", ""},
        {{0, 5}, {3}, "f0 f5 ", "f0*1 f5*1 "},
        // In creation order, as a tree copy adds them; the last one again.
        {{0, 1, 2, 2, 4, 5, 5}, {5, 1}, "f0 f2 f4 ", "f0*1 f2*2 f4*1 "},
    };
    for (const Case& c : cases) {
        for (const bool reserves : {false, true}) {
            NodeSet set;
            NodeCountMap map;
            for (int i : c.inserted) {
                const bool fresh = set.count(made[static_cast<size_t>(i)]) == 0;
                EXPECT_EQ(set.insert(made[static_cast<size_t>(i)]), fresh);
                ++map[made[static_cast<size_t>(i)]];
                if (reserves && i == c.inserted.front()) {
                    set.reserve(c.inserted.size());
                    map.reserve(c.inserted.size());
                }
            }
            for (int i : c.erased) {
                const size_t had = set.count(made[static_cast<size_t>(i)]);
                EXPECT_EQ(set.erase(made[static_cast<size_t>(i)]), had);
                EXPECT_EQ(map.erase(made[static_cast<size_t>(i)]), had);
            }
            EXPECT_EQ(names(set), c.setAfter) << (reserves ? "with room made ahead" : "");
            EXPECT_EQ(names(map), c.mapAfter) << (reserves ? "with room made ahead" : "");
            EXPECT_EQ(map.find(made[3]) == map.end(), c.mapAfter.find("f3") == std::string::npos);
            if (map.count(made[3]) == 0) {
                EXPECT_THROW(map.at(made[3]), std::out_of_range);
            }
        }
    }
}

// An option's declared texts are shared by its copies, as every run copies
// the declared tree; changing them gives the changed option a copy of its
// own and leaves the others as they were.
TEST(LocationOptionTest, CopiesShareDeclaredTextsUntilOneChangesThem) {
    LocationOption declared;
    EXPECT_TRUE(declared.declared().premise.empty());
    EXPECT_TRUE(declared.declared().startReference.referenceField.empty());
    declared.Declare().premise = "a=1";
    declared.Declare().startReference = {"a", false, 2};

    LocationOption copy = declared;
    EXPECT_EQ(&copy.declared(), &declared.declared());
    copy.Declare().premise = "b=2";
    copy.Declare().endReference.referenceField = "b";
    EXPECT_EQ(declared.declared().premise, "a=1");
    EXPECT_TRUE(declared.declared().endReference.referenceField.empty());
    EXPECT_EQ(copy.declared().premise, "b=2");
    EXPECT_EQ(copy.declared().startReference.referenceField, "a");
    EXPECT_EQ(copy.declared().startReference.offset, 2);

    // One that nobody shares is changed in place.
    const OptionDeclaration* own = &copy.declared();
    copy.Declare().xmlKey = "k";
    EXPECT_EQ(&copy.declared(), own);

    // An option moved from still reads the texts, even once the one moved
    // to is gone.
    LocationOption from = declared;
    { LocationOption to = std::move(from); }
    EXPECT_EQ(from.declared().premise, "a=1");
}

// A prepared tree keeps its options' declarations itself, so that the copies
// every run makes (on many threads at once) share them without counting
// owners; a copy that changes them still gets its own.
TEST(LocationOptionTest, DeclarationsKeptInAStoreAreSharedWithoutOwners) {
    std::vector<std::shared_ptr<const OptionDeclaration>> store;
    LocationOption copy;
    {
        LocationOption declared;
        declared.Declare().premise = "a=1";
        declared.KeepDeclarationIn(store);
        ASSERT_EQ(store.size(), 1u);
        copy = declared;
        EXPECT_EQ(store[0].use_count(), 1);
        EXPECT_EQ(&copy.declared(), store[0].get());
    }
    // The store, not the option it came from, keeps the texts alive.
    EXPECT_EQ(copy.declared().premise, "a=1");
    copy.Declare().premise = "b=2";
    EXPECT_EQ(store[0]->premise, "a=1");
    EXPECT_EQ(copy.declared().premise, "b=2");
    // An option that owns no declaration hands nothing over.
    LocationOption plain;
    plain.KeepDeclarationIn(store);
    EXPECT_EQ(store.size(), 1u);
}

// A prepared tree keeps its fields' step lists the same way: the copies
// read them without counting owners, a copy that adds a step gets a list of
// its own, and a list moved away leaves an empty one behind.
TEST(SharedListTest, ListsKeptInAStoreAreSharedWithoutOwners) {
    SharedList<int>::Store store;
    SharedList<int> copy;
    {
        SharedList<int> declared = {1, 2};
        declared.KeepIn(store);
        ASSERT_EQ(store.size(), 1u);
        copy = declared;
        const SharedList<int> another(copy);
        EXPECT_EQ(store[0].use_count(), 1);
        EXPECT_EQ(copy.begin(), store[0]->data());
        EXPECT_EQ(another.begin(), store[0]->data());
    }
    // The store, not the list it came from, keeps the items alive.
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_EQ(copy[1], 2);
    copy.push_back(3);
    EXPECT_EQ(*store[0], (std::vector<int>{1, 2}));
    ASSERT_EQ(copy.size(), 3u);
    EXPECT_EQ(copy[2], 3);
    // A list of its own is changed in place and handed over once.
    const int* own = copy.begin();
    copy.push_back(4);
    EXPECT_EQ(copy.begin(), own);
    copy.KeepIn(store);
    EXPECT_EQ(store.size(), 2u);
    EXPECT_EQ(store[1]->size(), 4u);
    SharedList<int> moved(std::move(copy));
    EXPECT_EQ(moved.size(), 4u);
    EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): what a move leaves is part of the type
    // A list without items hands nothing over.
    SharedList<int> none;
    none.KeepIn(store);
    EXPECT_EQ(store.size(), 2u);
    none.push_back(5);
    EXPECT_EQ(none.size(), 1u);
}

// A field's options: one lives in the list itself, several in an
// allocation. Every way of growing, copying, moving and shrinking a list
// keeps each option's contents in their order.
TEST(OptionListTest, KeepsOptionsInOrderWhereverTheyLive) {
    auto option = [](int score) {
        LocationOption made;
        made.score = score;
        made.Declare().premise = "p" + std::to_string(score);
        made.candidates.emplace_back("v", "v", 0, 1, 0, 1, 0);
        return made;
    };
    auto scores = [](const OptionList& list) {
        std::vector<int> found;
        for (const LocationOption& each : list) found.push_back(each.score);
        return found;
    };
    OptionList list;
    EXPECT_TRUE(list.empty());
    list.push_back(option(1));
    EXPECT_EQ(scores(list), (std::vector<int>{1}));
    // The single option moves out of the list itself as a second comes,
    // here one copied from it.
    list.push_back(list.front());
    list.emplace_back(option(2));
    EXPECT_EQ(scores(list), (std::vector<int>{1, 1, 2}));
    EXPECT_EQ(list[1].declared().premise, "p1");
    EXPECT_EQ(list[1].candidates.size(), 1u);
    EXPECT_EQ(list.back().declared().premise, "p2");

    OptionList one;
    one.push_back(option(7));
    for (const OptionList* source : {&list, &one}) {
        const std::vector<int> before = scores(*source);
        OptionList copied(*source);
        OptionList assigned;
        assigned.push_back(option(9));
        assigned = *source;
        EXPECT_EQ(scores(copied), before);
        EXPECT_EQ(scores(assigned), before);
        copied.front().score = 100;  // a copy is the copy's own
        EXPECT_EQ(scores(*source), before);
        OptionList moved(std::move(assigned));
        EXPECT_EQ(scores(moved), before);
        EXPECT_TRUE(assigned.empty());  // NOLINT(bugprone-use-after-move): what a move leaves is part of the type
        OptionList moveAssigned;
        moveAssigned = std::move(moved);
        EXPECT_EQ(scores(moveAssigned), before);
        EXPECT_TRUE(moved.empty());  // NOLINT(bugprone-use-after-move)
    }

    struct Resize {
        size_t from;
        size_t to;
    };
    for (const Resize& c : {Resize{0, 1}, Resize{1, 3}, Resize{3, 1}, Resize{3, 0}, Resize{1, 0}, Resize{2, 2}}) {
        OptionList sized;
        for (size_t i = 0; i < c.from; ++i) sized.push_back(option(static_cast<int>(i) + 1));
        sized.resize(c.to);
        std::vector<int> expected;
        for (size_t i = 0; i < c.to; ++i) expected.push_back(i < c.from ? static_cast<int>(i) + 1 : 0);
        EXPECT_EQ(scores(sized), expected) << c.from << " to " << c.to;
        sized.push_back(option(5));  // and it still grows after
        expected.push_back(5);
        EXPECT_EQ(scores(sized), expected) << c.from << " to " << c.to;
    }
    for (size_t count : {0u, 1u, 2u}) {
        OptionList filled = list;
        filled.assign(count, filled.back());  // an option of the list itself
        EXPECT_EQ(scores(filled), std::vector<int>(count, 2)) << count;
    }
    EXPECT_EQ(scores(OptionList(std::vector<LocationOption>{option(3)})), (std::vector<int>{3}));
    EXPECT_EQ(scores(OptionList(2)), (std::vector<int>{0, 0}));
}

// root
// +- a ("A")
// |  +- b
// +- x
// |  +- A            (a second 'a', deeper)
// |     +- b
// |     +- c
// +- list (item array)
//    +- list-1
//    |  +- code
//    +- list-2
//       +- code
//       +- name
// +- \xC4rgerlich... (a name beyond the short-string size, non-ASCII first byte)
struct FindFieldTest : ::testing::Test {
    CCodeTemplate spec;
    FieldNode* a = nullptr;
    FieldNode* ab = nullptr;
    FieldNode* deepC = nullptr;
    FieldNode* code1 = nullptr;
    FieldNode* name2 = nullptr;
    FieldNode* longName = nullptr;

    void SetUp() override {
        FieldNode& root = *spec.root;
        a = AddField(root, "a");
        ab = AddField(*a, "b");
        FieldNode* x = AddField(root, "x");
        FieldNode* deepA = AddField(*x, "A");
        AddField(*deepA, "b");
        deepC = AddField(*deepA, "c");
        FieldNode* list = AddField(root, "list");
        list->isItemArray = true;
        FieldNode* item1 = AddField(*list, "list-1");
        code1 = AddField(*item1, "code");
        FieldNode* item2 = AddField(*list, "list-2");
        AddField(*item2, "code");
        name2 = AddField(*item2, "name");
        longName = AddField(root, "\xC4rgerlichLongFieldNameBeyondShortStrings");
    }
};

TEST_F(FindFieldTest, DottedCaseFoldedPaths) {
    struct Case {
        const char* name;
        FieldNode* FindFieldTest::*expected;  // null member: not found
    };
    const Case cases[] = {
        {"a", &FindFieldTest::a},
        {"A", &FindFieldTest::a},          // the first 'a' in pre-order wins
        {"a.B", &FindFieldTest::ab},
        {"a.", &FindFieldTest::a},         // a trailing dot adds nothing
        {"a.c", nullptr},                  // the deeper 'A' has a 'c', the first 'a' does not
        {"x.a.c", &FindFieldTest::deepC},
        {"c", &FindFieldTest::deepC},
        {"list.code", &FindFieldTest::code1},
        {"LIST.Name", &FindFieldTest::name2},
        {"list.list-1", nullptr},          // items are passed through, not matched
        {"", nullptr},
        {"missing", nullptr},
        {"a..b", nullptr},
        {"\xC4RGERLICHlongfieldnamebeyondshortstrings", &FindFieldTest::longName},
        {"\xE4rgerlichLongFieldNameBeyondShortStrings", nullptr},  // only ASCII letters fold
        {"\xC4rgerlichLongFieldNameBeyondShortString", nullptr},   // a prefix is no match
    };
    for (const Case& c : cases) {
        FieldNode* expected = c.expected != nullptr ? this->*c.expected : nullptr;
        EXPECT_EQ(FindField(c.name, spec.root.get()), expected) << c.name;
    }
    EXPECT_EQ(FindField("FULLCODESTRING", spec.root.get()), spec.root.get());
}

TEST_F(FindFieldTest, SearchStartsAtTheGivenNode) {
    FieldNode* x = spec.root->children[1].get();
    EXPECT_EQ(FindField("c", x), deepC);
    EXPECT_EQ(FindField("list", x), nullptr);
    EXPECT_EQ(FindField("a", static_cast<FieldNode*>(nullptr)), nullptr);
}

}  // namespace
}  // namespace sft
}  // namespace korvanto
