// One parse: choose the task setting, run its code specifications over the
// bytes and hand out the best result.
#pragma once

#include "parser/api/sifteron_imp.h"

namespace korvanto {
namespace sft {

class CParsedResultInner;

// *out receives the chosen result or null. With inner clear, one reference
// is taken on the result for the caller.
int RunParse(CSifteronImp& state, const unsigned char* bytes, int length, CParsedResultInner** out,
             const char* taskName, bool inner);

}  // namespace sft
}  // namespace korvanto
