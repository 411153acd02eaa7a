// Sibling conflicts: after a run has located and validated every field,
// siblings that claim the same bytes of their parent are settled.
#pragma once

#include "parser/engine/records.h"

namespace korvanto {
namespace sft {

// Settles the overlaps among node's children, then below each child; a loser
// takes its next candidate or is cleared with its subtree. Always 0.
int ResolveConflicts(CCodeTemplate& spec, FieldNode& node);

}  // namespace sft
}  // namespace korvanto
