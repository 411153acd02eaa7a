/*
 * Tests that locate one option of a field in a text, built on a code template whose root holds the
 * code text and whose fields hang below it. Each test sets the option's declaration (kind,
 * premise, references, length of interest, separators), calls LocateOption, PlaceOptionIn or
 * LocateOptionIn, and reads back the returned text, the candidates' places and texts, and the
 * option's score. The LocatingAgain tests compare one template located many times against a fresh
 * template for each state, so nothing a run keeps between locations may change what is found.
 * Other tests check pairing order against PairSeparators, pattern separators against the
 * PatternWorkBudget, and a random sweep bounding candidate lengths.
 */
#include "parser/engine/locator.h"

#include "parser/engine/field_tree.h"
#include "parser/engine/text_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace korvanto {
namespace sft {
namespace {

// valueStart, valueEnd, priority, reliable
using Place = std::tuple<int, int, int, bool>;

// Reduces each candidate to the four parts compared here, in the option's own order, so an
// expected list also fixes the order of the candidates.
std::vector<Place> PlacesOf(const LocationOption& option) {
    std::vector<Place> places;
    for (const Candidate& c : option.candidates) places.emplace_back(c.valueStart, c.valueEnd, c.priority, c.isReliable);
    return places;
}

// The raw texts of the candidates in their order; tests compare these where the cut bytes, not the
// places, are what matters.
std::vector<std::string> TextsOf(const LocationOption& option) {
    std::vector<std::string> texts;
    for (const Candidate& c : option.candidates) texts.push_back(c.rawValue);
    return texts;
}

// A root holding the code text and one field below it with one option.
class LocatorTest : public ::testing::Test {
protected:
    // The field is the root's first child, so siblings added later come after it;
    // ReferencesAndLengthCutTheText relies on the root having exactly one child until its first
    // sibling is added.
    void SetUp() override {
        spec.root->rawValue = "ROOT-TEXT";
        spec.root->value = spec.root->rawValue;
        field = AppendChild(*spec.root);
        field->fieldName = "field";
        field->location.options.emplace_back();
    }

    // Assigning a new LocationOption through this reference resets the declaration as well as the
    // candidates; the vector is never resized, so the reference stays valid.
    LocationOption& Option() { return field->location.options[0]; }

    // The text is taken by value because LocateOption may replace the text it is given
    // (ParentNameCountsInThePassedTextAndRootNameReplacesIt shows it becoming the root text), and
    // the tests' literals must stay as written.
    std::string Locate(std::string text) { return LocateOption(spec, *field, 0, text); }

    // Only the span and the reliability are set: these are what a reference naming the sibling
    // reads. The sibling's value text stays empty.
    FieldNode* AddSibling(const std::string& name, int valueStart, int valueEnd, bool reliable) {
        FieldNode* sibling = AppendChild(*spec.root);
        sibling->fieldName = name;
        sibling->valueStart = valueStart;
        sibling->valueEnd = valueEnd;
        sibling->location.isReliable = reliable;
        return sibling;
    }

    CCodeTemplate spec;
    FieldNode* field = nullptr;
};

// Every kind is tried with a premise that names no field, yet the score stays 0: on an empty text
// the premise is not charged, while FalsePremiseCostsTwentyAndLocatingGoesOn charges 20 for a
// nonempty text.
TEST_F(LocatorTest, EmptyTextGivesOneEmptyCandidateAndNoPenalty) {
    for (OptionKind kind : {OPT_POSITION, OPT_XML_KEY, OPT_JSON_KEY}) {
        Option() = LocationOption();
        Option().kind = kind;
        Option().Declare().premise = "nosuchfield=x";
        EXPECT_EQ(Locate(""), "");
        ASSERT_EQ(Option().candidates.size(), 1u);
        EXPECT_EQ(Option().candidates[0].rawValue, "");
        EXPECT_EQ(Option().candidates[0].spanEnd, 0);
        EXPECT_EQ(Option().score, 0);
    }
}

// The JSON path ignores the passed text and returns the field's own raw value, so the premise's
// cost is the only thing that makes the score negative.
TEST_F(LocatorTest, FalsePremiseCostsTwentyAndLocatingGoesOn) {
    Option().kind = OPT_JSON_KEY;
    Option().Declare().premise = "nosuchfield=x";
    field->rawValue = "member";
    EXPECT_EQ(Locate("parent text"), "member");
    EXPECT_EQ(Option().score, -20);
    // The JSON and XML paths never mark candidates for a negative score.
    EXPECT_TRUE(Option().candidates[0].isReliable);
}

TEST_F(LocatorTest, XmlKeyFromTheAttributeList) {
    // Both entries carry the key "uid". Only the first is returned even though the text holds
    // uid="other", so the attribute list takes precedence over the text, and its span 3..12
    // becomes both the candidate's span and its value place.
    spec.xmlAttributes.push_back({3, 12, "v1", "uid", "v1"});
    spec.xmlAttributes.push_back({14, 20, "v2", "uid", "v2"});
    Option().kind = OPT_XML_KEY;
    Option().Declare().xmlKey = "uid";
    EXPECT_EQ(Locate("<a uid=\"other\"/>"), "v1");
    ASSERT_EQ(Option().candidates.size(), 1u);
    const Candidate& c = Option().candidates[0];
    EXPECT_EQ(std::make_tuple(c.value, c.spanStart, c.spanEnd, c.valueStart, c.valueEnd),
              std::make_tuple(std::string("v1"), 3, 12, 3, 12));
}

// The returned text keeps the leading blank and the quotes, while candidate values hold only what
// is between the quotes. The first match is the 11 bytes ` name="Ann"` at 2..13; the second, at
// 23..34, reuses 2..13 because it is equal; the third, ` name=""` in the `<q` element starting at
// 36, takes 38..46.
TEST_F(LocatorTest, XmlKeyFoundInTheTextKeepsBlankKeyAndQuotes) {
    Option().kind = OPT_XML_KEY;
    Option().Declare().xmlKey = "name";
    const std::string text = "<p name=\"Ann\" x=\"1\"/><p name=\"Ann\"/><q name=\"\"/>";
    EXPECT_EQ(Locate(text), " name=\"Ann\"");
    ASSERT_EQ(Option().candidates.size(), 3u);
    const std::vector<std::string> values = {Option().candidates[0].value, Option().candidates[1].value,
                                             Option().candidates[2].value};
    EXPECT_EQ(values, (std::vector<std::string>{"Ann", "Ann", ""}));
    // Equal matches share the position of the first.
    EXPECT_EQ(PlacesOf(Option()), (std::vector<Place>{{2, 13, 0, true}, {2, 13, 0, true}, {38, 46, 0, true}}));
    EXPECT_EQ(Option().score, 0);
}

// A key that is absent and a key that is empty both end the same way: one empty candidate, an
// empty result and a cost of 10.
TEST_F(LocatorTest, XmlKeyMissingOrEmptyCostsTen) {
    for (const std::string key : {"absent", ""}) {
        Option() = LocationOption();
        Option().kind = OPT_XML_KEY;
        Option().Declare().xmlKey = key;
        EXPECT_EQ(Locate("<p name=\"Ann\"/>"), "") << key;
        EXPECT_EQ(Option().score, -10) << key;
        EXPECT_EQ(TextsOf(Option()), std::vector<std::string>{""}) << key;
    }
}

// The passed text plays no part; the node's raw value is the one candidate, placed at 0..0.
TEST_F(LocatorTest, JsonKeyGivesTheNodesOwnText) {
    Option().kind = OPT_JSON_KEY;
    field->rawValue = "from json";
    EXPECT_EQ(Locate("unrelated"), "from json");
    EXPECT_EQ(TextsOf(Option()), std::vector<std::string>{"from json"});
    EXPECT_EQ(PlacesOf(Option()), (std::vector<Place>{{0, 0, 0, true}}));
}

// Units are cut from the root text, not from the passed text: AAAA, BBBB, then CC, the 2 bytes
// that are left. Places step by the unit length, so the third ends at 12 although the root text
// has only 10 bytes.
TEST_F(LocatorTest, PatternUnitsComeFromTheRootText) {
    spec.root->rawValue = "AAAABBBBCC";
    spec.featureCounts.fewerThanMax = true;
    spec.featureCounts.unitCount = 3;
    spec.featureCounts.unitLength = 4;
    field->fitsPatternUnit = true;
    Option().Declare().startReference.referenceField = "nosuchfield";
    // The preset score of -5 comes back unchanged: the reference to a missing field is never read
    // on this path, so it adds neither the marker nor a cost.
    Option().score = -5;
    EXPECT_EQ(Locate("other text"), "AAAA");
    EXPECT_EQ(TextsOf(Option()), (std::vector<std::string>{"AAAA", "BBBB", "CC"}));
    // No reference read, nothing marked for the negative score.
    EXPECT_EQ(PlacesOf(Option()), (std::vector<Place>{{0, 4, 0, true}, {4, 8, 0, true}, {8, 12, 0, true}}));
    EXPECT_EQ(Option().score, -5);
}

// With neither a reference nor a separator, the length of interest is not applied: the whole text
// returns and no candidate is made.
TEST_F(LocatorTest, PositionOptionWithoutReferenceOrSeparatorReturnsTheText) {
    Option().lengthOfInterest = 4;
    EXPECT_EQ(Locate("0123456789"), "0123456789");
    EXPECT_TRUE(Option().candidates.empty());
    EXPECT_EQ(Option().score, 0);
}

// The text and the root text are both "0123456789". For example, with the sibling spanning 1..3,
// "sibling end" counts 1 from the sibling's end 3 to reach 4, and the length 2 then cuts "45" at
// 4..6; with "length past the end", 8 + 5 = 13 is clipped to 10, giving "89" at a cost of 10 and
// an unreliable place.
TEST_F(LocatorTest, ReferencesAndLengthCutTheText) {
    struct Case {
        const char* name;
        OffsetReference start;
        OffsetReference end;
        int length;
        std::string expected;
        int score;
        std::vector<Place> places;
    };
    // A default reference names no field, so it declares nothing on its side.
    const OffsetReference none;
    const Case cases[] = {
        {"parent start with length", {"fullCodeString", true, 2}, none, 3, "234", 0, {{2, 5, 0, true}}},
        {"parent end backwards", none, {"fullCodeString", false, -1}, 4, "5678", 0, {{5, 9, 0, true}}},
        {"length past the end", {"fullCodeString", true, 8}, none, 5, "89", -10, {{8, 10, 0, false}}},
        {"length before the start", none, {"fullCodeString", true, 2}, 5, "01", -10, {{0, 2, 0, false}}},
        {"start past the end", {"fullCodeString", true, 12}, none, -1, "0123456789", -10, {{0, 10, 0, false}}},
        {"end before the start of text", none, {"fullCodeString", true, -3}, -1, "0123456789", -10,
         {{0, 10, 0, false}}},
        {"both references", {"fullCodeString", true, 1}, {"fullCodeString", false, -2}, -1, "1234567", 0,
         {{1, 8, 0, true}}},
        // Early returns leave the flags as they are.
        {"both references and a length", {"fullCodeString", true, 1}, {"fullCodeString", false, -2}, 3, "", -10,
         {{0, 0, 0, true}}},
        {"crossed references", {"fullCodeString", true, 6}, {"fullCodeString", true, 4}, -1, "", -10,
         {{0, 0, 0, true}}},
        {"references that meet", {"fullCodeString", true, 5}, {"fullCodeString", true, 5}, -1, "", 0,
         {{5, 5, 0, true}}},
        {"sibling end", {"sib", false, 1}, none, 2, "45", 0, {{4, 6, 0, true}}},
    };
    // Each case starts from a fresh option, so the flags and candidates of one case cannot leak
    // into the next. The root text is set again each time for the same reason.
    for (const Case& c : cases) {
        spec.root->rawValue = "0123456789";
        Option() = LocationOption();
        Option().Declare().startReference = c.start;
        Option().Declare().endReference = c.end;
        Option().lengthOfInterest = c.length;
        // The sibling is added once, on the first case, and the later cases reuse it; "sibling
        // end" is the only case that names it.
        if (field->parent->children.size() == 1) AddSibling("sib", 1, 3, true);
        EXPECT_EQ(Locate("0123456789"), c.expected) << c.name;
        EXPECT_EQ(Option().score, c.score) << c.name;
        EXPECT_EQ(PlacesOf(Option()), c.places) << c.name;
    }
}

// The sibling spans 0..2, so a start taken from its end with offset 0 and a length of 3 cuts bytes
// 2..5. The third text repeats the first, so a cut that still pointed at freed or earlier bytes
// would only show up as wrong on the texts that differ.
TEST_F(LocatorTest, CutsHoldTheBytesOfTheirOwnTextAndOutliveIt) {
    // Texts of one length with other bytes, cut one after the other as the
    // children of different parents are; each text is gone before its cut
    // is read.
    const char* const texts[] = {"0123456789", "abcdefghij", "0123456789", "ABCDEFGHIJ"};
    const char* const cuts[] = {"234", "cde", "234", "CDE"};
    AddSibling("sib", 0, 2, true);
    for (size_t i = 0; i < std::size(texts); ++i) {
        Option() = LocationOption();
        Option().Declare().startReference = {"sib", false, 0};
        Option().lengthOfInterest = 3;
        auto text = std::make_unique<std::string>(texts[i]);
        // LocateOptionIn is given the text and then the text is freed before the candidates are
        // read, so the candidates' raw value and value must own their bytes.
        LocateOptionIn(spec, *field, 0, *text);
        text.reset();
        ASSERT_EQ(Option().candidates.size(), 1u) << texts[i];
        EXPECT_EQ(Option().candidates[0].rawValue, cuts[i]) << texts[i];
        EXPECT_EQ(Option().candidates[0].value, cuts[i]) << texts[i];
    }
}

// What a location reads besides the option's declaration; a run locates an
// option again and again, and each time must find what a first location in
// that state finds.
struct LocationState {
    // The text passed to the location; for the states counted from the root it is replaced, as
    // LocateAndRead records.
    std::string text;
    std::string rootText;
    bool fromWholeCode;  // the start counts from the root instead of the sibling
    // The sibling's value end, which the start reference reads when it counts from the sibling.
    int siblingEnd;
    bool siblingReliable;
    std::string siblingValue;  // the premise asks for "x"
    // The end separator's alternatives, set straight on the option rather than through Declare().
    std::vector<std::string> ends;
};

struct Located {
    // Left empty when placing only, since PlaceOptionIn returns nothing.
    std::string result;
    std::vector<Place> places;
    std::vector<std::string> texts;
    int score;
    std::string text;  // as the location left it
};

// Locates option 0 of field in passed; placeOnly locates the way a caller
// that reads only the candidates does: no text comes back, and the passed
// text stays as it was.
Located LocateAndRead(CCodeTemplate& spec, FieldNode& field, std::string text, bool placeOnly) {
    // The text is a copy made for this call, so whatever the location does to it never reaches the
    // caller; located.text records what the location left in it.
    Located located;
    if (placeOnly) {
        // Placing only is expected to leave the text as passed;
        // PlacingOnlyLeavesWhatAFirstLocationLeaves checks this against the state's own text.
        PlaceOptionIn(spec, field, 0, text);
    } else {
        located.result = LocateOption(spec, field, 0, text);
    }
    const LocationOption& option = field.location.options[0];
    located.places = PlacesOf(option);
    located.texts = TextsOf(option);
    located.score = option.score;
    located.text = text;
    return located;
}

// Expects the layout that BuildFieldAndSibling makes: the field is child 0 and the sibling is
// child 1. The sibling's span, reliability and value are the parts of the state the location reads
// outside the option.
Located LocateIn(CCodeTemplate& spec, const LocationState& state, bool placeOnly = false) {
    FieldNode& field = *spec.root->children[0];
    FieldNode& sibling = *spec.root->children[1];
    spec.root->rawValue = state.rootText;
    sibling.valueEnd = state.siblingEnd;
    sibling.location.isReliable = state.siblingReliable;
    sibling.value = state.siblingValue;
    LocationOption& option = field.location.options[0];
    // Both templates start each location from an empty candidate list and a zero score, so the run
    // and the fresh template are compared from the same starting point.
    option.candidates.clear();
    option.score = 0;
    // Declared anew only when it changes, as declarations are read: a run
    // locates an option of one declaration again and again.
    const OffsetReference start =
        state.fromWholeCode ? OffsetReference{kRootFieldName, true, 1} : OffsetReference{"sib", false, 0};
    const OffsetReference& declared = option.declared().startReference;
    // Calling Declare() every time would mark a new declaration each time and drop what the option
    // kept, so the run would never locate again from kept state; only the switch between the root
    // and the sibling declares anew.
    if (std::tie(declared.referenceField, declared.fromStart, declared.offset) !=
        std::tie(start.referenceField, start.fromStart, start.offset)) {
        option.Declare().startReference = start;
    }
    // Set without Declare(), so when the ends differ between states (state 3 adds "c"), the
    // location must notice this from the option itself.
    option.endSeparator.isSet = true;
    option.endSeparator.alternatives = state.ends;
    return LocateAndRead(spec, field, state.text, placeOnly);
}

void BuildFieldAndSibling(CCodeTemplate& spec) {
    FieldNode* field = AppendChild(*spec.root);
    field->fieldName = "field";
    field->location.options.emplace_back();
    // The premise asks that the sibling's value be "x"; state 5, whose sibling value is "y", makes
    // it false.
    field->location.options[0].Declare().premise = "sib=x";
    FieldNode* sibling = AppendChild(*spec.root);
    sibling->fieldName = "sib";
}

// Compares all five parts. Tests use it under EXPECT_TRUE, so a failure shows only the streamed
// message and not the two values.
bool operator==(const Located& a, const Located& b) {
    return std::tie(a.result, a.places, a.texts, a.score, a.text) == std::tie(b.result, b.places, b.texts, b.score, b.text);
}

// Each of states 1 to 7 differs from the first in one part, except state 7, which differs from
// state 6 only in the root text, so the root text alone must be enough to tell the two apart.
TEST(LocatingAgain, FindsWhatAFirstLocationInThatStateFinds) {
    const LocationState first = {"ab|cd|ef", "RO|OT", false, 2, true, "x", {"|"}};
    std::vector<LocationState> states(8, first);
    states[1].siblingEnd = 5;
    states[2].siblingReliable = false;
    states[3].ends = {"|", "c"};
    states[4].text = "ab|cd|eg";
    states[5].siblingValue = "y";
    states[6].fromWholeCode = true;
    states[7] = states[6];
    states[7].rootText = "R|OOT";
    std::vector<Located> expected;
    for (const LocationState& state : states) {
        CCodeTemplate fresh;
        BuildFieldAndSibling(fresh);
        // A fresh template for each state gives the reference result, located with nothing kept
        // from before.
        expected.push_back(LocateIn(fresh, state));
    }
    // An option keeps its last four states: each state is located again
    // while it is among them, and once more after it has given way.
    constexpr size_t kKept = 4;
    CCodeTemplate run;
    BuildFieldAndSibling(run);
    for (int round = 0; round < 3; ++round) {
        for (size_t i = 0; i < states.size(); ++i) {
            // For each i, states i, i-1, i-2 and i-3 are located again (only as many as exist when
            // i < 3), all of which are still among the last four. In the next round, state 0 comes
            // after states 4 to 7 and so is located after it has given way.
            for (size_t back = 0; back < kKept && back <= i; ++back) {
                const size_t j = i - back;
                EXPECT_TRUE(LocateIn(run, states[j]) == expected[j])
                    << "state " << j << " after state " << i << ", round " << round;
            }
        }
    }
}

// A location that only places candidates finds the kept location of its
// state and leaves what a first location leaves; the kept location still
// gives the located text afterwards.
TEST(LocatingAgain, PlacingOnlyLeavesWhatAFirstLocationLeaves) {
    // Four states: one plain, one with two end alternatives, one counted from the root, and one
    // whose premise is false.
    const LocationState plain = {"ab|cd|ef", "RO|OT", false, 2, true, "x", {"|"}};
    LocationState twoEnds = plain;
    twoEnds.ends = {"|", "c"};
    LocationState fromWholeCode = plain;
    fromWholeCode.fromWholeCode = true;
    LocationState falsePremise = plain;
    falsePremise.siblingValue = "y";
    for (const LocationState& state : {plain, twoEnds, fromWholeCode, falsePremise}) {
        CCodeTemplate fresh;
        BuildFieldAndSibling(fresh);
        const Located expected = LocateIn(fresh, state);
        // What placing only must leave: the full location's candidates and score, but no returned
        // text and the state's text unchanged.
        Located placed = expected;
        placed.result.clear();
        placed.text = state.text;
        CCodeTemplate run;
        BuildFieldAndSibling(run);
        // The first placing records the state; the second must answer from what was kept; the full
        // location after that must still return the text, which placing never produced.
        EXPECT_TRUE(LocateIn(run, state, true) == placed) << state.text << " first";
        EXPECT_TRUE(LocateIn(run, state, true) == placed) << state.text << " kept";
        EXPECT_TRUE(LocateIn(run, state) == expected) << state.text << " kept, then in full";
    }
}

// A field located by its separators in a text and then in longer texts that
// start with it, as a parent's candidates under trial give them, finds in
// each what a first location there finds.
TEST(LocatingAgain, InALongerTextFindsWhatAFirstLocationThereFinds) {
    struct Case {
        const char* what;
        std::vector<std::string> starts;
        std::vector<std::string> ends;
        // Stored as the parent's child separator position through an unsigned char cast; the value
        // 0 also switches hasChildSeparator off.
        int parentPosition;  // of the parent's child separator; 0 for none
        std::string shorter;
        std::vector<std::string> longer;
        int length = -1;  // of interest
        int startBeforeEnd = 0;  // bytes before the parent's end that a start reference names; 0 for none
    };
    const Case cases[] = {
        {"absent from every text", {"#A", "|#B"}, {"|"}, 2, "ab|cd|", {"ab|cd|ef", "ab|cd|ef|"}},
        {"start only in the bytes added", {"#A"}, {"|"}, 2, "ab|cd|", {"ab|cd|ef", "ab|cd|#Aef|"}},
        {"start across the old end", {"#A"}, {"|"}, 2, "ab|cd|#", {"ab|cd|#Ax|"}},
        {"an empty start text", {"", "#A"}, {"|"}, 2, "ab|cd|", {"ab|cd|e", "ab|cd|e#A|"}},
        {"end only in the bytes added", {"|"}, {"#E"}, 1, "ab|cd", {"ab|cdx", "ab|cd#E"}},
        {"neither side anywhere", {"#A"}, {"#E"}, 0, "ab", {"abc", "abc#E"}},
        {"longer text not starting with the shorter", {"#A"}, {"|"}, 2, "ab|cd|", {"#Ab|cd|e"}},
        // The start pairs with the text's end: such a field runs to a
        // later end in a longer text.
        {"field running to the text's end", {"c"}, {"#"}, 0, "ab|cd", {"ab|cde", "ab|cdef"}},
        {"field running to the text's end, parent at end", {"#A"}, {"|"}, 2, "ab|#Acd", {"ab|#Acde"}},
        {"field found, nothing added to its separators", {"#A"}, {"|"}, 2, "x#Aab|cd|", {"x#Aab|cd|ef"}},
        {"field found, another start added", {"#A"}, {"|"}, 2, "x#Aab|cd", {"x#Aab|cd#Ae", "x#Aab|cd#Ae|"}},
        {"field found, another end added", {"#A"}, {"|"}, 2, "x#Aab|cd", {"x#Aab|cd|", "x#Aab|cde"}},
        {"field found, end across the old end", {"#A"}, {"|#"}, 2, "x#Aab|#cd|", {"x#Aab|#cd|#"}},
        {"field found, parent at start", {"|"}, {"#E"}, 1, "|ab#Ecd", {"|ab#Ecdef", "|ab#Ecd#E"}},
        {"length cut short of the end", {"#A"}, {"|"}, 2, "x#Aab|cd", {"x#Aab|cdefgh"}, 2},
        {"length cut to the end", {"#A"}, {"|"}, 2, "x#Aab|cd", {"x#Aab|cdefgh"}, 9},
        {"length cut, no separator", {"#A"}, {"#E"}, 0, "xab|cd", {"xab|cdefgh"}, 9},
        {"absent, from a reference to the parent's end", {"#A"}, {"#E"}, 0, "ab|cd", {"ab|cdef"}, -1, 2},
    };
    // For each case, one run template locates every text in order, and each result is compared
    // with a fresh template located in that text alone.
    for (const Case& c : cases) {
        // The separators and the length are set straight on the option on every call, without
        // Declare(), so one declaration lasts across all of a run's texts, much as a parent's
        // candidates under trial give them.
        auto locateIn = [&c](CCodeTemplate& spec, const std::string& passed, bool placeOnly) {
            FieldNode& group = *spec.root->children[0];
            group.hasChildSeparator = c.parentPosition != 0;
            group.childSeparator.position = static_cast<unsigned char>(c.parentPosition);
            FieldNode& field = *group.children[0];
            LocationOption& option = field.location.options[0];
            option.candidates.clear();
            option.score = 0;
            option.startSeparator.isSet = true;
            option.startSeparator.alternatives = c.starts;
            option.endSeparator.isSet = true;
            option.endSeparator.alternatives = c.ends;
            option.lengthOfInterest = c.length;
            return LocateAndRead(spec, field, passed, placeOnly);
        };
        // The group hangs under the root and the field under the group. When the case asks for it,
        // a start reference counts back startBeforeEnd bytes from the group's end.
        auto build = [&c](CCodeTemplate& spec) {
            FieldNode* group = AppendChild(*spec.root);
            group->fieldName = "group";
            FieldNode* field = AppendChild(*group);
            field->fieldName = "field";
            field->location.options.emplace_back();
            if (c.startBeforeEnd != 0) {
                field->location.options[0].Declare().startReference = {"group", false, -c.startBeforeEnd};
            }
        };
        std::vector<std::string> texts{c.shorter};
        texts.insert(texts.end(), c.longer.begin(), c.longer.end());
        for (const bool placeOnly : {false, true}) {
            CCodeTemplate run;
            build(run);
            // Each longer text in turn, then back to the shorter ones.
            std::vector<std::string> order = texts;
            order.insert(order.end(), texts.rbegin(), texts.rend());
            for (const std::string& text : order) {
                CCodeTemplate fresh;
                build(fresh);
                EXPECT_TRUE(locateIn(run, text, placeOnly) == locateIn(fresh, text, placeOnly))
                    << c.what << " in \"" << text << "\"" << (placeOnly ? ", placing only" : "");
            }
        }
    }
}

// With the group as the parent, "group" counts in the passed text: its end is 6, the length of
// "abcdef", and offset -1 from there cuts "abcde".
TEST_F(LocatorTest, ParentNameCountsInThePassedTextAndRootNameReplacesIt) {
    FieldNode* parent = AppendChild(*spec.root);
    parent->fieldName = "group";
    FieldNode* child = AppendChild(*parent);
    child->location.options.emplace_back();
    LocationOption& option = child->location.options[0];
    spec.root->rawValue = "ABCDEFGHIJKL";

    option.Declare().endReference = {"group", false, -1};
    std::string text = "abcdef";
    EXPECT_EQ(LocateOption(spec, *child, 0, text), "abcde");

    option.candidates.clear();
    option.Declare().endReference = OffsetReference();
    // The root's name counts in the root text instead: 12 bytes minus 3 gives the start 9, so the
    // cut is "JKL", and the passed text is replaced by the root text.
    option.Declare().startReference = {"fullCodeString", false, -3};
    text = "abcdef";
    // The end stays at the length of the text passed in.
    EXPECT_EQ(LocateOption(spec, *child, 0, text), "JKL");
    EXPECT_EQ(text, "ABCDEFGHIJKL");
    EXPECT_EQ(option.candidates.back().valueEnd, 6);
}

// A grouping field's children are located for a while as children of its
// parent: a reference to the group then names a sibling, whose span counts,
// and locating again in the same text must see that, both ways, and see
// the sibling where it stands now.
TEST_F(LocatorTest, AReferenceToTheGroupFollowsTheChildIntoAndOutOfItsGroup) {
    // The group stands beside the field at 2..5 and is the child's parent. The child's start is 0
    // from the group's start, with a length of 2.
    FieldNode* group = AddSibling("group", 2, 5, true);
    FieldNode* child = AppendChild(*group);
    child->location.options.emplace_back();
    LocationOption& option = child->location.options[0];
    option.Declare().startReference = {"group", true, 0};
    option.lengthOfInterest = 2;

    struct Case {
        const char* step;
        FieldNode* parent;
        int groupStart;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"in its group", group, 2, "ab"},
        {"under the group's parent", spec.root.get(), 2, "cd"},
        {"back in its group", group, 2, "ab"},
        {"under the group's parent again", spec.root.get(), 2, "cd"},
        {"beside the group moved on", spec.root.get(), 3, "de"},
    };
    for (const Case& c : cases) {
        // Only the parent pointer is moved; the group's and the root's child lists stay as they
        // are. The location must follow the pointer: under the group it counts in the passed text
        // (giving "ab"), beside it from the group's value start (2 gives "cd", 3 gives "de").
        child->parent = c.parent;
        group->valueStart = c.groupStart;
        option.candidates.clear();
        std::string text = "abcdef";
        EXPECT_EQ(LocateOption(spec, *child, 0, text), c.expected) << c.step;
    }
}

// The start names a field that does not exist, while the end names the root, which does. The
// missing field decides: the marker carrying its name becomes the one candidate, at no cost.
TEST_F(LocatorTest, MissingReferenceFieldGivesTheMarkerAndNoPenalty) {
    Option().Declare().startReference.referenceField = "ghost";
    Option().Declare().endReference.referenceField = "fullCodeString";
    EXPECT_EQ(Locate("0123456789"), "(SFT_NO_OFFSET_STRING:ghost)");
    EXPECT_EQ(TextsOf(Option()), std::vector<std::string>{"(SFT_NO_OFFSET_STRING:ghost)"});
    EXPECT_EQ(Option().score, 0);
    // Field names are matched byte for byte here.
    AddSibling("Ghost", 0, 2, true);
    Option() = LocationOption();
    Option().Declare().endReference.referenceField = "ghost";
    EXPECT_EQ(Locate("0123456789"), "(SFT_NO_OFFSET_STRING:ghost)");
}

// The sibling ends at 10, the text's end, and the start counts 0 from there. The result is an
// empty boundary candidate at 10..10 whose separator length is 10, then the whole text; both are
// unreliable, and the score is -10.
TEST_F(LocatorTest, UnreliableSiblingAtTheEndGivesABoundaryAndTheWholeText) {
    AddSibling("sib", 4, 10, false);
    Option().Declare().startReference = {"sib", false, 0};
    EXPECT_EQ(Locate("0123456789"), "0123456789");
    EXPECT_EQ(TextsOf(Option()), (std::vector<std::string>{"", "0123456789"}));
    EXPECT_EQ(PlacesOf(Option()), (std::vector<Place>{{10, 10, 0, false}, {0, 10, 0, false}}));
    EXPECT_EQ(Option().candidates[0].separatorLength, 10);
    EXPECT_EQ(Option().score, -10);
}

// The end counts 0 from the start of an unreliable sibling at 0, so the first candidate is empty
// at 0..0 and the second runs over the whole text, 0..10.
TEST_F(LocatorTest, UnreliableSiblingAtZeroGivesAnEmptyCandidateAndRunsToTheEnd) {
    AddSibling("sib", 0, 0, false);
    Option().Declare().endReference = {"sib", true, 0};
    EXPECT_EQ(Locate("0123456789"), "0123456789");
    EXPECT_EQ(PlacesOf(Option()), (std::vector<Place>{{0, 0, 0, false}, {0, 10, 0, false}}));
    EXPECT_EQ(Option().score, -10);
}

// In "ab|def|hi;kl", '|' stands at 2 and 6 and ';' at 9. The starts just after them (3 and 7)
// paired with the end at 9 rank 25; 0..9, with no start, ranks 15; the pairs running to the text's
// end at 12 rank 14. The first candidate, 3..9, gives "def|hi".
TEST_F(LocatorTest, SeparatorPairingExample) {
    Option().startSeparator.isSet = true;
    Option().startSeparator.alternatives = {"|"};
    Option().endSeparator.isSet = true;
    Option().endSeparator.alternatives = {";"};
    EXPECT_EQ(Locate("ab|def|hi;kl"), "def|hi");
    EXPECT_EQ(PlacesOf(Option()), (std::vector<Place>{{3, 9, 25, true},
                                                       {7, 9, 25, true},
                                                       {0, 9, 15, false},
                                                       {0, 12, 14, false},
                                                       {3, 12, 14, false},
                                                       {7, 12, 14, false}}));
    EXPECT_EQ(Option().score, 0);
}

// The text uses only the four bytes a, b, | and ;, so the separators pair often. The fewest and
// most bounds make sure each seed yields a list of the size its case is meant to cover; SIZE_MAX
// sets no upper bound.
TEST_F(LocatorTest, PairingListsAreOrderedByPriorityAndThenByMaking) {
    // Texts with start and end references, so that pairs outside the range
    // mix in: short lists of a few pairs, the most common, and long ones.
    struct Case {
        unsigned seed;
        int length;
        int from;
        int to;
        size_t fewest;  // candidates: the list is as long as the case means
        size_t most;
    };
    const Case cases[] = {{11, 300, 40, 250, 1000, SIZE_MAX},
                          {3, 12, 1, 11, 8, 16},
                          {5, 20, 2, 17, 16, 32},
                          {7, 26, 3, 24, 24, 40},
                          {9, 40, 4, 36, 33, 64}};
    for (const Case& c : cases) {
        std::mt19937 random(c.seed);
        std::string text;
        for (int i = 0; i < c.length; ++i) text += "ab|;"[random() % 4];
        spec.root->rawValue = text;
        Option() = LocationOption();
        Option().Declare().startReference = {"fullCodeString", true, c.from};
        Option().Declare().endReference = {"fullCodeString", true, c.to};
        Option().startSeparator = {false, {"|"}, "", true};
        Option().endSeparator = {true, {";"}, "", true};
        Locate(text);

        // The same occurrences paired over the references' range from..to give the expected list.
        // The references' cut is put first, and a stable sort by falling priority then keeps the
        // making order among equal priorities.
        std::vector<Candidate> expected = PairSeparators(FindSeparators(text, {"|"}), FindSeparators(text, {";"}),
                                                         -1, text, false, true, c.from, c.to, kPairFree);
        const std::string cut = text.substr(c.from, c.to - c.from);
        expected.insert(expected.begin(), Candidate(cut, cut, c.from, c.to, c.from, c.to, 0));  // the references' cut
        std::stable_sort(expected.begin(), expected.end(),
                         [](const Candidate& a, const Candidate& b) { return a.priority > b.priority; });
        ASSERT_GE(expected.size(), c.fewest) << text;
        ASSERT_LE(expected.size(), c.most) << text;
        ASSERT_EQ(Option().candidates.size(), expected.size()) << text;
        for (size_t i = 0; i < expected.size(); ++i) {
            const Candidate& got = Option().candidates[i];
            ASSERT_EQ(std::make_tuple(got.spanStart, got.spanEnd, got.valueStart, got.valueEnd, got.priority),
                      std::make_tuple(expected[i].spanStart, expected[i].spanEnd, expected[i].valueStart,
                                      expected[i].valueEnd, expected[i].priority))
                << text << " " << i;
        }
    }
}

// The only '#' is at 7, past the end reference at 5, so no start falls in range. The result is
// empty and costs 10.
TEST_F(LocatorTest, StartSeparatorOnlyPastTheUpperBoundGivesNothing) {
    spec.root->rawValue = "abcdefg#xy";
    Option().Declare().endReference = {"fullCodeString", true, 5};
    Option().startSeparator.isSet = true;
    Option().startSeparator.alternatives = {"#"};
    EXPECT_EQ(Locate("abcdefg#xy"), "");
    // The stand-in, the range as a pair, the cut of the references.
    EXPECT_EQ(PlacesOf(Option()), (std::vector<Place>{{0, 0, 100, false}, {0, 5, 13, false}, {0, 5, 0, false}}));
    EXPECT_EQ(Option().score, -10);
}

// The end side is declared with '#', which does not occur in "abcdefg". The option is left with a
// single empty reliable candidate at 0..0.
TEST_F(LocatorTest, DeclaredSideWithoutOccurrencesGivesNothing) {
    Option().endSeparator.isSet = true;
    Option().endSeparator.alternatives = {"#"};
    EXPECT_EQ(Locate("abcdefg"), "");
    EXPECT_EQ(PlacesOf(Option()), (std::vector<Place>{{0, 0, 0, true}}));
    // Failed side and nothing to pair: two doubts.
    EXPECT_EQ(Option().score, -20);
}

// The start side is set with neither texts nor a pattern, and no side is declared, so the cut of
// length 3 gives "abc" at priority 20, marked unreliable.
TEST_F(LocatorTest, SeparatorDeclaredWithoutTextsOrPatternIsADoubt) {
    Option().startSeparator.isSet = true;
    Option().lengthOfInterest = 3;
    EXPECT_EQ(Locate("abcdefg"), "abc");
    // Skipped side and no declared side: two doubts, so the cut is marked.
    EXPECT_EQ(Option().score, -20);
    EXPECT_EQ(PlacesOf(Option()), (std::vector<Place>{{0, 3, 20, false}}));
}

// The pattern is turned into its matches in this text, "12" and "345", and these become the side's
// texts. The end "12" at 2 cuts "ab".
TEST_F(LocatorTest, PatternSeparatorBecomesItsMatchesOnce) {
    Option().endSeparator.isSet = true;
    Option().endSeparator.regEx = "[0-9]+";
    Option().lengthOfInterest = 2;
    EXPECT_EQ(Locate("ab12cd345"), "ab");
    EXPECT_EQ(Option().endSeparator.alternatives, (std::vector<std::string>{"12", "345"}));
    EXPECT_EQ(Option().score, 0);

    // The texts stay: a text holding only other digits finds no separator.
    Option().candidates.clear();
    // The texts found earlier stay, so "99" is not found, nothing ends the field, and the result
    // is empty.
    EXPECT_EQ(Locate("ab99cd"), "");
    EXPECT_EQ(Option().endSeparator.alternatives, (std::vector<std::string>{"12", "345"}));
}

// The cut "abcd" (start 0, length 4) holds no '#', so the pattern is searched in the whole root
// text, where it finds "#". The cut is kept, at a cost of 10.
TEST_F(LocatorTest, PatternWithoutMatchInTheCutIsSearchedInTheWholeText) {
    spec.root->rawValue = "abcdefg#";
    Option().Declare().startReference = {"fullCodeString", true, 0};
    Option().lengthOfInterest = 4;
    Option().endSeparator.isSet = true;
    Option().endSeparator.regEx = "#";
    EXPECT_EQ(Locate("abcdefg#"), "abcd");
    EXPECT_EQ(Option().endSeparator.alternatives, std::vector<std::string>{"#"});
    EXPECT_EQ(Option().score, -10);
}

// A pattern that finds nothing leaves its option to search again at each of
// its locations in a run. Every location must find what searching finds
// and cost the budget what searching costs, up to a limit that cuts the
// searches short.
TEST_F(LocatorTest, PatternSeparatorWithoutMatchesCostsEachLocationWhatItsSearchesCost) {
    // The pattern needs "|X" or "|Y" after the letters, which "AB|CB|AB" never holds, so no search
    // ever matches.
    const std::string text = "AB|CB|AB";
    const std::string pattern = "[A-C]+(\\|X|\\|Y)";
    AddSibling("sib", 0, 0, true);
    struct Case {
        const char* name;
        int from;  // where the cut starts, -1 for none
        int length;
        int score;
    };
    const Case cases[] = {{"whole text", -1, 0, -30}, {"cut", 3, 2, -40}, {"cut at the start", 0, 5, -40}};
    // The searches each location made before misses were kept.
    const auto searched = [&](const Case& c, long long limit, int locations) {
        // Spent is read from the budget made here, which the searches below charge. For each
        // location, a miss in the cut leads to a second search in the whole text, mirroring what
        // the locator does.
        PatternWorkBudget budget(limit);
        const std::string cut = c.from < 0 ? text : text.substr(static_cast<size_t>(c.from), c.length);
        for (int i = 0; i < locations; ++i) {
            if (RegexSearchAll(cut, pattern).empty()) RegexSearchAll(text, pattern);
        }
        return budget.Spent();
    };
    constexpr int kLocations = 3;
    for (const Case& c : cases) {
        // The cost of one location under the full per-parse budget. The limits below fall above
        // it, at it, just under it, at half of it and at 1, so the budget runs out before, during
        // or after the searches of each location.
        const long long full = searched(c, kPatternStepsPerParse, 1);
        ASSERT_GT(full, 2) << c.name;
        for (const long long limit : {kPatternStepsPerParse, full + full / 2, full, full - 1, full / 2, 1LL}) {
            const long long expected = searched(c, limit, kLocations);
            CCodeTemplate run;
            run.root->rawValue = text;
            FieldNode& sibling = *AppendChild(*run.root);
            sibling.fieldName = "sib";
            FieldNode& located = *AppendChild(*run.root);
            located.fieldName = "field";
            PatternWorkBudget budget(limit);
            for (int i = 0; i < kLocations; ++i) {
                // Each location gets a new option, so a pattern that found nothing must be
                // searched again each time, as the case name says.
                located.location.options.assign(1, LocationOption());
                LocationOption& option = located.location.options[0];
                if (c.from >= 0) {
                    option.Declare().startReference = {"sib", true, c.from};
                    option.lengthOfInterest = c.length;
                }
                option.endSeparator.isSet = true;
                option.endSeparator.regEx = pattern;
                std::string passed = text;
                EXPECT_EQ(LocateOption(run, located, 0, passed), "") << c.name << " " << limit << " " << i;
                EXPECT_TRUE(option.endSeparator.alternatives.empty()) << c.name << " " << limit << " " << i;
                EXPECT_EQ(option.score, c.score) << c.name << " " << limit << " " << i;
            }
            EXPECT_EQ(budget.Spent(), expected) << c.name << " " << limit;
        }
    }
}

// A pattern that found nothing in one cut of a text may find something in
// another cut of that length (an anchor matches at the start of the cut
// only), and another pattern may find something in that cut.
TEST_F(LocatorTest, PatternSeparatorWithoutMatchesInOneCutIsSearchedInAnother) {
    // A cut of length 2 at 0 is "AB" and at 3 is "CB". "^C" misses in "AB" but finds "C" in "CB";
    // returning to 0 must miss again; and "^A" in "AB" must not be answered by the earlier miss of
    // "^C" there.
    const std::string text = "AB|CB";
    AddSibling("sib", 0, 0, true);
    PatternWorkBudget budget;
    struct Case {
        int start;
        const char* pattern;
        std::vector<std::string> found;
    };
    const Case cases[] = {{0, "^C", {}}, {3, "^C", {"C"}}, {0, "^C", {}}, {0, "^A", {"A"}}};
    for (const Case& c : cases) {
        Option() = LocationOption();
        Option().Declare().startReference = {"sib", true, c.start};
        Option().lengthOfInterest = 2;
        Option().endSeparator.isSet = true;
        Option().endSeparator.regEx = c.pattern;
        Locate(text);
        EXPECT_EQ(Option().endSeparator.alternatives, c.found) << c.start << " " << c.pattern;
    }
}

TEST_F(LocatorTest, ParentStartSeparatorWithoutEndOccurrencesDropsTheStarts) {
    spec.root->hasChildSeparator = true;
    spec.root->childSeparator.position = 1;
    Option().startSeparator.isSet = true;
    Option().startSeparator.alternatives = {"|"};
    Option().endSeparator.isSet = true;
    Option().endSeparator.alternatives = {";"};
    Option().lengthOfInterest = 2;
    // The end side fails (no ';'), the starts are dropped, the length cut stays
    // behind the priority-100 stand-in.
    EXPECT_EQ(Locate("ab|cd|ef"), "");
    EXPECT_EQ(PlacesOf(Option()), (std::vector<Place>{{0, 0, 100, false}, {0, 2, 20, false}}));
    EXPECT_EQ(Option().score, -10);
}

// The single '|' in "ab|cd" can only end one side, so "ab" comes back at a cost of 10.
TEST_F(LocatorTest, OneOccurrenceServingBothSidesIsADoubt) {
    Option().startSeparator.isSet = true;
    Option().startSeparator.alternatives = {"|"};
    Option().endSeparator.isSet = true;
    Option().endSeparator.alternatives = {"|"};
    EXPECT_EQ(Locate("ab|cd"), "ab");
    EXPECT_EQ(Option().score, -10);
    // The negative score leaves every candidate unreliable.
    for (const Candidate& c : Option().candidates) EXPECT_FALSE(c.isReliable);
}

// 3000 random options over random texts, seeded with 7 so every run is the same. Offsets include
// INT_MAX and INT_MIN to reach overflowing sums, names include the empty name, the root, the
// sibling and a missing field, and the patterns include "(", which is not a valid pattern.
TEST_F(LocatorTest, AnyOptionOnAnyTextStaysInsideTheTexts) {
    std::mt19937 random(7);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const int offsets[] = {0, 1, -1, 3, 7, -20, INT_MAX, INT_MIN};
    const char* names[] = {"", "fullCodeString", "sib", "ghost"};
    const char* alternatives[] = {"|", ";", "ab", "#", ""};
    const char* patterns[] = {"", "[|;]", "(", "b+"};
    AddSibling("sib", 2, 5, false);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        for (int i = pick(24); i > 0; --i) text += "ab|;#"[pick(5)];
        // Half the time the root text is longer than the passed text, so cuts that count from the
        // root can reach past the passed text's end.
        spec.root->rawValue = pick(2) == 0 ? text : text + "|tail;";
        spec.root->hasChildSeparator = pick(2) == 0;
        spec.root->childSeparator.position = static_cast<unsigned char>(pick(2));
        spec.root->children[1]->location.isReliable = pick(2) == 0;
        LocationOption option;
        option.lengthOfInterest = offsets[pick(8)];
        option.Declare().startReference = {names[pick(4)], pick(2) == 0, offsets[pick(8)]};
        option.Declare().endReference = {names[pick(4)], pick(2) == 0, offsets[pick(8)]};
        for (OptionSeparator* side : {&option.startSeparator, &option.endSeparator}) {
            side->isSet = pick(2) == 0;
            side->includedInField = pick(2) == 0;
            for (int i = pick(3); i > 0; --i) side->alternatives.push_back(alternatives[pick(5)]);
            side->regEx = patterns[pick(4)];
        }
        Option() = option;
        std::string passed = text;
        LocateOption(spec, *field, 0, passed);
        // No candidate other than the marker may hold more bytes than the longer of the passed
        // text and the root text.
        const size_t longest = std::max(text.size(), spec.root->rawValue.size());
        for (const Candidate& c : Option().candidates) {
            // The marker for a missing reference field carries the field's name, so its length is
            // not bounded by the texts and it is skipped.
            if (c.rawValue.view().rfind("(SFT_NO_OFFSET_STRING:", 0) == 0) continue;
            ASSERT_LE(c.rawValue.size(), longest) << round;
        }
        EXPECT_LE(Option().score, 0);
    }
}

}  // namespace
}  // namespace sft
}  // namespace korvanto
