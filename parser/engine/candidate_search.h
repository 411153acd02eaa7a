// The candidate search and the child pass. A field with children is judged
// by the structure each of its candidates supports: the candidate is applied,
// the children are located inside it, and the field's vote total decides.
// The two operations recurse into each other down the whole tree.
#pragma once

#include "parser/engine/records.h"

#include <vector>

namespace korvanto {
namespace sft {

// Tries every candidate of the field's options under a snapshot of the vote
// totals and applies the one whose children vote best. Always 0.
int SearchCandidates(CCodeTemplate& spec, FieldNode& field);
// Locates the field's children in its text, passes votes between them and to
// the field, and searches each child's own candidates. Always 0.
int RunChildPass(CCodeTemplate& spec, FieldNode& field);
// Adds w + 1 to the field's weight and w + 2 onwards to the fields its premise
// names; a field in visited is passed over. Always 0.
int PropagateWeight(CCodeTemplate& spec, FieldNode& field, int w, std::vector<FieldNode*>& visited);
// Clears the field when its total is below 40 (never a field without a
// parent), then tests its children the same way. Always 0.
int ClearWeakFields(CCodeTemplate& spec, FieldNode& field);
// Whether [start, end) lies inside one of the field's uncovered stretches.
bool LiesInGap(const FieldNode& field, int start, int end);
// Share of the raw text's length, in whole percent, that the uncovered
// stretches make up; 0 for an empty raw text.
int UncoveredPercent(const FieldNode& field);

}  // namespace sft
}  // namespace korvanto
