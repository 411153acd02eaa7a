// Text transformations that code specifications describe as data: the steps
// of a field's "PostProcess" list, and the "PreProcess" list that turns the
// code bytes into the text the fields are located in.
#pragma once

#include "parser/engine/records.h"

#include <json/value.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korvanto {
namespace sft {

class DedicatedFunctions;

// A specification's pre-processing object (its "PreProcess" list and its
// "CodeFeaturePattern") read once, so that runs need not read the JSON again.
struct PreProcessPlan {
    // functions: what the loaded specification looked up, which must outlive
    // the plan; null: each run looks the conversions up by name.
    explicit PreProcessPlan(const Json::Value& preProcess, const DedicatedFunctions* functions = nullptr);

    struct Entry {
        // A string "FunctionName": a conversion of the code bytes by the
        // dedicated library; otherwise a step.
        bool isConversion = false;
        std::string functionName;
        const DedicatedFunction* function = nullptr;  // its entry in functions, when found
        ProcessingStep step;
        // A search finds nothing, at no cost, in a text shorter than this
        // (as a search without a pattern gives back an empty text): such a
        // text gives an empty one without running it.
        size_t runsFrom = 0;
    };
    // Without a "PreProcess" member the code bytes are the text.
    bool hasList = false;
    std::vector<Entry> entries;
    // A string "CodeFeaturePattern" asks for the code-feature match.
    bool checksFeaturePattern = false;
};

// Reads one step object into a step that the caller has reset; anything
// unrecognised leaves PST_NONE, a step that changes nothing.
void ParseProcessingSteps(ProcessingStep& step, const Json::Value& object);
// Reads what the step's arguments mean into its numbers (as the C library's
// atoi would) and its byte rewrite; ParseProcessingSteps does. A step whose
// arguments are set otherwise needs it before it runs.
void PrepareStep(ProcessingStep& step);
// The text after the step; the loaded specification names the dedicated
// library of PST_FUNCTION: a run's is its specification.
std::string ApplyProcessingStep(const CCodeTemplateBase& loaded, const std::string& text, const ProcessingStep& step);
inline std::string ApplyProcessingStep(const CCodeTemplate& spec, const std::string& text, const ProcessingStep& step) {
    return ApplyProcessingStep(spec.specification, text, step);
}
// True for a step that keeps a stretch of its text: a substring or a trim
// with its argument.
inline bool IsCut(const ProcessingStep& step) {
    return (step.type == PST_SUBSTRING || step.type == PST_TRIM) && !step.args.empty();
}
// True for a step that gives an empty text back empty, at no cost: the
// cuts and the replacements. A search may charge the pattern budget, and a
// conversion may make something of nothing.
inline bool KeepsEmptyTextEmpty(const ProcessingStep& step) {
    return step.type == PST_NONE || step.type == PST_SUBSTRING || step.type == PST_TRIM ||
           step.type == PST_REPLACE || step.type == PST_REPLACE_ALL;
}
// For such a step: the stretch [from, from + length), which lies inside the
// text. False for other steps.
bool CutOfStep(const ProcessingStep& step, std::string_view text, size_t& from, size_t& length);
// For a search for the first match of a pattern: the match, the stretch
// [from, from + length) of the text (empty when there is none), which the
// search charges to the pattern budget. False for other steps.
bool MatchOfStep(const ProcessingStep& step, std::string_view text, size_t& from, size_t& length);
// For a replacement whose search text is not in text (or is its own
// replacement): the step gives text back as it is. False for other steps.
bool LeavesTextAsIs(const ProcessingStep& step, std::string_view text);
// The result of a step that rewrites bytes one by one, made in place.
void RewriteBytes(const ByteRewrite& rewrite, std::string& text);
// Runs the "PreProcess" list over spec's input into the root's texts and sets
// the code-feature match status. 0, or -90005 with message "Decrypt failed"
// or "fullCodeString is empty".
int RunPreProcess(CCodeTemplate& spec, const Json::Value& preProcess, std::string& message);
int RunPreProcess(CCodeTemplate& spec, const PreProcessPlan& plan, std::string& message);
// The same over input without a run: text receives the code text, and
// codeFeatureMatch the match status when the plan asks for it (it is left as
// it was otherwise). The loaded specification names the dedicated library.
int PreProcessCodeText(const CCodeTemplateBase& loaded, const PreProcessPlan& plan, const std::string& input,
                       std::string& text, int& codeFeatureMatch, std::string& message);

}  // namespace sft
}  // namespace korvanto
