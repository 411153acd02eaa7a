#include "parser/engine/conflicts.h"

#include "parser/engine/candidate_search.h"
#include "parser/engine/field_tree.h"
#include "parser/engine/processing_steps.h"
#include "parser/engine/room_in_place.h"
#include "parser/engine/validation.h"

#include <algorithm>

namespace korvanto {
namespace sft {

namespace {

// Pass ratio of a field whose descendants carry no rule result.
constexpr int kUnratedPassRatio = 50;
// Claiming children kept in place; more take the heap.
constexpr size_t kClaimingInPlace = 16;

enum class Verdict { kNoConflict, kALoses, kBLoses, kTrimA, kRestart };

const LocationOption* SelectedOption(const FieldNode& field) {
    const OptionList& options = field.location.options;
    const int selected = field.location.selectedOption;
    if (selected < 0 || static_cast<size_t>(selected) >= options.size()) return nullptr;
    return &options[static_cast<size_t>(selected)];
}

// Children that claim bytes of the parent: located to a non-empty span and
// not read from an XML attribute (those have no place in the parent's text),
// outer first. A passport's few fit in place.
class ClaimingChildren {
public:
    explicit ClaimingChildren(FieldNode& node) {
        FieldNode** list = room_.Fit(node.children.size());
        for (auto& child : node.children) {
            if (child->spanStart == child->spanEnd) continue;
            const LocationOption* option = SelectedOption(*child);
            if (option != nullptr && option->kind == OPT_XML_KEY) continue;
            list[size_++] = child.get();
        }
        const auto outerFirst = [](const FieldNode* a, const FieldNode* b) {
            if (a->spanStart != b->spanStart) return a->spanStart < b->spanStart;
            return a->spanEnd > b->spanEnd;
        };
        // Children mostly lie in their order already; a stable sort would
        // still ask for a buffer.
        if (!std::is_sorted(list, list + size_, outerFirst)) std::stable_sort(list, list + size_, outerFirst);
    }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    FieldNode& operator[](size_t i) { return *room_.data()[i]; }
    // The one after it takes its place.
    void Erase(size_t i) {
        FieldNode** list = room_.data();
        std::copy(list + i + 1, list + size_, list + i);
        --size_;
    }

private:
    RoomInPlace<FieldNode*, kClaimingInPlace> room_;
    size_t size_ = 0;
};

int PassRatio(const FieldNode& field) {
    const std::pair<int, int> counts = CountRuleResults(field);
    if (counts.second == 0) return kUnratedPassRatio;
    return counts.first * 100 / counts.second;
}

// The field with the lower pass ratio loses, then the one with the lower
// total; a tie of both goes against a.
Verdict WeakerLoses(const FieldNode& a, const FieldNode& b, int va, int vb) {
    const int ra = PassRatio(a);
    const int rb = PassRatio(b);
    if (ra != rb) return ra < rb ? Verdict::kALoses : Verdict::kBLoses;
    return vb < va ? Verdict::kBLoses : Verdict::kALoses;
}

// Found purely between separators, with no offset to anchor it.
bool FoundBySeparatorsAlone(const FieldNode& field) {
    const LocationOption* option = SelectedOption(field);
    if (option == nullptr) return false;
    const OptionDeclaration& declared = option->declared();
    return declared.startReference.referenceField.empty() && declared.endReference.referenceField.empty() &&
           (option->startSeparator.isSet || option->endSeparator.isSet);
}

// b ends where a ends and starts after a's value begins.
Verdict DecideTail(const FieldNode& a, const FieldNode& b, int va, int vb) {
    const int statusA = FieldValidationSummary(a);
    const int statusB = FieldValidationSummary(b);
    if (statusA == kStatusFailed && statusB == kStatusSucceeded) return Verdict::kTrimA;
    if (FoundBySeparatorsAlone(a) && FoundBySeparatorsAlone(b)) return Verdict::kBLoses;
    return WeakerLoses(a, b, va, vb);
}

// b ends where a ends but starts inside a's leading separator.
Verdict DecideOverlappedStart(FieldNode& a, FieldNode& b) {
    if (FieldValidationSummary(b) == kStatusSucceeded && FieldValidationSummary(a) == kStatusFailed) {
        return Verdict::kALoses;
    }
    if (TakeNextCandidate(b)) {
        const LocationOption* option = SelectedOption(b);
        if (option != nullptr && option->score >= 0) return Verdict::kRestart;
    }
    return Verdict::kBLoses;
}

Verdict Decide(CCodeTemplate& spec, const FieldNode& node, FieldNode& a, FieldNode& b) {
    const bool aCleared = a.spanStart == 0 && a.spanEnd == 0;
    const bool bCleared = b.spanStart == 0 && b.spanEnd == 0;
    if (aCleared || bCleared || a.spanEnd < b.spanEnd) return Verdict::kNoConflict;
    const int va = spec.votes.GetTotal(&a);
    const int vb = spec.votes.GetTotal(&b);
    if (a.spanEnd == b.spanEnd) {
        if (a.spanStart == b.spanStart) return va == vb ? Verdict::kNoConflict : WeakerLoses(a, b, va, vb);
        if (a.valueStart <= b.spanStart) return DecideTail(a, b, va, vb);
        return DecideOverlappedStart(a, b);
    }
    // b lies inside a. Top-level fields may legitimately nest.
    if (&node == spec.root.get() || va <= vb) return Verdict::kNoConflict;
    return Verdict::kBLoses;
}

// The loser tries its next candidate; one that is reliable and fills a gap
// of the parent changes the picture, so the pass starts again (true).
// Otherwise the loser and its subtree are cleared.
bool Lose(FieldNode& node, FieldNode& loser) {
    if (TakeNextCandidate(loser) && loser.location.isReliable &&
        LiesInGap(node, loser.valueStart, loser.valueEnd)) {
        return true;
    }
    ClearSubtree(loser);
    return false;
}

// a gives up its tail to b, which passed its rules where a failed.
void TrimTail(CCodeTemplate& spec, FieldNode& a, const FieldNode& b) {
    const long long cut = static_cast<long long>(a.spanEnd) - b.spanStart;
    a.spanEnd = b.spanStart;
    a.valueStart = a.spanStart;
    if (cut > 0 && static_cast<unsigned long long>(cut) <= a.rawValue.size()) {
        a.rawValue.erase(a.rawValue.size() - static_cast<size_t>(cut));
    }
    a.value = a.rawValue;
    for (const ProcessingStep& step : a.location.postProcess) a.value = ApplyProcessingStep(spec, a.value, step);
    ValidateField(spec, a, true);
}

// One walk over the adjacent pairs; false when the pass must start again.
bool WalkPairs(CCodeTemplate& spec, FieldNode& node, ClaimingChildren& list) {
    size_t i = 0;
    while (i + 1 < list.size()) {
        FieldNode& a = list[i];
        FieldNode& b = list[i + 1];
        // A pair's verdict may change a's and b's values and spans and read
        // node's stretches.
        RecordPendingGaps(node);
        RecordPendingGaps(a);
        RecordPendingGaps(b);
        switch (Decide(spec, node, a, b)) {
            case Verdict::kNoConflict:
                ++i;
                break;
            case Verdict::kTrimA:
                TrimTail(spec, a, b);
                ++i;
                break;
            case Verdict::kALoses:
                if (Lose(node, a)) return false;
                // The survivor meets the element after the loser.
                list.Erase(i);
                break;
            case Verdict::kBLoses:
                if (Lose(node, b)) return false;
                list.Erase(i + 1);
                break;
            case Verdict::kRestart:
                return false;
        }
    }
    return true;
}

int Resolve(CCodeTemplate& spec, FieldNode& node) {
    // Every restart follows a candidate taken off a list, so this ends when
    // the candidates run out.
    for (;;) {
        if (FoundNothing(node)) {
            ClearField(node);
            return 0;
        }
        if (node.children.empty()) return 0;
        ClaimingChildren list(node);
        if (list.empty()) return 0;
        if (WalkPairs(spec, node, list)) break;
    }
    UpdateExtraInfo(node);
    for (auto& child : node.children) Resolve(spec, *child);
    return 0;
}

}  // namespace

// A licence's fields mostly found nothing and are cleared one after another;
// their parent records its stretches once for them.
int ResolveConflicts(CCodeTemplate& spec, FieldNode& node) {
    DeferredGapUpdates clearing(spec);
    const int result = Resolve(spec, node);
    clearing.Finish();
    return result;
}

}  // namespace sft
}  // namespace korvanto
