// Validation rules of a field ("Validation" entries): a regular expression,
// a length given by another field, or a check function of the dedicated
// library over the field and, for certificates, further fields.
#pragma once

#include "parser/engine/records.h"

#include <json/value.h>

#include <string_view>

namespace korvanto {
namespace sft {

// The text up to the rule's first "fieldsplit": the field that a "Checksum"
// or "Length" rule reads (empty when the rule reads no field).
std::string_view FirstRequiredName(const ValidationRule& rule);
// The pattern that a "RegEx" rule matches whole texts with (its text up to
// the first "fieldsplit"); empty for the other types.
std::string_view RegExPattern(const ValidationRule& rule);
// Fills a new rule from one "Validation" entry.
void ParseValidationRule(ValidationRule& rule, const Json::Value& entry);
// The rule's status for the candidate: 0 when its premise does not hold,
// 1 passed, 2 failed.
int RunValidationRule(const CCodeTemplate& spec, const Candidate& input, const ValidationRule& rule);
// Sets the status of each of the field's rules (unless the field located
// nothing). With candidates, also rates every candidate of every option and
// stays on this field; without, validates the whole subtree.
void ValidateField(const CCodeTemplate& spec, FieldNode& field, bool withCandidates);
// The field's current state as a candidate.
void CandidateFromField(Candidate& out, const FieldNode& field);
// 2 when a rule failed, else 1 when one passed, else 0.
int FieldValidationSummary(const FieldNode& field);

}  // namespace sft
}  // namespace korvanto
