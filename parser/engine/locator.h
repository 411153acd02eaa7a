// The field locator: where one field can be found in a text by one of its
// location options.
#pragma once

#include "parser/engine/records.h"
#include "parser/engine/separators.h"

#include <memory>
#include <string>

namespace korvanto {
namespace sft {

// Appends the places that option index of node finds in text to the option's
// candidates and lowers its score for every doubt met; returns the raw text
// of the option's best candidate (see the path notes in the source). text may
// be replaced by the root's raw text when a reference counts from the whole
// code. Never reports an error.
std::string LocateOption(CCodeTemplate& spec, FieldNode& node, int index, std::string& text);
// The same for a caller that does not take the text back: text is only
// read, and may be the parent's own.
std::string LocateOptionIn(CCodeTemplate& spec, FieldNode& node, int index, const std::string& text);
// The same for a caller that reads only the option's candidates and score.
void PlaceOptionIn(CCodeTemplate& spec, FieldNode& node, int index, const std::string& text);

// The pairing mode that node's parent imposes on node's separators.
PairingMode PairingModeOf(const FieldNode& node);

// Numbers the texts of every separator declared below root (keeping the
// numbers in the options), for the runs that copy those options: they then
// start from these numbers (SeparatorIndex::NumberAfter).
std::shared_ptr<const SeparatorNumbers> NumberDeclaredSeparators(FieldNode& root);

}  // namespace sft
}  // namespace korvanto
