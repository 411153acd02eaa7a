// Text transformations that code specifications describe as data: the steps
// of a field's "PostProcess" list, and the "PreProcess" list that turns the
// code bytes into the text the fields are located in.
#pragma once

#include "parser/engine/records.h"

#include <json/value.h>

#include <string>

namespace korvanto {
namespace sft {

// Reads one step object into a step that the caller has reset; anything
// unrecognised leaves PST_NONE, a step that changes nothing.
void ParseProcessingSteps(ProcessingStep& step, const Json::Value& object);
// The text after the step; spec names the dedicated library of PST_FUNCTION.
std::string ApplyProcessingStep(const CCodeTemplate& spec, const std::string& text, const ProcessingStep& step);
// Runs the "PreProcess" list over spec's input into the root's texts and sets
// the code-feature match status. 0, or -90005 with message "Decrypt failed"
// or "fullCodeString is empty".
int RunPreProcess(CCodeTemplate& spec, const Json::Value& preProcess, std::string& message);

}  // namespace sft
}  // namespace korvanto
