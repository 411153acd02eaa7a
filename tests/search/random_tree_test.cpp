// Random small trees with every kind of option, premises that name any
// field (themselves, their parents, each other), grouping fields and child
// separators: the search must end and leave a consistent tree.
#include "parser/engine/candidate_search.h"

#include "search_fixture.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace korvanto {
namespace sft {
namespace {

using testing_support::AddRegExRule;
using testing_support::SearchTest;

// Builds random trees and premises from one seeded generator. Each round runs the whole candidate
// search and then checks the tree's shape and the clearing of low-scoring fields.
class RandomTreeTest : public SearchTest {
protected:
    // Returns a value in [0, below - 1]; below must be at least 1.
    int Pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random); }

    // The length is 0 to maxLength. Subtracting 1 from sizeof keeps the terminating null out of
    // the alphabet, whose separator characters give separators and child separators text to match.
    std::string Text(int maxLength) {
        static const char kAlphabet[] = "ab|<>12";
        std::string text;
        const int length = Pick(maxLength + 1);
        for (int i = 0; i < length; ++i) text += kAlphabet[Pick(sizeof(kAlphabet) - 1)];
        return text;
    }

    // Two of the seven names are empty, and "nowhere" names no field. The offset lies in [-4, 4],
    // so bounds can fall outside the text.
    OffsetReference Reference() {
        static const char* const kNames[] = {"", "", "fullCodeString", "f0", "f1", "f2", "nowhere"};
        return {kNames[Pick(7)], Pick(2) == 0, Pick(9) - 4};
    }

    // A separator is set one time in three. One time in four it uses a regular expression;
    // otherwise it uses one alternative of 0 to 2 characters, which can be empty.
    OptionSeparator Separator() {
        OptionSeparator separator;
        separator.isSet = Pick(3) == 0;
        separator.includedInField = Pick(2) == 0;
        if (Pick(4) == 0) {
            separator.regEx = "[<>]";
        } else {
            separator.alternatives = {Text(2)};
        }
        return separator;
    }

    // One option in five is a JSON key. lengthOfInterest is 1 to 4 one time in three, otherwise
    // -1. A premise names one of f0 to f5, which a small tree may not contain.
    LocationOption Option() {
        LocationOption option;
        option.kind = static_cast<OptionKind>(Pick(5) == 0 ? OPT_JSON_KEY : OPT_POSITION);
        option.lengthOfInterest = Pick(3) == 0 ? Pick(4) + 1 : -1;
        option.Declare().startReference = Reference();
        option.Declare().endReference = Reference();
        option.startSeparator = Separator();
        option.endSeparator = Separator();
        if (Pick(4) == 0) option.Declare().premise = "f" + std::to_string(Pick(6)) + "=a";
        return option;
    }

    // The root always gets 3 children and deeper fields 0 to 2, down to depth 2. counter names
    // fields f0, f1 and so on in the order they are created. isGrouping is set after the subtree
    // is grown, so only fields with children can be grouping fields.
    void Grow(FieldNode& parent, int depth, int& counter) {
        const int children = depth == 0 ? 3 : Pick(3);
        for (int i = 0; i < children; ++i) {
            FieldNode& child = Field(parent, "f" + std::to_string(counter++));
            child.location.combinationType = Pick(3);
            const int options = Pick(3);
            for (int k = 0; k < options; ++k) child.location.options.push_back(Option());
            if (Pick(3) == 0) AddRegExRule(child, Pick(2) == 0 ? "[ab]+" : "[0-9|]*");
            if (depth < 2) Grow(child, depth + 1, counter);
            child.isGrouping = !child.children.empty() && Pick(4) == 0;
            if (!child.children.empty() && Pick(3) == 0) {
                child.hasChildSeparator = true;
                child.childSeparator.position = static_cast<unsigned char>(Pick(2));
                child.childSeparator.separators = {"|"};
                child.childSeparator.isSet = true;
            }
        }
    }

    // Premises and their references as the reference check would record them.
    void LinkPremises(std::vector<FieldNode*>& fields) {
        // About half of the fields get a premise, with "=a" or "!=". It names a random field,
        // which can be the field itself, its parent or a descendant. Fields with a child separator
        // then also take that field as their source half of the time.
        for (FieldNode* field : fields) {
            if (Pick(2) != 0) continue;
            FieldNode* named = fields[static_cast<size_t>(Pick(static_cast<int>(fields.size())))];
            field->premise = named->fieldName + (Pick(2) == 0 ? "=a" : "!=");
            AddPremiseReference(*field, *named);
            if (field->hasChildSeparator && Pick(2) == 0) SetSourceField(*field, named);
        }
    }

    static void Collect(FieldNode& node, std::vector<FieldNode*>& out) {
        for (auto& child : node.children) {
            out.push_back(child.get());
            Collect(*child, out);
        }
    }

    static void ExpectConsistent(const FieldNode& node) {
        for (const auto& child : node.children) {
            EXPECT_EQ(child->parent, &node);
            EXPECT_TRUE(child->isLocated);
            ExpectConsistent(*child);
        }
    }

    // A fixed seed makes every run build the same 120 trees, so a failing round can be reproduced.
    std::mt19937 random{20261212};
};

TEST_F(RandomTreeTest, SearchEndsOnAnyTreeAndLeavesItConsistent) {
    // Each round removes the previous root children and draws a new root text of up to 16
    // characters before growing a new tree.
    for (int round = 0; round < 120; ++round) {
        SCOPED_TRACE(round);
        while (!Root().children.empty()) DeleteChild(Root(), 0);
        Root().rawValue = Root().value = Text(16);
        int counter = 0;
        Grow(Root(), 0, counter);
        std::vector<FieldNode*> fields;
        Collect(Root(), fields);
        LinkPremises(fields);
        spec.featureCounts.fewerThanMax = Pick(2) == 0;

        // The search is expected to return 0. Weak fields are then cleared for each root child
        // separately.
        EXPECT_EQ(SearchCandidates(spec, Root()), 0);
        for (auto& child : Root().children) ClearWeakFields(spec, *child);

        ExpectConsistent(Root());
        for (FieldNode* field : fields) {
            // Every field whose total is below 40 is expected to end with noValue set.
            if (Total(*field) < 40) {
                EXPECT_TRUE(field->noValue) << field->fieldName;
            }
        }
    }
}

}  // namespace
}  // namespace sft
}  // namespace korvanto
