// One parse: choose the task setting, run its code specifications over the
// bytes, score the successful runs and hand out the best result.
#pragma once

#include "parser/api/sifteron_imp.h"
#include "parser/engine/records.h"

#include <vector>

namespace korvanto {
namespace sft {

class CParsedResultInner;

// *out receives the chosen result or null. With inner clear, one reference
// is taken on the result for the caller. Returns 0 with a result, else the
// code that explains why there is none (0 when no run failed).
int RunParse(CSifteronImp& state, const unsigned char* bytes, int length, CParsedResultInner** out,
             const char* taskName, bool inner);

// The winner among candidates (those that matched their code-feature pattern
// compete when there are any), or null when none scores 50. Every other
// candidate is deleted and its place set to null.
CParsedResultInner* SelectBestResult(std::vector<CParsedResultInner*>& candidates);

// Score of a field tree from 0 up; weightShift (0 to 30) moves weight from
// the children's mean score to the coverage of the node's value.
int ScoreFieldTree(const FieldNode& node, int weightShift);

}  // namespace sft
}  // namespace korvanto
