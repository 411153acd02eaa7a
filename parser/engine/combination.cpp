#include "parser/engine/combination.h"

#include "parser/engine/field_tree.h"
#include "parser/engine/locator.h"
#include "parser/engine/premise.h"
#include "parser/engine/processing_steps.h"
#include "parser/engine/validation.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>

namespace korvanto {
namespace sft {

namespace {

// Vote changes of a combination result.
constexpr int kAgreementVotes = 20;
constexpr int kBadWinnerPenalty = 25;
constexpr int kGoodWinnerParentVotes = 5;
constexpr int kFalsePremisePenalty = 30;
constexpr int kReferenceVotes = 10;

bool Contains(const std::vector<FieldNode*>& list, const FieldNode* node) {
    return std::find(list.begin(), list.end(), node) != list.end();
}

// The text of a field without a parent; namespace scope keeps ParentText
// small enough to inline (a function-local static would need its guard).
const std::string kNoParentText;

const std::string& ParentText(const FieldNode& field) {
    return field.parent != nullptr ? field.parent->rawValue : kNoParentText;
}

// Locates every option the same way and counts the texts they return.
std::map<std::string, int> LocateAndCount(CCodeTemplate& spec, FieldNode& field) {
    std::map<std::string, int> counts;
    const bool searchesOwnText = field.fieldName == kRootFieldName;
    const std::string& text = searchesOwnText ? field.rawValue : ParentText(field);
    for (size_t i = 0; i < field.location.options.size(); ++i) {
        ++counts[LocateOptionIn(spec, field, static_cast<int>(i), text)];
    }
    return counts;
}

// The single text with the highest count; false on a tie at the top or when
// there is no text at all.
bool SingleLeader(const std::map<std::string, int>& counts, std::string& leader) {
    int leaderCount = 0;
    int leaders = 0;
    for (const auto& entry : counts) {
        if (leaders == 0 || entry.second > leaderCount) {
            leader = entry.first;
            leaderCount = entry.second;
            leaders = 1;
        } else if (leaders == 1 && entry.second == leaderCount) {
            leaders = 2;
        }
    }
    return leaders == 1;
}

// Applies the first candidate of the first option whose first candidate has
// the given raw text; false when no option has one.
bool ApplyFirstWithText(FieldNode& field, const std::string& text) {
    for (const LocationOption& option : field.location.options) {
        if (!option.candidates.empty() && option.candidates.front().rawValue == text) {
            ApplyCandidate(field, option.candidates.front());
            return true;
        }
    }
    return false;
}

void EmptyCandidateLists(FieldNode& field) {
    for (LocationOption& option : field.location.options) option.candidates.clear();
}

void CombineByVoting(CCodeTemplate& spec, FieldNode& field) {
    const std::map<std::string, int> counts = LocateAndCount(spec, field);
    std::string leader;
    if (SingleLeader(counts, leader)) {
        ApplyFirstWithText(field, leader);
        spec.votes.Add(&field, kAgreementVotes);
    } else {
        ClearField(field);
        spec.votes.Subtract(&field, kAgreementVotes);
    }
    EmptyCandidateLists(field);
}

void CombineByMutualVerification(CCodeTemplate& spec, FieldNode& field) {
    const std::map<std::string, int> counts = LocateAndCount(spec, field);
    // One text means at least one option, and all of them agree.
    if (counts.size() == 1) {
        OptionList& options = field.location.options;
        // Option 0 may have found nothing to cut (a position option without
        // references or separators); then an option that holds the agreed
        // text stands in for it.
        if (!options.front().candidates.empty()) {
            ApplyCandidate(field, options.front().candidates.front());
        } else {
            ApplyFirstWithText(field, counts.begin()->first);
        }
        spec.votes.Add(&field, kAgreementVotes);
    } else {
        ClearField(field);
        spec.votes.Subtract(&field, kAgreementVotes);
    }
    EmptyCandidateLists(field);
}

// False when the field was cleared for want of a parent text; then nothing
// after the location may run.
bool CombineByPriority(CCodeTemplate& spec, FieldNode& field) {
    OptionList& options = field.location.options;
    for (size_t i = 0; i < options.size(); ++i) {
        const bool jsonKey = options[i].kind == OPT_JSON_KEY;
        if (!jsonKey && ParentText(field).empty()) {
            ClearField(field);
            return false;
        }
        PlaceOptionIn(spec, field, static_cast<int>(i), jsonKey ? field.rawValue : ParentText(field));
    }
    // Without options there is no winner: nothing is applied and no votes move.
    if (options.empty()) return true;

    size_t winner = 0;
    for (size_t i = 1; i < options.size(); ++i) {
        if (options[i].score > options[winner].score) winner = i;
    }
    field.location.selectedOption = static_cast<int>(winner);
    CandidateList& candidates = options[winner].candidates;
    if (!candidates.empty()) {
        // Applying reads the candidate only: it can leave the list after.
        ApplyCandidate(field, candidates.front());
        candidates.TakeFront();
    }
    if (options[winner].score < 0) {
        spec.votes.Subtract(&field, kBadWinnerPenalty);
    } else if (field.parent != nullptr) {
        spec.votes.Add(field.parent, kGoodWinnerParentVotes);
    }
    return true;
}

// Applies a reliable candidate that passes more rules than the field's
// current state did. Options worth a second look: those scored 0 or above,
// else the selected one.
void SwitchToBetterValidated(FieldNode& field, int passed) {
    const OptionList& options = field.location.options;
    const auto revisit = [&](size_t index) {
        const Candidate* best = MostRulesPassed(options[index].candidates);
        if (best != nullptr && best->passedRules > passed && best->isReliable) ApplyCandidate(field, *best);
    };
    bool anyScored = false;
    for (size_t i = 0; i < options.size(); ++i) {
        if (options[i].score < 0) continue;
        anyScored = true;
        revisit(i);
    }
    const int selected = field.location.selectedOption;
    if (!anyScored && selected >= 0 && static_cast<size_t>(selected) < options.size()) {
        revisit(static_cast<size_t>(selected));
    }
}

// A plain loop: the unrolled search costs more than the one or two options
// that most fields have.
bool HasCandidates(const FieldNode& field) {
    for (const LocationOption& option : field.location.options) {
        if (!option.candidates.empty()) return true;
    }
    return false;
}

// Whether all the steps give an empty text back empty; a plain loop too,
// over the one or two steps that most lists have.
bool KeepEmptyTextEmpty(const SharedList<ProcessingStep>& steps) {
    for (const ProcessingStep& step : steps) {
        if (!KeepsEmptyTextEmpty(step)) return false;
    }
    return true;
}

// Each step on the value and then on every candidate, before the next step.
void RunSteps(CCodeTemplate& spec, FieldNode& field) {
    for (const ProcessingStep& step : field.location.postProcess) {
        spec.stepResults.ApplyInPlace(spec, field.value, step);
        spec.stepResults.ApplyToCandidates(spec, field.location.options, step);
    }
}

// Locates the field after the fields it depends on; inProgress holds the
// fields whose location is waiting further up, so a premise cycle ends at
// the field that started it.
int LocateWithReferencesGuarded(CCodeTemplate& spec, FieldNode& field, std::vector<FieldNode*>& inProgress) {
    inProgress.push_back(&field);
    FieldNode* parent = field.parent;
    if (parent != nullptr && !parent->isLocated && !Contains(inProgress, parent)) {
        LocateWithReferencesGuarded(spec, *parent, inProgress);
    }
    // Locating changes no premise reference: the map can be walked as is.
    for (const auto& ref : field.premiseRefs) {
        if (!ref.first->isLocated && !Contains(inProgress, ref.first)) {
            LocateWithReferencesGuarded(spec, *ref.first, inProgress);
        }
    }
    const int result = LocateAndValidateField(spec, field);
    if (result == 0) {
        std::vector<FieldNode*> visited;
        for (const auto& ref : field.premiseRefs) {
            visited.clear();
            PropagateVotes(spec, *ref.first, kReferenceVotes, visited);
        }
    }
    inProgress.pop_back();
    return result;
}

}  // namespace

int CountPassedRules(const FieldNode& field) {
    int passed = 0;
    for (const ValidationRule& rule : field.validationRules) {
        if (rule.status == kStatusSucceeded) ++passed;
    }
    return passed;
}

const Candidate* MostRulesPassed(const CandidateList& candidates) {
    const Candidate* best = nullptr;
    for (const Candidate& candidate : candidates) {
        if (best == nullptr || candidate.passedRules > best->passedRules) best = &candidate;
    }
    return best;
}

FieldNode* TreeRoot(CCodeTemplate& spec, FieldNode& field) {
    if (spec.root) return spec.root.get();
    FieldNode* top = &field;
    while (top->parent != nullptr) top = top->parent;
    return top;
}

namespace {

// RunPostProcess past its early returns: kept out of line, so that the
// fields it leaves as they are (most, in a long declaration) cost no more
// than those checks.
__attribute__((noinline)) void ProcessTexts(CCodeTemplate& spec, FieldNode& field, bool hasCandidates) {
    const SharedList<ProcessingStep>& steps = field.location.postProcess;
    StepResults& results = spec.stepResults;
    // A value alone costs less to process than to look up.
    if (!hasCandidates) {
        for (const ProcessingStep& step : steps) results.ApplyInPlace(spec, field.value, step);
        return;
    }
    if (!StepResults::Keeps(field)) {
        RunSteps(spec, field);
        return;
    }
    if (results.Replay(field)) return;
    StepResults::FieldTexts before = StepResults::Capture(field);
    RunSteps(spec, field);
    results.Record(field, std::move(before));
}

}  // namespace

void RunPostProcess(CCodeTemplate& spec, FieldNode& field) {
    const SharedList<ProcessingStep>& steps = field.location.postProcess;
    if (steps.empty()) return;
    const bool hasCandidates = HasCandidates(field);
    // Most fields of a long declaration locate nothing in a given code: an
    // empty value stays empty.
    if (!hasCandidates && field.value.empty() && KeepEmptyTextEmpty(steps)) return;
    ProcessTexts(spec, field, hasCandidates);
}

void LocateField(CCodeTemplate& spec, FieldNode& field) {
    switch (field.location.combinationType) {
    case kCombineVoting:
        CombineByVoting(spec, field);
        break;
    case kCombineMutualVerification:
        CombineByMutualVerification(spec, field);
        break;
    default:
        if (!CombineByPriority(spec, field)) return;
        break;
    }
    RunPostProcess(spec, field);
}

int LocateAndValidateField(CCodeTemplate& spec, FieldNode& field) {
    if (field.parent == nullptr || !field.isDeclared) return 0;
    FieldNode* root = TreeRoot(spec, field);
    if (!field.premise.empty() && !EvaluatePremise(spec, field.premise, field.premiseIndex, root)) {
        spec.votes.Subtract(&field, kFalsePremisePenalty);
        field.isExpected = false;
    }
    if (field.isGrouping) {
        field.rawValue = field.parent->value;
        field.value = field.rawValue;
        field.isLocated = true;
        return 0;
    }
    LocateField(spec, field);
    if (field.validationRules.empty() || field.noValue) {
        field.isLocated = true;
        return 0;
    }
    ValidateField(spec, field, true);
    const int passed = CountPassedRules(field);
    if (field.children.empty() || field.fitsPatternUnit) SwitchToBetterValidated(field, passed);
    field.isLocated = true;
    return 0;
}

int LocateWithReferences(CCodeTemplate& spec, FieldNode& field) {
    std::vector<FieldNode*> inProgress;
    return LocateWithReferencesGuarded(spec, field, inProgress);
}

int PropagateVotes(CCodeTemplate& spec, FieldNode& field, int amount, std::vector<FieldNode*>& visited) {
    if (Contains(visited, &field)) return 0;
    spec.votes.Add(&field, amount);
    visited.push_back(&field);
    const int half = amount / 2;  // truncated toward zero
    // Adding nothing to a field that has its entry changes nothing.
    if (half == 0) return 0;
    for (const auto& ref : field.premiseRefs) PropagateVotes(spec, *ref.first, half, visited);
    return 0;
}

}  // namespace sft
}  // namespace korvanto
