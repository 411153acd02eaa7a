// What a field becomes once each of its options has been located: the
// combination of the options' candidates ("PriorityOrder",
// "MutualVerification", "Voting"), the field's "PostProcess" steps, and the
// vote changes that say how convincing the result was. Also the two entry
// points through which the child pass locates one field.
#pragma once

#include "parser/engine/records.h"

#include <vector>

namespace korvanto {
namespace sft {

// Locates every option of the field, applies the combined candidate and runs
// the field's PostProcess steps on its value and its remaining candidates.
void LocateField(CCodeTemplate& spec, FieldNode& field);
// The premise test, LocateField, validation of the field and its candidates,
// and a switch to a candidate that passes more rules. Always 0.
int LocateAndValidateField(CCodeTemplate& spec, FieldNode& field);
// Locates the field's parent and the fields its premise names first (each at
// most once along one chain, so premises that name each other end), then the
// field, then passes 10 votes along its premise references. Always 0.
int LocateWithReferences(CCodeTemplate& spec, FieldNode& field);
// Adds amount to the field and half of it, recursively, to the fields its
// premise names, until half of it is 0; a field in visited is passed over.
// Always 0.
int PropagateVotes(CCodeTemplate& spec, FieldNode& field, int amount, std::vector<FieldNode*>& visited);
// Runs the field's PostProcess steps, each on the value and then on every
// candidate of every option before the next step. Raw texts stay.
void RunPostProcess(CCodeTemplate& spec, FieldNode& field);

// Shared with the child pass.
// How many of the field's rules passed in their last evaluation.
int CountPassedRules(const FieldNode& field);
// The first candidate that passed the most rules; null for an empty list.
const Candidate* MostRulesPassed(const CandidateList& candidates);
// The template's root, or the top of the field's parent chain without one.
FieldNode* TreeRoot(CCodeTemplate& spec, FieldNode& field);

}  // namespace sft
}  // namespace korvanto
