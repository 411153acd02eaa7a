// Translation of field values through the specification's map tables.
#pragma once

#include "parser/engine/records.h"

namespace korvanto {
namespace sft {

// Replaces the node's value by the text of the first entry whose keys match
// it; 0 mapped, -1 when no table or no entry matches.
int ApplyMapTable(const CCodeTemplate& spec, FieldNode& node);
// Settles the mapping status of every field of the subtree that names a map
// table: 1 mapped, 2 not.
void MapFieldTree(const CCodeTemplate& spec, FieldNode& node);

}  // namespace sft
}  // namespace korvanto
