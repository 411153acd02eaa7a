#include "parser/engine/processing_steps.h"
#include "parser/engine/combination.h"
#include "parser/engine/processing_steps_replace_all.h"
#include "parser/engine/text_utils.h"

#include "tests/engine/probe_library.h"

#include <json/reader.h>
#include <json/writer.h>
#include "tests/support/json_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace korvanto {
namespace sft {
namespace {

using testing_support::HeldLibrary;
using testing_support::kTestLibrary;
using testing_support::LiveStrings;

using test_support::ParseJson;

ProcessingStep ReadStep(const std::string& json) {
    ProcessingStep step;
    ParseProcessingSteps(step, ParseJson(json));
    return step;
}

std::string Apply(const std::string& json, const std::string& text) {
    CCodeTemplate spec;
    return ApplyProcessingStep(spec, text, ReadStep(json));
}

TEST(ParseProcessingStepsTest, KeysFormsAndPrecedence) {
    struct Case {
        const char* json;
        ProcessingStepType type;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {R"({"SearchRegEx": "[0-9]+"})", PST_SEARCH_REGEX, {"[0-9]+"}},
        {R"({"SearchRegEx": 5, "Trim": true})", PST_TRIM, {"1"}},  // wrong form passed over
        {R"({"SearchAllWithRegExAndCombine": ["a", "-"]})", PST_SEARCH_ALL_COMBINE, {"a", "-"}},
        {R"({"SearchAllWithRegExAndCombine": ["a"]})", PST_SEARCH_ALL_COMBINE, {"a", ""}},
        {R"({"SearchAllWithRegExAndCombine": ["a", 3]})", PST_SEARCH_ALL_COMBINE, {"a", ""}},
        {R"({"SearchAllWithRegExAndCombine": [3, "-"]})", PST_SEARCH_ALL_COMBINE, {"-"}},
        {R"({"SearchAllWithRegExAndCombine": ["a", "b", "c"]})", PST_NONE, {}},
        {R"({"Substring": [2, 3]})", PST_SUBSTRING, {"2", "3"}},
        {R"({"Substring": [2.0]})", PST_SUBSTRING, {"2"}},
        {R"({"Substring": ["2", 3]})", PST_SUBSTRING, {"3"}},
        {R"({"Substring": [1, 2, 3]})", PST_NONE, {}},
        {R"({"Substring": [1], "Trim": true})", PST_SUBSTRING, {"1"}},
        {R"({"Replace": ["a", "b"]})", PST_REPLACE, {"a", "b"}},
        {R"({"Replace": [1, "b"], "Trim": true})", PST_NONE, {}},  // a bad pair ends the reading
        {R"({"Replace": ["a"], "Trim": true})", PST_TRIM, {"1"}},
        {R"({"ReplaceAll": ["  ", " "]})", PST_REPLACE_ALL, {"  ", " "}},
        {R"({"ReplaceAll": ["a", null], "Trim": false})", PST_NONE, {}},
        {R"({"Trim": false})", PST_TRIM, {"0"}},
        {R"({"Trim": 1})", PST_NONE, {}},
        {R"({"FunctionName": "F", "Parameters": ["x", 2, true, [1], {"a": 1}]})", PST_FUNCTION, {"x", "2", "true"}},
        {R"({"FunctionName": "F", "Parameters": "x"})", PST_FUNCTION, {}},
        {R"({"Unknown": 1})", PST_NONE, {}},
        {R"([1, 2])", PST_NONE, {}},
        {R"("Trim")", PST_NONE, {}},
    };
    for (const Case& c : cases) {
        const ProcessingStep step = ReadStep(c.json);
        EXPECT_EQ(step.type, c.type) << c.json;
        EXPECT_EQ(step.args, c.args) << c.json;
    }
    EXPECT_EQ(ReadStep(R"({"FunctionName": "F"})").functionName, "F");
}

TEST(ApplyProcessingStepTest, EveryTypeAndItsArguments) {
    struct Case {
        const char* json;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {R"({"Substring": [2]})", "abcde", "cde"},
        {R"({"Substring": [5]})", "abcde", ""},
        {R"({"Substring": [-1]})", "abcde", ""},
        {R"({"Substring": [1, 3]})", "abcde", "bcd"},
        {R"({"Substring": [3, 3]})", "abcde", ""},   // a range past the end is not shortened
        {R"({"Substring": [2, -1]})", "abcde", "cde"},
        {R"({"Substring": [0, 0]})", "abcde", ""},
        {R"({"Substring": [-1, 3]})", "abcde", ""},
        {R"({"Substring": [1, -2]})", "abcde", ""},  // s + l below 0
        {R"({"Substring": [0, 5]})", "abcde", "abcde"},
        {R"({"Substring": [7]})", "", ""},
        {R"({"Substring": [9223372036854775807, 9223372036854775807]})", "abcde", ""},
        {R"({"Substring": ["x"]})", "abcde", "abcde"},  // no argument read: unchanged
        {R"({"Replace": ["", "x"]})", "abc", ""},
        {R"({"Replace": ["b", "b"]})", "abc", "abc"},
        {R"({"Replace": ["b", "XY"]})", "abcb", "aXYcb"},
        {R"({"Replace": ["q", "XY"]})", "abc", "abc"},
        {R"({"Replace": ["b", "X\u0000Y"]})", "abc", "aXc"},  // the replacement ends at a zero byte
        {R"({"ReplaceAll": ["  ", " "]})", "a     b  c ", "a b c "},
        {R"({"ReplaceAll": ["b", "XY"]})", "abcb", "aXYcXY"},
        {R"({"ReplaceAll": ["c", "XY"]})", "abcb", "abXYb"},
        {R"({"ReplaceAll": ["ab", "a"]})", "aabbb", "aa"},  // occurrences that replacements create
        {R"({"ReplaceAll": ["ba", "ab"]})", "bbaa", "aabb"},
        {R"({"ReplaceAll": ["", "x"]})", "abc", ""},
        {R"({"ReplaceAll": ["q", "x"]})", "abc", "abc"},
        {R"({"ReplaceAll": ["<", " "]})", "A<<B<", "A  B "},  // one byte for another: byte by byte
        {R"({"ReplaceAll": ["<", ""]})", "<A<<B<", "AB"},
        {R"({"ReplaceAll": ["<", "\u0000x"]})", "A<<B<", "AB"},
        {R"({"ReplaceAll": ["<", "-\u0000x"]})", "A<<B<", "A--B-"},
        {R"({"Trim": false})", "  a  ", "  a  "},
        {R"({"Trim": true})", "  a b  ", "a b"},
        {R"({"Trim": true})", "    ", ""},
        {R"({"Trim": true})", " ", ""},
        {R"({"Trim": true})", " a b", "a b"},  // a blank at one end only
        {R"({"Trim": true})", "a b ", "a b"},
        {R"({"Trim": true})", "ab", "ab"},
        {R"({"Trim": true})", "\ta \n", "\ta \n"},
        {R"({"Trim": true})", "", ""},
        {R"({"SearchRegEx": "[0-9]+"})", "ab12cd34", "12"},
        {R"({"SearchRegEx": "[0-9]+"})", "abcd", ""},
        {R"({"SearchRegEx": "("})", "ab12", ""},
        {R"({"SearchRegEx": ""})", "ab12", "ab12"},
        {R"({"SearchAllWithRegExAndCombine": ["[0-9]+"]})", "a1b22c333", "122333"},
        {R"({"SearchAllWithRegExAndCombine": ["[0-9]+", "/"]})", "a1b22c333", "1/22/333"},
        {R"({"SearchAllWithRegExAndCombine": ["[0-9]+", "/"]})", "abc", ""},
        {R"({"SearchAllWithRegExAndCombine": ["", "/"]})", "abc", "abc"},
        {R"({"FunctionName": "F"})", "abc", "abc"},  // no library registered: unchanged
        {R"({"Unknown": 1})", "abc", "abc"},
    };
    for (const Case& c : cases) EXPECT_EQ(Apply(c.json, c.text), c.expected) << c.json << " on '" << c.text << "'";
    // A run keeps what its replacements made: every case twice through one
    // record, on a field's value and on a candidate's.
    CCodeTemplate spec;
    StepResults record;
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            const ProcessingStep step = ReadStep(c.json);
            std::string value = c.text;
            record.ApplyInPlace(spec, value, step);
            EXPECT_EQ(value, c.expected) << c.json << " round " << round;
            EXPECT_EQ(record.Apply(spec, SharedText(c.text), step), c.expected) << c.json << " round " << round;
        }
    }
}

// A search step holds its pattern compiled once: it finds what a search by
// the pattern's text finds, at the same charge, before and after a match is
// remembered, and again after its arguments change and it is prepared anew.
TEST(ApplyProcessingStepTest, PreparedSearchesFindAndChargeAsSearchesByText) {
    struct Case {
        ProcessingStepType type;
        const char* pattern;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {PST_SEARCH_REGEX, "[0-9]+", "ab12cd34", "12"},
        {PST_SEARCH_REGEX, "\\\\d+", "a\\7b", "7"},  // backslash runs collapse as a search reads them
        {PST_SEARCH_REGEX, "x?", "abc", ""},         // an empty match is none
        {PST_SEARCH_REGEX, "(", "ab12", ""},         // does not compile: never matches
        {PST_SEARCH_ALL_COMBINE, "[0-9]+", "a1b22c333", "1-22-333"},
        {PST_SEARCH_ALL_COMBINE, "\\\\d", "1a2", "1-2"},
        {PST_SEARCH_ALL_COMBINE, "(", "ab12", ""},
    };
    CCodeTemplate spec;
    for (const Case& c : cases) {
        ProcessingStep byText;
        byText.type = c.type;
        byText.args = {"stale", "-"};
        PrepareStep(byText);  // made for "stale", then made anew below
        byText.args[0] = c.pattern;
        ProcessingStep prepared = byText;
        PrepareStep(prepared);
        byText.pattern = SearchPattern();  // unmade: searches by the text
        long long spentByText = 0;
        {
            PatternWorkBudget budget;
            for (int round = 0; round < 2; ++round) EXPECT_EQ(ApplyProcessingStep(spec, c.text, byText), c.expected);
            spentByText = budget.Spent();
        }
        PatternWorkBudget budget;
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(ApplyProcessingStep(spec, c.text, prepared), c.expected) << c.pattern << " round " << round;
        }
        EXPECT_EQ(budget.Spent(), spentByText) << c.pattern;
    }
}

// Arguments set as texts are read as the C library's atoi reads them, once.
TEST(ApplyProcessingStepTest, CutArgumentsSetAsTextsReadAsAtoi) {
    struct Case {
        ProcessingStepType type;
        std::vector<std::string> args;
        const char* expected;
    };
    const Case cases[] = {
        {PST_SUBSTRING, {" +1z", "2x"}, "bc"},
        {PST_SUBSTRING, {"\t-0", "3"}, "abc"},
        {PST_SUBSTRING, {"x"}, "abcdef"},                          // no digits: 0
        {PST_SUBSTRING, {"1", "99999999999999999999"}, ""},        // saturated, past the end
        {PST_SUBSTRING, {"-99999999999999999999", "3"}, ""},
        {PST_SUBSTRING, {"1", "2", "3"}, "abcdef"},                // three arguments keep the text
        {PST_TRIM, {" 7"}, "abcdef"},
        {PST_TRIM, {"0x1"}, " abcdef "},
    };
    CCodeTemplate spec;
    for (const Case& c : cases) {
        ProcessingStep step;
        step.type = c.type;
        step.args = c.args;
        PrepareStep(step);
        const std::string text = c.type == PST_TRIM ? " abcdef " : "abcdef";
        EXPECT_EQ(ApplyProcessingStep(spec, text, step), c.expected) << c.args[0];
        StepResults record;
        std::string value = text;
        record.ApplyInPlace(spec, value, step);
        EXPECT_EQ(value, c.expected) << c.args[0];
    }
}

TEST(ApplyProcessingStepTest, StepWithoutArgumentsChangesNothing) {
    CCodeTemplate spec;
    for (ProcessingStepType type : {PST_SUBSTRING, PST_REPLACE, PST_REPLACE_ALL, PST_TRIM, PST_SEARCH_REGEX}) {
        ProcessingStep step;
        step.type = type;
        EXPECT_EQ(ApplyProcessingStep(spec, "  text  ", step), "  text  ") << type;
    }
}

std::string Repeat(const std::string& piece, size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

ProcessingStep ReplaceAllStep(const std::string& search, const std::string& replacement) {
    ProcessingStep step;
    step.type = PST_REPLACE_ALL;
    step.args = {search, replacement};
    PrepareStep(step);
    return step;
}

// More distinct steps than one record keeps, met in turn and met again:
// every result stays the step's own.
TEST(StepResultsTest, ManyDistinctStepsKeepTheirOwnResults) {
    CCodeTemplate spec;
    StepResults record;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 200; ++i) {
            const std::string n = std::to_string(i % 2 == 0 ? i : 199 - i);
            EXPECT_EQ(record.Apply(spec, SharedText("axbx"), ReplaceAllStep("x", n)), "a" + n + "b" + n);
            std::string value = "axbx";
            record.ApplyInPlace(spec, value, ReplaceAllStep("x", n));
            EXPECT_EQ(value, "a" + n + "b" + n);
        }
    }
}

// Candidates are stretches of their parent's text: a one-byte swap of each
// must give its own bytes swapped, whichever source, stretch and swap come
// in turn, and however many sources a record has met.
TEST(StepResultsTest, SwapsOfStretchesGiveTheirOwnBytes) {
    const std::string parents[] = {
        "P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<",
        "P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<",  // the same bytes, another source
        std::string("a\0b<\0<", 6),
        std::string(5000, '<') + "X<",  // too long to swap whole for a short stretch
    };
    const ProcessingStep steps[] = {ReplaceAllStep("<", " "), ReplaceAllStep("<", "x"),
                                    ReplaceAllStep(std::string(1, '\0'), "<"), ReplaceAllStep("A", "<")};
    std::vector<std::shared_ptr<const std::string>> sources;
    for (int copy = 0; copy < 3; ++copy) {  // more sources than a record keeps
        for (const std::string& parent : parents) sources.push_back(std::make_shared<const std::string>(parent));
    }
    CCodeTemplate spec;
    StepResults record;
    for (int round = 0; round < 2; ++round) {
        for (const auto& source : sources) {
            for (const ProcessingStep& step : steps) {
                const size_t size = source->size();
                for (size_t from = 0; from < size; from += 1 + size / 40) {
                    for (size_t length = 1; from + length <= size; length += 1 + size / 30) {
                        const SharedText candidate(source, from, length);
                        const std::string expected = ApplyProcessingStep(spec, source->substr(from, length), step);
                        ASSERT_EQ(record.Apply(spec, candidate, step), expected)
                            << step.args[0] << " at " << from << "+" << length << " round " << round;
                    }
                }
            }
        }
    }
}

// A byte swap works on whole words of the text: every byte equal to the
// search byte changes wherever it stands, and no other byte does, however
// close in value (its top bit alone, or its lowest, differs) or placed
// right beside one that changes.
TEST(RewriteBytesTest, SwapsExactlyTheSearchBytesAtEveryPlace) {
    for (const char search : {'<', '\0', '\x80', '\xff', '\x01'}) {
        const char neighbours[] = {static_cast<char>(search ^ 0x80), static_cast<char>(search ^ 0x01),
                                   static_cast<char>(search + 1), static_cast<char>(search - 1), 'A'};
        ByteRewrite rewrite;
        rewrite.search = search;
        rewrite.replacement = search == '<' ? ' ' : '<';
        for (size_t size = 0; size <= 25; ++size) {
            for (size_t at = 0; at <= size; ++at) {
                for (const char other : neighbours) {
                    // A run of search bytes from at on, the rest other bytes.
                    std::string text(size, other);
                    for (size_t i = at; i < size && i < at + 3; ++i) text[i] = search;
                    std::string expected = text;
                    for (char& byte : expected) {
                        if (byte == search) byte = rewrite.replacement;
                    }
                    RewriteBytes(rewrite, text);
                    ASSERT_EQ(text, expected) << "search " << int(search) << " among " << int(other) << ", size "
                                              << size << " from " << at;
                }
            }
        }
    }
}

// Candidates cut from several sources come in turn, each source's swapped
// bytes kept for the next candidates cut from it: every candidate must get
// its own source's bytes, even when the sources hold the same bytes, more
// of them come than a record keeps, or one is too long to swap whole.
TEST(StepResultsTest, SwapsOfCandidatesFromSourcesInTurn) {
    std::vector<std::shared_ptr<const std::string>> sources;
    for (int i = 0; i < 12; ++i) {
        sources.push_back(std::make_shared<const std::string>(i % 3 == 0 ? "A<B<<C" : "x<" + std::to_string(i) + "<y"));
    }
    sources.push_back(std::make_shared<const std::string>(std::string(5000, 'z') + "<<"));
    // Source by source: runs of one source, a source met again after
    // others, and the long one between.
    const size_t order[] = {0, 0, 1, 0, 2, 2, 12, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 12, 12, 1};
    CCodeTemplate spec;
    StepResults record;
    for (const ProcessingStep& step : {ReplaceAllStep("<", "-"), ReplaceAllStep("<", "+")}) {
        OptionList options(2);
        std::vector<std::string> expected;
        for (size_t k = 0; k < sizeof(order) / sizeof(order[0]); ++k) {
            const auto& source = sources[order[k]];
            const size_t from = k % 2 == 0 ? 0 : 1;
            Candidate candidate("", "", 0, 0, 0, 0, 0);
            candidate.value = SharedText(source, from, source->size() - from);
            options[k % 2].candidates.push_back(candidate);
            expected.push_back(ApplyProcessingStep(spec, source->substr(from), step));
        }
        record.ApplyToCandidates(spec, options, step);
        for (size_t k = 0; k < expected.size(); ++k) {
            EXPECT_EQ(options[k % 2].candidates[k / 2].value, expected[k]) << step.args[1] << " candidate " << k;
        }
    }
}

// Every candidate of every option gets the step's own result for its text,
// whatever kind of step it is; a text the step leaves as it is keeps
// sharing its source, and an emptied one holds none.
TEST(StepResultsTest, CandidatesOfAllOptionsGetEachStepsResult) {
    const auto parent = std::make_shared<const std::string>("  <<AB<C  D<<  ");
    const std::vector<std::pair<size_t, size_t>> cuts = {{0, 2}, {0, 4}, {2, 5}, {4, 2}, {7, 4}, {0, 15}, {11, 4}};
    struct Case {
        const char* name;
        ProcessingStep step;
    };
    const Case cases[] = {
        {"trim", ReadStep(R"({"Trim": true})")},
        {"no trim", ReadStep(R"({"Trim": false})")},
        {"substring", ReadStep(R"({"Substring": [1, 2]})")},
        {"substring to the end", ReadStep(R"({"Substring": [3]})")},
        {"byte swap", ReplaceAllStep("<", "-")},
        {"byte for itself", ReplaceAllStep("<", "<")},
        {"byte dropped", ReplaceAllStep("<", "")},
        {"replacement", ReadStep(R"({"Replace": ["<", "xy"]})")},
        {"search", ReadStep(R"({"SearchRegEx": "[A-Z]+"})")},
    };
    CCodeTemplate spec;
    StepResults record;
    for (const Case& c : cases) {
        OptionList options(3);  // the middle one empty
        for (size_t k = 0; k < cuts.size(); ++k) {
            Candidate candidate("", "", 0, 0, 0, 0, 0);
            candidate.value = SharedText(parent, cuts[k].first, cuts[k].second);
            options[k % 2 == 0 ? 0 : 2].candidates.push_back(candidate);
        }
        record.ApplyToCandidates(spec, options, c.step);
        size_t k = 0;
        for (size_t i : {0, 2, 0, 2, 0, 2, 0}) {
            const Candidate& candidate = options[i].candidates[k / 2];
            const std::string text = parent->substr(cuts[k].first, cuts[k].second);
            const std::string expected = ApplyProcessingStep(spec, text, c.step);
            EXPECT_EQ(candidate.value, expected) << c.name << " on '" << text << "'";
            if (expected.empty()) {
                EXPECT_EQ(candidate.value.source(), nullptr) << c.name << " on '" << text << "'";
            } else if (expected == text) {
                EXPECT_EQ(candidate.value.source(), parent) << c.name << " on '" << text << "'";
            }
            ++k;
        }
        EXPECT_TRUE(options[1].candidates.empty()) << c.name;
    }
}

// Candidates cut from one start, each reaching further (a separator found
// along a filler run), and others between: a trim gives each the stretch it
// gives the text alone, whatever the candidate before it was.
TEST(StepResultsTest, TrimOfCandidatesInTurnIsEachTextsOwn) {
    const auto source = std::make_shared<const std::string>("  AB  C    D   ");
    const auto other = std::make_shared<const std::string>("ZZZZC   Q      ");
    struct Cut {
        const std::shared_ptr<const std::string>* source;
        size_t offset;
        size_t size;
        size_t option;
    };
    // From 0: blank, blank only, a byte after blanks, blanks after it, the
    // same text again, a blank run then more; shorter again; from 4; the
    // same stretches of another source; empty texts between.
    const Cut cuts[] = {{&source, 0, 1, 0},  {&source, 0, 2, 0},  {&source, 0, 3, 0},  {&source, 0, 4, 0},
                        {&source, 0, 6, 0},  {&source, 0, 6, 0},  {&source, 0, 7, 1},  {&source, 0, 11, 1},
                        {&source, 0, 12, 1}, {&source, 0, 15, 1}, {&source, 0, 3, 1},  {&source, 4, 2, 0},
                        {&source, 4, 0, 0},  {&source, 4, 3, 0},  {&other, 4, 8, 0},   {&other, 4, 11, 1},
                        {&source, 4, 11, 1}, {&source, 0, 2, 1},  {&source, 0, 12, 1}};
    CCodeTemplate spec;
    StepResults record;
    for (const ProcessingStep& step : {ReadStep(R"({"Trim": true})"), ReadStep(R"({"Trim": false})")}) {
        OptionList options(2);
        for (const Cut& cut : cuts) {
            Candidate candidate("", "", 0, 0, 0, 0, 0);
            candidate.value = SharedText(*cut.source, cut.offset, cut.size);
            options[cut.option].candidates.push_back(candidate);
        }
        record.ApplyToCandidates(spec, options, step);
        size_t taken[2] = {0, 0};
        for (const Cut& cut : cuts) {
            const std::string text = (*cut.source)->substr(cut.offset, cut.size);
            const SharedText& value = options[cut.option].candidates[taken[cut.option]++].value;
            EXPECT_EQ(value, ApplyProcessingStep(spec, text, step)) << step.args[0] << " on '" << text << "'";
            if (!value.empty()) {
                EXPECT_EQ(value.source(), *cut.source) << step.args[0] << " on '" << text << "'";
            }
        }
    }
}

// Each pass over a parent runs a field's steps again, mostly over the texts
// they met before: whatever a run kept, every pass must give the steps'
// own results for the texts and steps the field holds then.
TEST(RunPostProcessTest, EveryPassGivesTheResultsOfItsOwnTextsAndSteps) {
    const SharedList<ProcessingStep> fillerToBlank = {ReplaceAllStep("<", " "), ReadStep(R"({"Trim": true})")};
    const SharedList<ProcessingStep> fillerDropped = {ReplaceAllStep("<", "")};
    const SharedList<ProcessingStep> searched = {ReadStep(R"({"SearchRegEx": "[A-Z]+"})")};
    const SharedList<ProcessingStep> fillerKept = {ReplaceAllStep("<", "<"), ReplaceAllStep("A", "")};
    struct Pass {
        const char* name;
        const SharedList<ProcessingStep>* steps;
        const char* value;
        std::vector<std::vector<const char*>> options;
    };
    const Pass passes[] = {
        {"first", &fillerToBlank, "ANNA<MARIA<<", {{"<<ERIKSSON<<", "ERIKSSON<<ANNA"}, {"<<<"}}},
        {"same texts", &fillerToBlank, "ANNA<MARIA<<", {{"<<ERIKSSON<<", "ERIKSSON<<ANNA"}, {"<<<"}}},
        {"a candidate changed", &fillerToBlank, "ANNA<MARIA<<", {{"<<ERIKSSON<<", "ERIKSSON<ANNA"}, {"<<<"}}},
        {"a candidate fewer", &fillerToBlank, "ANNA<MARIA<<", {{"<<ERIKSSON<<"}, {"<<<"}}},
        {"candidates moved", &fillerToBlank, "ANNA<MARIA<<", {{}, {"<<ERIKSSON<<", "<<<"}}},
        {"the value changed", &fillerToBlank, "ANNA<<", {{}, {"<<ERIKSSON<<", "<<<"}}},
        {"other steps", &fillerDropped, "ANNA<<", {{}, {"<<ERIKSSON<<", "<<<"}}},
        {"steps of their own", &searched, "12AB3", {{"1CD2"}}},
        {"steps of their own again", &searched, "12AB3", {{"1CD2"}}},
        {"no candidates", &fillerToBlank, "A<B", {{}}},
        {"an empty value with candidates", &fillerToBlank, "", {{}, {"<<ERIKSSON<<"}}},
        {"a byte for itself", &fillerKept, "A<B", {{"<A<", "B"}, {"AA"}}},
    };
    CCodeTemplate spec;
    FieldNode field(nullptr);
    for (const Pass& pass : passes) {
        field.location.postProcess = *pass.steps;
        field.value = pass.value;
        field.location.options.assign(pass.options.size(), LocationOption());
        for (size_t i = 0; i < pass.options.size(); ++i) {
            for (const char* text : pass.options[i]) {
                field.location.options[i].candidates.emplace_back(text, text, 0, 0, 0, 0, 0);
            }
        }
        RunPostProcess(spec, field);
        auto processed = [&](std::string text) {
            for (const ProcessingStep& step : *pass.steps) text = ApplyProcessingStep(spec, text, step);
            return text;
        };
        EXPECT_EQ(field.value, processed(pass.value)) << pass.name;
        for (size_t i = 0; i < pass.options.size(); ++i) {
            const CandidateList& candidates = field.location.options[i].candidates;
            ASSERT_EQ(candidates.size(), pass.options[i].size()) << pass.name;
            for (size_t k = 0; k < candidates.size(); ++k) {
                EXPECT_EQ(candidates[k].value, processed(pass.options[i][k])) << pass.name << " option " << i;
                EXPECT_EQ(candidates[k].rawValue, pass.options[i][k]) << pass.name << " option " << i;
            }
        }
    }
}

// Candidates cut again from one kept parent text share its bytes: a pass
// must still tell them apart by where they lie and how long they are.
TEST(RunPostProcessTest, CandidatesCutFromOneTextFollowTheirPlaces) {
    const auto parent = std::make_shared<const std::string>("AB<<CD<<EF<");
    const std::vector<std::vector<std::pair<size_t, size_t>>> passes = {
        {{0, 4}, {4, 4}}, {{0, 4}, {4, 4}}, {{4, 4}, {0, 4}}, {{0, 3}, {4, 4}}, {{0, 3}, {5, 4}},
    };
    CCodeTemplate spec;
    FieldNode field(nullptr);
    field.location.postProcess = {ReplaceAllStep("<", "-")};
    for (size_t pass = 0; pass < passes.size(); ++pass) {
        field.value = "A<";
        field.location.options.assign(1, LocationOption());
        for (const auto& cut : passes[pass]) {
            Candidate candidate("", "", 0, 0, 0, 0, 0);
            candidate.value = SharedText(parent, cut.first, cut.second);
            field.location.options[0].candidates.push_back(candidate);
        }
        RunPostProcess(spec, field);
        const CandidateList& candidates = field.location.options[0].candidates;
        for (size_t k = 0; k < candidates.size(); ++k) {
            std::string expected = parent->substr(passes[pass][k].first, passes[pass][k].second);
            std::replace(expected.begin(), expected.end(), '<', '-');
            EXPECT_EQ(candidates[k].value, expected) << "pass " << pass << " candidate " << k;
        }
    }
}

// A field that located nothing holds an empty value alone: the cuts and
// replacements leave it as it is, but a conversion may make something of
// it and a search charges the pattern budget what running it costs.
TEST(RunPostProcessTest, AnEmptyValueAloneMeetsTheStepsThatCanTellItRan) {
    HeldLibrary library(kTestLibrary);
    ASSERT_TRUE(library.Loaded());
    const char* const lists[] = {
        R"([{"Trim": true}, {"ReplaceAll": ["<", " "]}, {"Replace": ["", "x"]}, {"Substring": [0, 2]}])",
        R"([{"Trim": true}, {"FunctionName": "SFTT_failWithText"}])",
        R"([{"ReplaceAll": ["<", ""]}, {"SearchRegEx": "a*"}])",
        R"([{"SearchAllWithRegExAndCombine": ["x?", "-"]}])",
    };
    CCodeTemplate spec;
    spec.dedicatedLibrary = kTestLibrary;
    for (const char* list : lists) {
        SharedList<ProcessingStep> steps;
        for (const Json::Value& object : ParseJson(list)) {
            ProcessingStep step;
            ParseProcessingSteps(step, object);
            steps.push_back(step);
        }
        std::string expected;
        long long expectedSpent = 0;
        {
            PatternWorkBudget budget;
            for (const ProcessingStep& step : steps) expected = ApplyProcessingStep(spec, expected, step);
            expectedSpent = budget.Spent();
        }
        FieldNode field(nullptr);
        field.location.postProcess = steps;
        field.location.options.assign(2, LocationOption());  // options without candidates
        PatternWorkBudget budget;
        RunPostProcess(spec, field);
        EXPECT_EQ(field.value, expected) << list;
        EXPECT_EQ(budget.Spent(), expectedSpent) << list;
    }
    EXPECT_EQ(LiveStrings(), 0);
}

// Rewrites that end, however many steps they take, give the whole result.
TEST(ReplaceAllTest, RewritesThatEndAreExact) {
    struct Case {
        const char* name;
        std::string text;
        const char* search;
        const char* replacement;
        std::string expected;
    };
    const Case cases[] = {
        {"each byte doubled", std::string(70000, 'a'), "a", "bb", std::string(140000, 'b')},
        {"line ends to markup", Repeat("line\n", 20000), "\n", "<br/>\t", Repeat("line<br/>\t", 20000)},
        {"one pair swapped per step", std::string(300, 'a') + std::string(300, 'b'), "ab", "ba",
         std::string(300, 'b') + std::string(300, 'a')},  // 90,000 steps
        {"runs collapsed", Repeat("x   ", 200000), "  ", " ", Repeat("x ", 200000)},
        {"all removed", Repeat("ab", 1000) + "c", "ab", "", "c"},
        {"removals that join", std::string(5000, 'a') + std::string(5000, 'b'), "ab", "", ""},
    };
    CCodeTemplate spec;
    for (const Case& c : cases) {
        EXPECT_EQ(ApplyProcessingStep(spec, c.text, ReplaceAllStep(c.search, c.replacement)), c.expected) << c.name;
    }
}

// A replacement that holds its search text recreates it on every step: the
// rewrite can never end, and the text stays as it was.
TEST(ReplaceAllTest, RewritesThatCannotEndLeaveTheText) {
    CCodeTemplate spec;
    EXPECT_EQ(ApplyProcessingStep(spec, "a\nb\n", ReplaceAllStep("\n", "\r\n")), "a\nb\n");
    EXPECT_EQ(ApplyProcessingStep(spec, std::string(1000, 'a'), ReplaceAllStep("a", "aa")), std::string(1000, 'a'));
}

// The step that would cross the budget is not taken.
TEST(ReplaceAllTest, RewritesBeyondTheBudgetStopBeforeTheCrossingStep) {
    CCodeTemplate spec;
    EXPECT_EQ(ReplaceAllBudget(4), 64u + (1u << 20));
    EXPECT_EQ(ReplaceAllBudget(SIZE_MAX / 8), SIZE_MAX);  // saturates rather than wrapping
    // Each step writes 300 KiB: the fourth would pass 1 MiB + 64 bytes.
    const std::string wide(300 * 1024, 'b');
    EXPECT_EQ(ApplyProcessingStep(spec, "aaaa", ReplaceAllStep("a", wide)), wide + wide + wide + "a");
    // Every "a" doubles the "b"s behind it: the text would reach 2^30 bytes.
    const std::string text = std::string(30, 'a') + "b";
    const std::string cut = ApplyProcessingStep(spec, text, ReplaceAllStep("ab", "bba"));
    EXPECT_LE(cut.size(), ReplaceAllBudget(text.size()));
    EXPECT_NE(cut.find("ab"), std::string::npos);
}

// The rewrite as written: find the first occurrence, replace it, start again,
// with the budget counted the same way.
std::string ReplaceAllByDefinition(std::string text, const std::string& search, const std::string& replacement,
                                   size_t budget) {
    if (replacement.find(search) != std::string::npos) return text;
    size_t written = 0;
    for (size_t at = text.find(search); at != std::string::npos; at = text.find(search)) {
        const size_t sizeAfter = text.size() - search.size() + replacement.size();
        if (sizeAfter > budget || written + replacement.size() > budget) break;
        written += replacement.size();
        text.replace(at, search.size(), replacement);
    }
    return text;
}

// Every text of up to 8 bytes over "ab", every search text of up to 3 and
// replacement of up to 4 bytes, with budgets that cut some rewrites.
TEST(ReplaceAllTest, MatchesTheDefinitionOnEverySmallCase) {
    std::vector<std::string> words = {""};
    for (size_t i = 0; i < words.size(); ++i) {
        if (words[i].size() == 8) continue;
        words.push_back(words[i] + "a");
        words.push_back(words[i] + "b");
    }
    for (const std::string& search : words) {
        if (search.empty() || search.size() > 3) continue;
        for (const std::string& replacement : words) {
            if (replacement.size() > 4) continue;
            for (const std::string& text : words) {
                for (size_t budget : {size_t{9}, size_t{40}}) {
                    ASSERT_EQ(ReplaceAllWithin(text, search, replacement, budget),
                              ReplaceAllByDefinition(text, search, replacement, budget))
                        << "'" << search << "' -> '" << replacement << "' on '" << text << "' within " << budget;
                }
            }
        }
    }
}

TEST(ApplyProcessingStepTest, FunctionStepCallsTheConversion) {
    HeldLibrary library(kTestLibrary);
    ASSERT_TRUE(library.Loaded());
    CCodeTemplate spec;
    spec.dedicatedLibrary = kTestLibrary;
    struct Case {
        const char* function;
        const char* expected;
    };
    const Case cases[] = {
        {"SFTT_toUpper", "ABC"},
        {"SFTT_emptyReply", "abc"},        // no output: unchanged
        {"SFTT_failWithText", "failed:abc"},  // the result is ignored, the output taken
        {"SFTT_missing", "abc"},
    };
    for (const Case& c : cases) {
        ProcessingStep step;
        step.type = PST_FUNCTION;
        step.functionName = c.function;
        EXPECT_EQ(ApplyProcessingStep(spec, "abc", step), c.expected) << c.function;
    }
    EXPECT_EQ(LiveStrings(), 0);
}

struct RunPreProcessTest : ::testing::Test {
    HeldLibrary library{kTestLibrary};
    CCodeTemplate spec;
    std::string input;
    std::string message = "untouched";

    int Run(const std::string& preProcessJson, const std::string& text) {
        input = text;
        spec.inputText = &input;
        spec.dedicatedLibrary = kTestLibrary;
        return RunPreProcess(spec, ParseJson(preProcessJson), message);
    }
};

TEST_F(RunPreProcessTest, ListsAndConversions) {
    ASSERT_TRUE(library.Loaded());
    struct Case {
        const char* preProcess;
        const char* input;
        int code;
        const char* root;  // or the message on failure
    };
    const Case cases[] = {
        {R"({})", " raw ", 0, " raw "},
        {R"({"PreProcess": [{"Trim": true}]})", "  ab  ", 0, "ab"},
        // A conversion reads the input as it came in, and its output goes on.
        {R"({"PreProcess": [{"Trim": true}, {"FunctionName": "SFTT_toUpper"}]})", " ab ", 0, " AB "},
        {R"({"PreProcess": [{"FunctionName": "SFTT_toUpper"}, {"Trim": true}]})", " ab ", 0, "AB"},
        {R"({"PreProcess": [{"Replace": ["a", "x"]}, {"FunctionName": "SFTT_toUpper"}, {"Substring": [1]}]})",
         "ab", 0, "B"},
        {R"({"PreProcess": [{"FunctionName": "SFTT_toUpper", "Parameters": ["p", 1]}]})", "x", 0, "X"},
        // An object's member values count in key order.
        {R"({"PreProcess": {"b": {"Substring": [1]}, "a": {"Replace": ["x", "yy"]}}})", "xz", 0, "yz"},
        {R"({"PreProcess": [{"FunctionName": "SFTT_failWithText"}]})", "ab", -90005, "Decrypt failed"},
        {R"({"PreProcess": [{"FunctionName": "SFTT_emptyReply"}]})", "ab", -90005, "fullCodeString is empty"},
        {R"({"PreProcess": [{"FunctionName": "SFTT_missing"}]})", "ab", -90005, "fullCodeString is empty"},
        {R"({"PreProcess": []})", "ab", -90005, "fullCodeString is empty"},
        {R"({"PreProcess": 5})", "ab", -90005, "fullCodeString is empty"},
        {R"({"PreProcess": [{"Trim": true}]})", "   ", -90005, "fullCodeString is empty"},
        {R"({})", "", -90005, "fullCodeString is empty"},
        {R"({"PreProcess": [7, {"Trim": true}]})", " ab", 0, "ab"},  // a non-object step changes nothing
    };
    for (const Case& c : cases) {
        spec.root->rawValue = spec.root->value = "before";
        message = "untouched";
        const int code = Run(c.preProcess, c.input);
        EXPECT_EQ(code, c.code) << c.preProcess;
        if (code == 0) {
            EXPECT_EQ(spec.root->rawValue, c.root) << c.preProcess;
            EXPECT_EQ(spec.root->value, c.root) << c.preProcess;
            EXPECT_EQ(message, "untouched");
        } else {
            EXPECT_EQ(message, c.root) << c.preProcess;
        }
    }
    EXPECT_EQ(LiveStrings(), 0);
}

// A search that an empty text reaches gives it back; whether or not it runs,
// the run charges the budget what running every step charges.
TEST_F(RunPreProcessTest, SearchesOverAnEmptyTextCostWhatRunningThemCosts) {
    // Patterns that cannot match an empty text, that can, and one that does
    // not compile.
    const char* const patterns[] = {"[A-Z0-9<]+", "P[A-Z]{3}\\s*", "^", "$", "a*", "x?", "(?:)", "\\b", "(?=a)?", "("};
    for (const char* pattern : patterns) {
        for (const char* kind : {"SearchRegEx", "SearchAllWithRegExAndCombine"}) {
            const bool combines = std::string(kind) != "SearchRegEx";
            const std::string patternJson = Json::valueToQuotedString(pattern);
            const std::string later = std::string(R"({")") + kind + R"(": )" +
                                      (combines ? "[" + patternJson + R"(, "-"])" : patternJson) + "}";
            // The first search finds nothing, so the later one reads an
            // empty text; with an empty input the first one does too.
            for (const char* text : {"abc", ""}) {
                const std::string steps = R"([{"SearchRegEx": "Z+"}, )" + later + "]";
                long long expected = 0;
                {
                    PatternWorkBudget budget;
                    std::string current = text;
                    for (const Json::Value& step : ParseJson(steps)) {
                        ProcessingStep read;
                        ParseProcessingSteps(read, step);
                        current = ApplyProcessingStep(spec, current, read);
                    }
                    EXPECT_EQ(current, "") << later;
                    expected = budget.Spent();
                }
                PatternWorkBudget budget;
                EXPECT_EQ(Run(R"({"PreProcess": )" + steps + "}", text), -90005) << later;
                EXPECT_EQ(message, "fullCodeString is empty");
                EXPECT_EQ(budget.Spent(), expected) << later << " on " << text;
            }
        }
    }
}

// A text shorter than every match of a search's pattern is not searched; one
// as long as the shortest match is. Either way the run ends as running its
// steps does, at the same cost.
TEST_F(RunPreProcessTest, SearchesOverShortTextsCostWhatRunningThemCosts) {
    const char* const patterns[] = {"P[A-Z]{3}\\s*", "(?:^|[^A-Z])P[A-Z]{3}(?![A-Z])", "[A-Z0-9<]{2,}", "x?", "("};
    const char* const texts[] = {"", "P", "PAB", "PABC", " PABC", "PABCD", "<<", "Q"};
    for (const char* pattern : patterns) {
        const std::string patternJson = Json::valueToQuotedString(pattern);
        for (const std::string& step :
             {R"({"SearchRegEx": )" + patternJson + "}", R"({"SearchAllWithRegExAndCombine": [)" + patternJson + R"(, "-"]})"}) {
            for (const char* text : texts) {
                std::string expected = text;
                long long expectedSpent = 0;
                {
                    PatternWorkBudget budget;
                    expected = ApplyProcessingStep(spec, expected, ReadStep(step));
                    expectedSpent = budget.Spent();
                }
                PatternWorkBudget budget;
                const int code = Run(R"({"PreProcess": [)" + step + "]}", text);
                EXPECT_EQ(code, expected.empty() ? -90005 : 0) << step << " on '" << text << "'";
                if (code == 0) {
                    EXPECT_EQ(spec.root->rawValue, expected) << step << " on '" << text << "'";
                }
                EXPECT_EQ(budget.Spent(), expectedSpent) << step << " on '" << text << "'";
            }
        }
    }
}

TEST(SearchCostsNothingBelowTest, OnEmptyTextOnlyForPatternsThatNeedABytePerMatch) {
    struct Case {
        const char* pattern;
        bool costsNothing;
    };
    const Case cases[] = {
        {"[A-Z0-9<]+", true}, {"(?:^|[^A-Z])P[A-Z]{3}(?![A-Z])", true}, {"(", true},
        {"^", false},         {"a*", false},                          {"x?", false},
        {"$", false},         {"\\b", false},                         {"(?:)", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SearchCostsNothingBelow(SearchPattern(c.pattern)) > 0, c.costsNothing) << c.pattern;
        PatternWorkBudget budget;
        EXPECT_EQ(RegexSearchFirst("", c.pattern), "") << c.pattern;
        if (c.costsNothing) {
            EXPECT_EQ(budget.Spent(), 0) << c.pattern;
        }
    }
}

// A run made over a text reads it in place and makes its root only when the
// pre-processing gives a code text; it ends as a run over the bytes does,
// and as the pre-processing without a run, through the loaded specification.
TEST_F(RunPreProcessTest, ARunOverATextEndsAsARunOverItsBytes) {
    ASSERT_TRUE(library.Loaded());
    struct Case {
        const char* preProcess;
        const char* input;
    };
    const Case cases[] = {
        {R"({})", " raw "},
        {R"({"PreProcess": [{"Trim": true}], "CodeFeaturePattern": "x"})", "  ab  "},
        {R"({"PreProcess": [{"Trim": true}], "CodeFeaturePattern": "x"})", "  a1  "},
        {R"({"PreProcess": [{"Trim": true}, {"FunctionName": "SFTT_toUpper"}]})", " ab "},
        {R"({"PreProcess": [{"SearchRegEx": "[a-z]+"}, {"Substring": [1]}]})", "12abc3"},
        {R"({"PreProcess": [{"SearchRegEx": "Z+"}, {"SearchRegEx": "[a-z]*"}]})", "abc"},
        {R"({"PreProcess": [{"FunctionName": "SFTT_failWithText"}]})", "ab"},
        {R"({})", ""},
    };
    spec.codeFeaturePattern = "[a-z]+";
    for (const Case& c : cases) {
        message = "untouched";
        spec.codeFeatureMatch = 0;
        const int code = Run(c.preProcess, c.input);
        const std::string text = c.input;
        CCodeTemplate run(spec, text);
        std::string runMessage = "untouched";
        EXPECT_EQ(RunPreProcess(run, ParseJson(c.preProcess), runMessage), code) << c.preProcess;
        EXPECT_EQ(runMessage, message) << c.preProcess;
        std::string alone;
        int aloneMatch = 0;
        std::string aloneMessage = "untouched";
        EXPECT_EQ(PreProcessCodeText(spec, PreProcessPlan(ParseJson(c.preProcess)), text, alone, aloneMatch,
                                     aloneMessage),
                  code)
            << c.preProcess;
        EXPECT_EQ(aloneMessage, message) << c.preProcess;
        if (code != 0) {
            EXPECT_FALSE(run.root) << c.preProcess;
            continue;
        }
        EXPECT_EQ(alone, spec.root->rawValue) << c.preProcess;
        EXPECT_EQ(aloneMatch, spec.codeFeatureMatch) << c.preProcess;
        ASSERT_TRUE(run.root) << c.preProcess;
        EXPECT_EQ(run.root->fieldName, kRootFieldName);
        EXPECT_EQ(run.root->rawValue, spec.root->rawValue) << c.preProcess;
        EXPECT_EQ(run.root->value, spec.root->value) << c.preProcess;
        EXPECT_EQ(run.codeFeatureMatch, spec.codeFeatureMatch) << c.preProcess;
    }
}

TEST_F(RunPreProcessTest, DecryptFailureLeavesTheRootAlone) {
    spec.root->rawValue = spec.root->value = "before";
    EXPECT_EQ(Run(R"({"PreProcess": [{"Trim": true}, {"FunctionName": "SFTT_failWithText"}]})", " ab"), -90005);
    EXPECT_EQ(spec.root->rawValue, "before");
}

TEST_F(RunPreProcessTest, CodeFeatureMatchStatus) {
    struct Case {
        const char* templatePattern;
        const char* preProcess;
        int start;
        int expected;
    };
    const Case cases[] = {
        {"", R"({"CodeFeaturePattern": ""})", 2, 0},
        {"[a-z]+", R"({"CodeFeaturePattern": "[a-z]+"})", 0, 1},
        {"[a-z]", R"({"CodeFeaturePattern": "[a-z]"})", 0, 2},  // must match the whole text
        {"[a-z]+", R"({})", 2, 2},                               // no member: kept
        {"[a-z]+", R"({"CodeFeaturePattern": 1})", 2, 2},
        {"[A-Z]+", R"({"PreProcess": [{"Trim": true}], "CodeFeaturePattern": "x"})", 0, 2},
    };
    for (const Case& c : cases) {
        spec.codeFeaturePattern = c.templatePattern;
        spec.codeFeatureMatch = c.start;
        ASSERT_EQ(Run(c.preProcess, "abc"), 0);
        EXPECT_EQ(spec.codeFeatureMatch, c.expected) << c.preProcess;
    }
}

}  // namespace
}  // namespace sft
}  // namespace korvanto
