// Premise conditions of fields, options and validation rules: "name=pattern"
// and "name!=pattern" terms joined by "&&" or by "||", evaluated against the
// field tree of one parse. Evaluation only reads the tree.
#pragma once

#include "parser/engine/records.h"

#include <string>
#include <string_view>
#include <vector>

namespace korvanto {
namespace sft {

// Whether the premise holds; callers skip empty premises.
bool EvaluatePremise(const std::string& premise, const FieldNode* root);
// Adds 1 to holdCount for every term that holds (each term is looked at);
// whether holdCount then equals the number of terms.
bool EvaluatePremiseTerm(const std::vector<std::string>& terms, int& holdCount, const FieldNode* root);
// The field names that an option refers to: its start and end reference
// fields, then the names in its premise's "&&" terms. Duplicates stay.
std::vector<std::string> SplitPremise(const LocationOption& option);
// The field name of one premise term: the text before the first "!=", else
// before the first "="; false when the term has neither.
bool PremiseTermName(std::string_view term, std::string& name);

}  // namespace sft
}  // namespace korvanto
