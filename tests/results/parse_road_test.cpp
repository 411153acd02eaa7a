#include "parser/engine/parse_road.h"

#include "parser/api/process_state.h"
#include "tests/results/result_tree.h"

#include <gtest/gtest.h>

#include <json/reader.h>

#include <string>
#include <vector>

namespace korvanto {
namespace sft {
namespace {

using namespace result_testing;

TEST(ScoreFieldTree, LeavesAndEmptyNodes) {
    auto root = MakeRoot("ABCD");
    EXPECT_EQ(ScoreFieldTree(*root, 0), 0) << "a root without fields";
    FieldNode* leaf = Add(*root, "Leaf", "AB");
    EXPECT_EQ(ScoreFieldTree(*leaf, 0), 100);
    SetRuleStatuses(*leaf, {1, 0});
    EXPECT_EQ(ScoreFieldTree(*leaf, 0), 100);
    SetRuleStatuses(*leaf, {1, 2});
    EXPECT_EQ(ScoreFieldTree(*leaf, 0), 50);
    leaf->noValue = true;
    EXPECT_EQ(ScoreFieldTree(*leaf, 0), 0);

    FieldNode* parent = Add(*root, "Parent", "");
    Add(*parent, "Child", "X");
    EXPECT_EQ(ScoreFieldTree(*parent, 0), 0) << "children but an empty value";
}

// A node with a 20-byte value and the given children and gaps.
struct NodeCase {
    const char* name;
    int gapBytes;
    std::vector<int> childScores;  // 100, 50 (failed rule) or 0 (no value)
    int optionalEmpty;             // children without value that are optional
    int notExpected;               // valued children whose premise failed
    bool failedRule;
    int weightShift;
    int expected;
};

std::unique_ptr<FieldNode> BuildNode(const NodeCase& c) {
    auto root = MakeRoot("R");
    FieldNode* node = Add(*root, "Node", "ABCDEFGHIJKLMNOPQRST");
    if (c.gapBytes > 0) node->extraInfo[0] = std::string(static_cast<size_t>(c.gapBytes), 'g');
    for (int score : c.childScores) {
        FieldNode* child = score == 0 ? AddEmpty(*node, "C") : Add(*node, "C", "x");
        if (score == 50) SetRuleStatuses(*child, {2});
    }
    for (int i = 0; i < c.optionalEmpty; ++i) AddEmpty(*node, "Opt")->isOptional = true;
    for (int i = 0; i < c.notExpected; ++i) Add(*node, "NotExpected", "y")->isExpected = false;
    if (c.failedRule) SetRuleStatuses(*node, {2});
    return root;
}

TEST(ScoreFieldTree, ChildrenMeanAndCoverage) {
    const NodeCase cases[] = {
        // A = 50, P = 75: 35 + 22
        {"two expected children scoring 100 and 0", 5, {100, 0}, 0, 0, false, 0, 57},
        {"full coverage, all children valued", 0, {100, 100}, 0, 0, false, 0, 100},
        {"a failed child rule halves that child", 0, {100, 50}, 0, 0, false, 0, 82},
        {"optional children without value do not count", 0, {100}, 3, 0, false, 0, 100},
        {"no expected child: the mean is 100", 0, {}, 0, 2, false, 0, 100},
        {"children scoring nothing: the mean is 0", 10, {0, 0}, 0, 0, false, 0, 15},
        {"a failed rule of the node halves the mean", 0, {100, 0}, 0, 0, true, 0, 47},
        // A = 75 halves to 37 (not 37.5): 25 + 30
        {"the halved mean is truncated", 0, {100, 50}, 0, 0, true, 0, 55},
        {"full shift: 40 % mean, 60 % coverage", 5, {100, 0}, 0, 0, false, 30, 65},
        {"not-expected children add to the sum", 0, {100}, 0, 1, false, 0, 170},
    };
    for (const NodeCase& c : cases) {
        auto root = BuildNode(c);
        EXPECT_EQ(ScoreFieldTree(*root->children[0], c.weightShift), c.expected) << c.name;
    }
}

// A result whose root has a 100-byte value, `valued` children with a value,
// `empty` expected children without one, `optional` optional ones without,
// and `gapBytes` uncovered bytes. Without rules the root's weight shift is 0,
// so it scores 70 x mean / 100 + 30 x coverage / 100.
CParsedResultInner* NewResult(int valued, int empty, int gapBytes, int featureMatch = 0, int optional = 0,
                              int leavesPerValued = 0) {
    auto root = MakeRoot(std::string(100, 'T'));
    if (gapBytes > 0) root->extraInfo[0] = std::string(static_cast<size_t>(gapBytes), 'g');
    for (int i = 0; i < valued; ++i) {
        FieldNode* child = Add(*root, "V", "v");
        for (int k = 0; k < leavesPerValued; ++k) Add(*child, "L", "l");
    }
    for (int i = 0; i < empty; ++i) AddEmpty(*root, "E");
    for (int i = 0; i < optional; ++i) AddEmpty(*root, "O")->isOptional = true;
    return new CParsedResultInner(std::move(root), "T", featureMatch);
}

int ScoreOf(CParsedResultInner* result) {
    std::vector<CParsedResultInner*> one = {result};
    CParsedResultInner* chosen = SelectBestResult(one);
    // Scoring below 50 destroys it; at 50 or more it comes back.
    const int score = chosen ? ScoreFieldTree(*chosen->Root(), 0) : -1;
    if (chosen) chosen->Release();
    return score;
}

TEST(SelectBestResult, ThresholdIsFifty) {
    EXPECT_EQ(ScoreOf(NewResult(1, 1, 50)), 50) << "35 + 15 is accepted";
    EXPECT_EQ(ScoreOf(NewResult(1, 1, 53)), -1) << "35 + 14 is not";
    std::vector<CParsedResultInner*> none;
    EXPECT_EQ(SelectBestResult(none), nullptr);
}

TEST(SelectBestResult, RatedFieldsShiftTheRootsWeightToCoverage) {
    // One valued child out of two expected, its rule passed: p = 50, w = 15:
    // 55 x 50 / 100 + 45 x 20 / 100 = 27 + 9 = 36 (without the rule 35 + 6 = 41).
    CParsedResultInner* rated = NewResult(1, 1, 80);
    SetRuleStatuses(*const_cast<FieldNode*>(rated->Root())->children[0], {1});
    std::vector<CParsedResultInner*> list = {rated};
    EXPECT_EQ(ScoreFieldTree(*rated->Root(), 15), 36);
    EXPECT_EQ(SelectBestResult(list), nullptr);
    EXPECT_EQ(list[0], nullptr);
}

TEST(SelectBestResult, HighestScoreWinsAndTheOthersAreDestroyed) {
    std::vector<CParsedResultInner*> list = {NewResult(1, 1, 0), NewResult(2, 0, 83), NewResult(1, 1, 60)};
    CParsedResultInner* best = list[1];  // 70 + 5 against 35 + 30 and 35 + 12
    EXPECT_EQ(SelectBestResult(list), best);
    EXPECT_EQ(list[0], nullptr);
    EXPECT_EQ(list[1], best);
    EXPECT_EQ(list[2], nullptr);
    best->Release();
}

TEST(SelectBestResult, OnlyFeatureMatchesCompeteWhenThereAreAny) {
    // The match scores 45, the other one 90: nothing is chosen and both go.
    std::vector<CParsedResultInner*> list = {NewResult(1, 1, 66, 1), NewResult(2, 0, 33, 0)};
    EXPECT_EQ(SelectBestResult(list), nullptr);
    EXPECT_EQ(list[0], nullptr);
    EXPECT_EQ(list[1], nullptr);

    // Without any match every candidate competes; a failed match (2) is no match.
    list = {NewResult(1, 1, 66, 2), NewResult(2, 0, 33, 0)};
    CParsedResultInner* expected = list[1];
    EXPECT_EQ(SelectBestResult(list), expected);
    expected->Release();
}

TEST(SelectBestResult, EqualScoresGoToTheLowerShareOfValuedChildren) {
    // Both score 35 + 30: the first has 1 of 2 children valued (50 %), the
    // second 1 of 3 (33 %, its optional child does not lower its mean).
    for (bool lowerShareFirst : {false, true}) {
        CParsedResultInner* half = NewResult(1, 1, 0);
        CParsedResultInner* third = NewResult(1, 1, 0, 0, 1);
        std::vector<CParsedResultInner*> list =
            lowerShareFirst ? std::vector<CParsedResultInner*>{third, half} : std::vector<CParsedResultInner*>{half, third};
        EXPECT_EQ(SelectBestResult(list), third) << lowerShareFirst;
        third->Release();
    }
}

TEST(SelectBestResult, EqualSharesGoToTheLaterOnlyWithMoreValuedLeaves) {
    struct Case {
        int firstLeaves;
        int secondLeaves;
        bool secondWins;
    } cases[] = {{0, 2, true}, {2, 0, false}, {0, 0, false}, {2, 2, false}};
    for (const Case& c : cases) {
        // A valued child with leaves scores 100 like a valued leaf.
        std::vector<CParsedResultInner*> list = {NewResult(1, 1, 0, 0, 0, c.firstLeaves),
                                                 NewResult(1, 1, 0, 0, 0, c.secondLeaves)};
        CParsedResultInner* expected = c.secondWins ? list[1] : list[0];
        EXPECT_EQ(SelectBestResult(list), expected) << c.firstLeaves << " " << c.secondLeaves;
        expected->Release();
    }
}

class RunParseTest : public ::testing::Test {
protected:
    void TearDown() override { defaultLoadStatus = 0; }

    CSetting* AddSetting(const std::string& name) {
        auto* setting = new CSetting;
        setting->name = name;
        state.taskSettings.push_back(setting);
        return setting;
    }

    int Parse(const char* taskName, bool inner = true) {
        CParsedResultInner* out = reinterpret_cast<CParsedResultInner*>(&state);  // must be overwritten
        const int code = RunParse(state, kBytes, 3, &out, taskName, inner);
        EXPECT_EQ(out, nullptr);
        return code;
    }

    static constexpr unsigned char kBytes[] = "ABC";
    CSifteronImp state;
};

TEST_F(RunParseTest, TaskSettingChoice) {
    EXPECT_EQ(Parse("Missing"), -10036) << "a name on an instance without settings";
    defaultLoadStatus = -90001;
    EXPECT_EQ(Parse(nullptr), -90001) << "the failed default load is reported";
    EXPECT_EQ(Parse(""), -90001) << "an empty name is no name";
    EXPECT_EQ(Parse("Missing"), -10036);
    defaultLoadStatus = 0;
    EXPECT_EQ(Parse(nullptr), 0) << "the empty default setting: no result, no failure";

    AddSetting("First");
    AddSetting("Second");
    EXPECT_EQ(Parse(nullptr), 0);
    EXPECT_EQ(Parse(""), 0);
    EXPECT_EQ(Parse("Second"), 0);
    EXPECT_EQ(Parse("second", false), -10036) << "names are compared byte for byte";
    EXPECT_EQ(Parse("Secon"), -10036);
}

}  // namespace
}  // namespace sft
}  // namespace korvanto

namespace korvanto {
namespace sft {
namespace {

Json::Value JsonOf(const std::string& text) {
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << errors;
    return value;
}

// Specifications whose runs over kJsonText end in known ways: a member name
// with a dot below a field without "ChildFields" fails the reference check,
// and renaming the key "a" to a name with a quote makes the content
// unreadable.
const char kJsonText[] = R"({"a":{"b.c":1}})";
const char kDottedMember[] = R"([{"FieldName": "f", "Location": {"Options": [{"JSONKey": "a"}]}}])";
const char kBrokenRename[] = R"([{"FieldName": "q\"q", "Location": {"Options": [{"JSONKey": "a"}]}}])";
const char kNoFields[] = "[]";
// Locates the whole of kJsonText as one field: a run that scores 100.
const char kWholeText[] = R"([{"FieldName": "All", "Location": {"Options": [
    {"OffsetReference": [{"ReferenceField": "fullCodeString", "Offset": 0}], "LengthOfInterest": 15}]}}])";

class RunParseTemplatesTest : public ::testing::Test {
protected:
    void UseTemplates(std::initializer_list<const char*> fieldTexts) {
        auto* setting = new CSetting;
        for (const char* fields : fieldTexts) {
            auto* base = new CCodeTemplateBase;
            base->codeType = "T";
            base->fields = JsonOf(fields);
            setting->templates.push_back(base);
        }
        state.taskSettings.push_back(setting);
    }

    CParsedResultInner* ParseForResult(const std::string& text, bool inner, int& code) {
        CParsedResultInner* out = nullptr;
        code = RunParse(state, reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()),
                        &out, nullptr, inner);
        return out;
    }

    int Parse(const std::string& text) {
        int code = 0;
        CParsedResultInner* out = ParseForResult(text, true, code);
        EXPECT_EQ(out, nullptr);
        if (out) out->Release();
        return code;
    }

    CSifteronImp state;
};

TEST_F(RunParseTemplatesTest, TheFirstFailingTemplateGivesTheCode) {
    struct Case {
        std::initializer_list<const char*> templates;
        int code;
    } cases[] = {
        {{kDottedMember}, -10033},
        {{kBrokenRename}, -10030},
        {{kDottedMember, kBrokenRename}, -10033},
        {{kBrokenRename, kDottedMember}, -10030},
        {{kNoFields}, 0},  // runs, but a tree without fields scores 0
        {{kNoFields, kBrokenRename}, -10030},
    };
    for (const Case& c : cases) {
        state.DestroyTaskSettings();
        UseTemplates(c.templates);
        EXPECT_EQ(Parse(kJsonText), c.code) << c.templates.size();
    }
}

TEST_F(RunParseTemplatesTest, TextsThatAreNotCodeContentFailEveryTemplate) {
    UseTemplates({kNoFields});
    EXPECT_EQ(Parse(std::string(90, 'a') + std::string(10, '\x80')), -90004);
    EXPECT_EQ(Parse(std::string(82, 'a') + std::string(9, '\xff')), 0);
}

TEST_F(RunParseTemplatesTest, AWinnerIsReturnedWhateverOtherTemplatesReturned) {
    UseTemplates({kDottedMember, kWholeText, kBrokenRename});
    for (bool inner : {true, false}) {
        int code = 1;
        CParsedResultInner* result = ParseForResult(kJsonText, inner, code);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(code, 0);
        EXPECT_STREQ(result->GetFieldValue("All"), kJsonText);
        EXPECT_EQ(result->referenceCount(), inner ? 0 : 1) << "only the outer entry takes a reference";
        result->Release();  // one release ends it either way
    }
}

}  // namespace
}  // namespace sft
}  // namespace korvanto
