#include "parser/engine/parse_road.h"

#include "parser/api/process_state.h"
#include "parser/engine/field_tree.h"
#include "parser/engine/template_run.h"
#include "parser/engine/text_utils.h"
#include "parser/engine/validation.h"
#include "parser/result/parsed_result_inner.h"
#include "parser/spec/code_template_base.h"

#include <algorithm>
#include <memory>
#include <string>

namespace korvanto {
namespace sft {

namespace {

constexpr int kTaskSettingNotFound = -10036;
constexpr int kAcceptedScore = 50;
constexpr int kLeafScore = 100;
constexpr int kFailedLeafScore = 50;
constexpr int kChildrenWeight = 70;
constexpr int kCoverageWeight = 30;
constexpr int kFeaturePatternMatched = 1;

// The setting a parse uses, or null with the code that says why.
CSetting* ChooseTaskSetting(CSifteronImp& state, const char* taskName, int& code) {
    const bool named = taskName && *taskName;
    if (state.taskSettings.empty()) {
        if (named) {
            code = kTaskSettingNotFound;
            return nullptr;
        }
        const int status = defaultLoadStatus;
        if (status != 0) {
            code = status;
            return nullptr;
        }
        return defaultSetting.get();
    }
    if (!named) return state.taskSettings.front();
    CSetting* chosen = nullptr;
    for (CSetting* setting : state.taskSettings)
        if (setting->name == taskName) chosen = setting;  // the last of that name wins
    if (!chosen) code = kTaskSettingNotFound;
    return chosen;
}

// Gives a run the memo room an instance kept, and takes it back emptied.
// Making and freeing the memo's lists in every run would cost their
// allocations, and freeing lists of 64 KiB and more makes the allocator give
// memory back to the system after every parse and map it again in the next,
// which stalls the other threads of the process.
class LocationRoomLoan {
public:
    LocationRoomLoan(CCodeTemplate& spec, std::unique_ptr<LocationMemo>& room) : spec_(spec), room_(room) {
        spec_.locations = std::move(room_);
    }
    ~LocationRoomLoan() {
        if (spec_.locations && spec_.locations->EmptyForReuse()) room_ = std::move(spec_.locations);
    }
    LocationRoomLoan(const LocationRoomLoan&) = delete;
    LocationRoomLoan& operator=(const LocationRoomLoan&) = delete;

private:
    CCodeTemplate& spec_;
    std::unique_ptr<LocationMemo>& room_;
};

// One run of a specification over the bytes. Only a successful run makes a
// result; a failed run's tree dies with its template, whose vote table the
// unfinished tree still uses. The run's message is not reported: message is
// only room that the runs of a parse share, so that each failing run does
// not allocate its own.
std::unique_ptr<CParsedResultInner> RunTemplate(const CCodeTemplateBase& base, const std::string& text,
                                                std::unique_ptr<LocationMemo>& locationRoom, std::string& message,
                                                int& code) {
    // Most specifications of a setting fail in their pre-processing on a
    // given text: such a run makes no template, and borrows no memo room.
    PreProcessedText preProcessed;
    code = PreProcessForRun(base, text, preProcessed, message);
    if (code != 0) return nullptr;
    CCodeTemplate spec(base, text);
    const LocationRoomLoan loan(spec, locationRoom);
    code = ExtractPreProcessed(spec, std::move(preProcessed), message);
    if (code != 0) return nullptr;
    return std::make_unique<CParsedResultInner>(spec);
}

bool HasFailedRule(const FieldNode& node) { return FieldValidationSummary(node) == kStatusFailed; }

// Children that count in the mean: expected ones, unless they are optional
// and came out empty.
int CountExpectedChildren(const FieldNode& node) {
    return static_cast<int>(std::count_if(node.children.begin(), node.children.end(), [](const auto& child) {
        return child->isExpected && !(child->noValue && child->isOptional);
    }));
}

long long UncoveredLength(const FieldNode& node) {
    long long total = 0;
    for (const auto& entry : node.extraInfo) total += static_cast<long long>(entry.second.size());
    return total;
}

// The more of the tree's valued fields carry a validation outcome, the more
// of the root's weight moves from its children to its coverage.
int RootWeightShift(const FieldNode& root) {
    const int rated = CountRuleResults(root).second;
    const int expected = CountExpectedDescendants(root);
    const int ratedPercent = expected > 0 ? std::clamp(rated, 0, expected) * 100 / expected : 0;
    return ratedPercent * kCoverageWeight / 100;
}

int ScoreResult(const CParsedResultInner& result) {
    const FieldNode* root = result.Root();
    return root ? ScoreFieldTree(*root, RootWeightShift(*root)) : 0;
}

// Percentage of the root's direct children that have a value; a root without
// children (which scores 0) counts as 0.
int ValuedChildShare(const CParsedResultInner& result) {
    const FieldNode* root = result.Root();
    if (!root || root->children.empty()) return 0;
    const auto valued = std::count_if(root->children.begin(), root->children.end(),
                                      [](const auto& child) { return !child->noValue; });
    return static_cast<int>(valued * 100 / static_cast<long long>(root->children.size()));
}

int ValuedLeaves(const CParsedResultInner& result) {
    const FieldNode* root = result.Root();
    return root ? CountValuedLeaves(*root) : 0;
}

// Between equal scores the lower share of valued direct children wins; with
// equal shares the newcomer needs strictly more valued leaves.
bool NewcomerWinsTie(const CParsedResultInner& best, const CParsedResultInner& newcomer) {
    const int bestShare = ValuedChildShare(best);
    const int newShare = ValuedChildShare(newcomer);
    if (newShare != bestShare) return newShare < bestShare;
    return ValuedLeaves(newcomer) > ValuedLeaves(best);
}

bool MatchedFeaturePattern(const CParsedResultInner* candidate) {
    return candidate && candidate->CodeFeatureMatch() == kFeaturePatternMatched;
}

// Whether a candidate competes: results whose code-feature pattern matched,
// or every result when none did.
bool Competes(const CParsedResultInner* candidate, bool anyMatched) {
    return candidate && (!anyMatched || MatchedFeaturePattern(candidate));
}

}  // namespace

int ScoreFieldTree(const FieldNode& node, int weightShift) {
    if (node.noValue) return 0;
    if (node.children.empty()) {
        if (!node.parent) return 0;
        return HasFailedRule(node) ? kFailedLeafScore : kLeafScore;
    }
    // Wide arithmetic: a long code text times 100 must not overflow.
    const long long length = static_cast<long long>(node.value.size());
    if (length == 0) return 0;
    long long childSum = 0;
    for (const auto& child : node.children) childSum += ScoreFieldTree(*child, 0);
    const long long coverage = (length - UncoveredLength(node)) * 100 / length;
    const int expected = CountExpectedChildren(node);
    long long mean = childSum == 0 ? 0 : expected == 0 ? 100 : childSum / expected;
    if (HasFailedRule(node)) mean = static_cast<long long>(static_cast<double>(mean) * 0.5);
    return static_cast<int>((kChildrenWeight - weightShift) * mean / 100 +
                            (weightShift + kCoverageWeight) * coverage / 100);
}

CParsedResultInner* SelectBestResult(std::vector<CParsedResultInner*>& candidates) {
    CParsedResultInner* best = nullptr;
    int bestScore = -1;
    const bool anyMatched = std::any_of(candidates.begin(), candidates.end(), MatchedFeaturePattern);
    for (CParsedResultInner* competitor : candidates) {
        if (!Competes(competitor, anyMatched)) continue;
        const int score = ScoreResult(*competitor);
        if (score > bestScore || (best && score == bestScore && NewcomerWinsTie(*best, *competitor))) {
            best = competitor;
            bestScore = score;
        }
    }
    CParsedResultInner* choice = bestScore >= kAcceptedScore ? best : nullptr;
    for (CParsedResultInner*& candidate : candidates) {
        if (candidate == choice) continue;
        delete candidate;
        candidate = nullptr;
    }
    return choice;
}

int RunParse(CSifteronImp& state, const unsigned char* bytes, int length, CParsedResultInner** out,
             const char* taskName, bool inner) {
    *out = nullptr;
    // One budget for every template of the parse.
    PatternWorkBudget patternWork(kPatternStepsPerParse, &state.patternReuse);
    int code = 0;
    CSetting* setting = ChooseTaskSetting(state, taskName, code);
    if (!setting) return code;
    // The code bytes as one text that every run reads.
    const std::string text = bytes != nullptr && length > 0
                                 ? std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length))
                                 : std::string();
    std::vector<CParsedResultInner*> candidates;
    int firstFailure = 0;
    std::string message;
    for (const CCodeTemplateBase* base : setting->templates) {
        if (!base) continue;
        int templateCode = 0;
        std::unique_ptr<CParsedResultInner> result =
            RunTemplate(*base, text, state.locationRoom, message, templateCode);
        if (result) candidates.push_back(result.release());
        if (firstFailure == 0) firstFailure = templateCode;
    }
    CParsedResultInner* choice = SelectBestResult(candidates);
    if (!choice) return firstFailure;
    if (!inner) choice->Retain();
    *out = choice;
    return 0;
}

}  // namespace sft
}  // namespace korvanto
