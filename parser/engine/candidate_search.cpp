#include "parser/engine/candidate_search.h"

#include "parser/engine/combination.h"
#include "parser/engine/field_tree.h"
#include "parser/engine/number_text.h"
#include "parser/engine/premise.h"
#include "parser/engine/room_in_place.h"
#include "parser/engine/text_utils.h"
#include "parser/engine/validation.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace korvanto {
namespace sft {

namespace {

// Starting total of every child at every pass; a pick at or above it hands
// the next turn to a field whose premise names it.
constexpr int kStartTotal = 60;
// A pick above this is good and passes votes on; below it a field is cleared.
constexpr int kGoodTotal = 40;
constexpr int kReferenceVotes = 10;
constexpr double kPreviousPickShare = 0.1;
constexpr double kNextPickShare = 0.9;
constexpr double kGoodChildrenScale = 30.0;
constexpr int kValidationVotes = 5;
constexpr int kGroupingWeight = -5;
// Margins by which a trial must beat a reliable best, kept in single
// precision as the comparison is.
constexpr float kSameOptionMargin = 1.3f;
constexpr float kOtherOptionMargin = 1.6f;
constexpr int kFewerRulesPenalty = 15;
constexpr int kUnreliablePenalty = 25;

const char kRegExRuleType[] = "RegEx";

using NodeList = std::vector<FieldNode*>;

// Weights and reference counts grow with every pass, without bound.
void AddSaturating(int& target, int64_t amount) { target = ClampToInt(static_cast<int64_t>(target) + amount); }
void AddSaturating(int& target, int amount) { target = SaturatingAdd(target, amount); }

// Nearest integer, halves away from zero.
int RoundHalfAway(double value) {
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(std::round(value));
}

bool Contains(const NodeList& list, const FieldNode* node) {
    return std::find(list.begin(), list.end(), node) != list.end();
}

// Adds w + 1 to the weight of a field not yet visited and marks it; false
// when visited.
bool WeighOnce(FieldNode& field, int w, NodeList& visited) {
    if (Contains(visited, &field)) return false;
    AddSaturating(field.weight, static_cast<int64_t>(w) + 1);
    visited.push_back(&field);
    return true;
}

int Total(CCodeTemplate& spec, const FieldNode& field) { return spec.votes.GetTotal(&field); }

int SeparatorLength(const LocationOption& option) {
    const int start = option.startSeparator.alternatives.AverageLength();
    const int end = option.endSeparator.alternatives.AverageLength();
    if (start > 0 && end > 0) return ClampToInt((static_cast<int64_t>(start) + end) / 2);
    return start > 0 ? start : end;
}

// The longest separator length of the child's position options, and of all
// its options.
void ChildSeparatorLengths(const FieldNode& child, int& longestPosition, int& longestAny) {
    longestPosition = 0;
    longestAny = 0;
    for (const LocationOption& option : child.location.options) {
        const int length = SeparatorLength(option);
        if (option.kind == OPT_POSITION) longestPosition = std::max(longestPosition, length);
        longestAny = std::max(longestAny, length);
    }
}

bool HasFailedRule(const FieldNode& field) {
    for (const ValidationRule& rule : field.validationRules) {
        if (rule.status == kStatusFailed) return true;
    }
    return false;
}

// The texts that bound every child: the source field's text when it is valid
// and occurs in the field (held in sourceText), else the declared ones. The
// declared texts stay in the field for later passes.
const SeparatorTexts& ChildSeparatorTexts(CCodeTemplate& spec, FieldNode& field, SeparatorTexts& sourceText) {
    const ChildFieldSeparator& separator = field.childSeparator;
    std::string source;
    if (separator.sourceField != nullptr) {
        FieldNode& sourceField = *separator.sourceField;
        source = sourceField.rawValue;
        if (!source.empty()) {
            ValidateField(spec, sourceField, true);
            if (HasFailedRule(sourceField)) source.clear();
        }
    }
    if (source.empty() || field.rawValue.find(source) == std::string::npos) return separator.separators;
    sourceText = SeparatorTexts::List{std::move(source)};
    return sourceText;
}

void HandDownChildSeparator(CCodeTemplate& spec, FieldNode& field) {
    SeparatorTexts sourceText;
    const SeparatorTexts& texts = ChildSeparatorTexts(spec, field, sourceText);
    const ChildFieldSeparator& separator = field.childSeparator;
    for (auto& child : field.children) {
        for (LocationOption& option : child->location.options) {
            OptionSeparator& side = separator.position == 1 ? option.startSeparator : option.endSeparator;
            side.includedInField = separator.includedInField;
            // Every pass hands down the same texts as a rule: equal texts
            // stay as they are (and keep their number) without a copy.
            if (side.alternatives != texts) side.alternatives = texts;
            if (side.regEx != separator.regEx) side.regEx = separator.regEx;
            side.isSet = separator.isSet;
        }
    }
}

// Records the fields that the child's premise names, once more each pass.
void CountPremiseReferences(CCodeTemplate& spec, FieldNode& child) {
    if (child.premise.empty()) return;
    ForEachNamedField(spec, child.premise, child.premiseIndex, TreeRoot(spec, child), [&](FieldNode& named) {
        const auto existing = child.premiseRefs.find(&named);
        if (existing != child.premiseRefs.end() && existing->second == INT_MAX) return;
        AddPremiseReference(child, named);
    });
}

int OwnWeight(const FieldNode& child) {
    int weight = 0;
    if (child.isGrouping) {
        weight = kGroupingWeight;
    } else if (!child.children.empty()) {
        weight = 1;
    }
    for (const ValidationRule& rule : child.validationRules) {
        if (std::string_view(rule.type) == kRegExRuleType) ++weight;
    }
    return weight;
}

// Working lists of one child pass. A pass is done with them before it
// searches its children's candidates, where the next passes run, so one set
// serves a whole search and its storage is reused from pass to pass. A
// passport's families fit in place: a search over them takes no heap block.
struct PassLists {
    static constexpr size_t kInPlace = 16;

    struct Member {
        FieldNode* node;
        size_t child;  // its place among the field's children
        bool taken;
        bool seen;
    };
    using Entry = std::pair<const FieldNode*, size_t>;  // a child and its place

    // The children that members and index were made for, in order: the
    // passes of one field find them made and only sort them again.
    RoomInPlace<const FieldNode*, kInPlace> children;
    size_t madeFor = 0;  // how many children
    RoomInPlace<Member, kInPlace> members;    // in pick order
    RoomInPlace<Entry, kInPlace> index;       // sorted by node
    RoomInPlace<size_t, kInPlace> positions;  // the pick position of every child
    RoomInPlace<int, kInPlace> longestAny;
    NodeList visited;
};

// A field that only refers to others (nobody names it) lends its weight
// down the reference chains, so that named fields are picked first.
void LendWeight(CCodeTemplate& spec, FieldNode& child, NodeList& visited) {
    const PremiseRefMap& refs = child.premiseRefs;
    for (const auto& ref : refs) AddSaturating(child.weight, ref.second);
    // Most name one field that names none: it gains without a walk.
    if (refs.size() == 1 && refs.begin()->first->premiseRefs.empty()) {
        const int w = ClampToInt(2 * static_cast<int64_t>(refs.begin()->second));
        AddSaturating(refs.begin()->first->weight, static_cast<int64_t>(w) + 1);
        return;
    }
    visited.clear();
    for (const auto& ref : refs) {
        const int w = ClampToInt(2 * static_cast<int64_t>(ref.second));
        // Most named fields name none themselves: no walk from them.
        if (ref.first->premiseRefs.empty()) {
            WeighOnce(*ref.first, w, visited);
        } else {
            PropagateWeight(spec, *ref.first, w, visited);
        }
    }
}

// Starting totals, weights and premise references of every child.
void PrepareChildren(CCodeTemplate& spec, FieldNode& field, PassLists& lists) {
    // Averaged over the position options' lengths; any option longer than
    // the average weighs.
    int* longestAny = lists.longestAny.Fit(field.children.size());
    int64_t sum = 0;
    int64_t counted = 0;
    for (size_t i = 0; i < field.children.size(); ++i) {
        FieldNode* child = field.children[i].get();
        spec.votes.SetTotal(child, kStartTotal);
        AddSaturating(child->weight, OwnWeight(*child));
        CountPremiseReferences(spec, *child);
        int longestPosition = 0;
        ChildSeparatorLengths(*child, longestPosition, longestAny[i]);
        if (longestPosition > 0) {
            sum += longestPosition;
            ++counted;
        }
    }
    const int average = counted == 0 ? 0 : ClampToInt(sum / counted);
    for (size_t i = 0; i < field.children.size(); ++i) {
        if (longestAny[i] > average) AddSaturating(field.children[i]->weight, 1);
    }
    NodeList& visited = lists.visited;
    for (auto& child : field.children) {
        if (!child->premiseRefs.empty() && child->dependents.empty()) LendWeight(spec, *child, visited);
    }
}

// The children of one pass in pick order: heaviest first, equal weights in
// the order of the children. Taking a member out only marks it, so positions
// keep their order and every look-up is direct: a pass over many children
// stays linear.
class PickList {
public:
    static constexpr size_t kNone = static_cast<size_t>(-1);

    PickList(const FieldNode& field, PassLists& lists)
        : count_(field.children.size()),
          members_(lists.members.data()),
          index_(lists.index.data()),
          positions_(lists.positions.data()) {
        if (!MadeFor(field, lists)) MakeFor(field, lists);
        // Weights grow from pass to pass but seldom change the order: the
        // walk that readies the members checks it, and only a changed order
        // is sorted and walked again.
        if (!ReadyInOrder()) {
            std::sort(members_, members_ + count_, HeavierFirst());
            ReadyInOrder();
        }
        remaining_ = count_;
    }

    bool empty() const { return remaining_ == 0; }
    FieldNode* At(size_t position) const { return members_[position].node; }
    // The first member still in the list; it only moves forward.
    size_t First() const { return front_ = NextFrom(front_); }
    size_t After(size_t position) const { return NextFrom(position + 1); }

    // Position of a member still in the list, kNone otherwise.
    size_t PositionOf(const FieldNode* node) const {
        const Entry* begin = index_;
        const Entry* end = index_ + count_;
        const Entry* found = std::lower_bound(begin, end, std::make_pair(node, size_t{0}), ByNode());
        if (found == end || found->first != node) return kNone;
        const size_t position = positions_[found->second];
        return members_[position].taken ? kNone : position;
    }

    FieldNode* TakeAt(size_t position) {
        members_[position].taken = true;
        // Most picks are the first member: the next look for it starts behind.
        if (position == front_) ++front_;
        --remaining_;
        return members_[position].node;
    }

    // The first member whose premise names x, taken out; null when none does.
    // Those members are exactly x's dependents.
    FieldNode* TakeDependentOf(const FieldNode* x) {
        size_t first = kNone;
        for (const FieldNode* dependent : x->dependents) {
            const size_t position = PositionOf(dependent);
            if (position < first) first = position;
        }
        return first == kNone ? nullptr : TakeAt(first);
    }

    // Marks for the one walk over the members that follows premise
    // references; the list is made with none.
    bool Seen(size_t position) const { return members_[position].seen; }
    void See(size_t position) { members_[position].seen = true; }

private:
    using Entry = PassLists::Entry;

    // Orders as types rather than function pointers: the sorts and searches
    // then compare inline instead of calling through a pointer each time.
    struct HeavierFirst {
        bool operator()(const PassLists::Member& a, const PassLists::Member& b) const {
            if (a.node->weight != b.node->weight) return a.node->weight > b.node->weight;
            return a.child < b.child;
        }
    };
    struct ByNode {
        bool operator()(const Entry& a, const Entry& b) const { return std::less<const FieldNode*>()(a.first, b.first); }
    };

    static bool MadeFor(const FieldNode& field, const PassLists& lists) {
        if (lists.madeFor != field.children.size()) return false;
        const FieldNode* const* children = lists.children.data();
        for (size_t i = 0; i < lists.madeFor; ++i) {
            if (children[i] != field.children[i].get()) return false;
        }
        return true;
    }

    // Members in the children's order and the index, for the field's children.
    void MakeFor(const FieldNode& field, PassLists& lists) {
        const FieldNode** children = lists.children.Fit(count_);
        members_ = lists.members.Fit(count_);
        index_ = lists.index.Fit(count_);
        positions_ = lists.positions.Fit(count_);
        for (size_t i = 0; i < count_; ++i) {
            FieldNode* child = field.children[i].get();
            children[i] = child;
            members_[i] = {child, i, false, false};
            index_[i] = {child, i};
        }
        std::sort(index_, index_ + count_, ByNode());
        lists.madeFor = count_;
    }

    // Puts every member back in the list unmarked and records its position;
    // false, part way, at the first member out of pick order.
    bool ReadyInOrder() {
        for (size_t i = 0; i < count_; ++i) {
            PassLists::Member& member = members_[i];
            if (i > 0 && HeavierFirst()(member, members_[i - 1])) return false;
            member.taken = false;
            member.seen = false;
            positions_[member.child] = i;
        }
        return true;
    }

    size_t NextFrom(size_t position) const {
        while (position < count_ && members_[position].taken) ++position;
        return position < count_ ? position : kNone;
    }

    size_t count_;
    PassLists::Member* members_;
    Entry* index_;
    size_t* positions_;
    size_t remaining_ = 0;
    mutable size_t front_ = 0;
};

// Follows premise references inside the pick list to the field that should
// be located first. Each member is looked at once at most, so references
// that run in a circle end at the member where the circle closes.
FieldNode* TakeFirstPick(PickList& list) {
    size_t current = list.First();
    list.See(current);
    for (;;) {
        const FieldNode* x = list.At(current);
        if (x->premiseRefs.empty()) break;
        size_t next = PickList::kNone;
        bool allLocated = true;
        for (const auto& ref : x->premiseRefs) {
            const size_t position = list.PositionOf(ref.first);
            if (position != PickList::kNone) {
                next = position;
                break;
            }
            if (!ref.first->isLocated) allLocated = false;
        }
        if (next == PickList::kNone) {
            if (allLocated) break;
            // Waits for a field outside the list: try the next member; the
            // last member is picked and stays to be picked again.
            next = list.After(current);
            if (next == PickList::kNone) return list.At(current);
        }
        if (list.Seen(next)) break;
        list.See(next);
        current = next;
    }
    return list.TakeAt(current);
}

// Passes a good pick's votes to a field its premise names, and on along
// that field's own references.
void VoteForNamed(CCodeTemplate& spec, FieldNode& named, NodeList& visited) {
    // Most named fields name none themselves: the votes stop there.
    if (named.premiseRefs.empty()) {
        spec.votes.Add(&named, kReferenceVotes);
        return;
    }
    visited.clear();
    PropagateVotes(spec, named, kReferenceVotes, visited);
}

// Locates the children in pick order and returns how many were good (a
// child can count twice: once found located, once above 40).
int LocateChildrenInPickOrder(CCodeTemplate& spec, FieldNode& field, PassLists& lists) {
    PickList list(field, lists);
    FieldNode* pick = TakeFirstPick(list);
    FieldNode* previous = nullptr;
    int good = 0;
    NodeList& visited = lists.visited;
    for (;;) {
        // Premise references change only when a pass prepares its children,
        // so locating leaves the map as it is.
        const PremiseRefMap& named = pick->premiseRefs;
        for (const auto& ref : named) {
            if (!ref.first->isLocated) LocateWithReferences(spec, *ref.first);
        }
        if (!pick->isLocated) {
            LocateAndValidateField(spec, *pick);
        } else {
            ++good;
        }
        int total = Total(spec, *pick);
        if (total > kGoodTotal) {
            ++good;
            bool votedAlong = false;
            for (const auto& ref : named) {
                // A field that names none gets both votes for a pick that
                // names it in one write: most picks name their parent.
                if (ref.first == &field && !field.isGrouping && field.premiseRefs.empty()) {
                    spec.votes.Add(&field, 2 * kReferenceVotes);
                    continue;
                }
                VoteForNamed(spec, *ref.first, visited);
                votedAlong = true;
                if (!field.isGrouping) spec.votes.Add(&field, kReferenceVotes);
            }
            // Only votes along the named fields can reach the pick itself.
            if (votedAlong) total = Total(spec, *pick);
            if (previous != nullptr) spec.votes.Add(previous, RoundHalfAway(kPreviousPickShare * total));
        }
        if (list.empty()) break;

        FieldNode* dependent = total < kStartTotal ? nullptr : list.TakeDependentOf(pick);
        if (dependent != nullptr) {
            spec.votes.SetTotal(dependent, total > kStartTotal ? kStartTotal : RoundHalfAway(kNextPickShare * total));
            previous = pick;
            pick = dependent;
        } else {
            previous = nullptr;
            pick = list.TakeAt(list.First());
        }
    }
    return good;
}

// A grouping field's text is made of its good children's values.
void JoinGroupingValue(CCodeTemplate& spec, FieldNode& field) {
    std::string joined;
    for (auto& child : field.children) {
        if (Total(spec, *child) > kGoodTotal) joined += child->value;
    }
    field.rawValue = joined;
    field.spanStart = field.spanEnd = field.valueStart = field.valueEnd = 0;
    field.value = field.rawValue;
    RunPostProcess(spec, field);
}

// A leaf child may switch to a candidate that passes more rules, when that
// candidate fills a stretch of the field that no child covers.
void SwitchLeafToGapCandidate(FieldNode& field, FieldNode& child) {
    if (child.validationRules.empty() || !child.children.empty()) return;
    const int selected = child.location.selectedOption;
    if (selected < 0 || static_cast<size_t>(selected) >= child.location.options.size()) return;
    const Candidate* best = MostRulesPassed(child.location.options[static_cast<size_t>(selected)].candidates);
    if (best != nullptr && best->passedRules > CountPassedRules(child) &&
        LiesInGap(field, best->spanStart, best->spanEnd)) {
        ApplyCandidate(child, *best);
        UpdateExtraInfo(field);
    }
}

void SettleChildren(CCodeTemplate& spec, FieldNode& field) {
    for (size_t i = 0; i < field.children.size(); ++i) {
        FieldNode& child = *field.children[i];
        const int status = FieldValidationSummary(child);
        if (status == kStatusSucceeded) spec.votes.Add(&field, kValidationVotes);
        if (status == kStatusFailed) spec.votes.Subtract(&field, kValidationVotes);
        SwitchLeafToGapCandidate(field, child);
    }
}

void SetChildrensParent(FieldNode& field, FieldNode* parent) {
    for (auto& child : field.children) child->parent = parent;
}

int ChildPass(CCodeTemplate& spec, FieldNode& field, PassLists& lists);

int Search(CCodeTemplate& spec, FieldNode& field, PassLists& lists) {
    if (field.children.empty()) return 0;
    const int snapshot = spec.votes.SaveSnapshot();
    bool bestReliable = field.location.isReliable;
    ChildPass(spec, field, lists);
    int bestTotal = Total(spec, field);
    int bestUncovered = UncoveredPercent(field);
    // The field keeps the state the first pass left until a trial changes
    // it: only then is that state worth capturing to be put back.
    Candidate best;
    bool tried = false;

    OptionList& options = field.location.options;
    const bool nothingToTry = options.empty() || (options.size() == 1 && options.front().candidates.empty());
    const bool unitTrial = field.fitsPatternUnit && spec.featureCounts.fewerThanMax;
    float margin = 1.0f;
    for (size_t i = 0; !nothingToTry && i < options.size(); ++i) {
        if (bestReliable && !unitTrial) {
            margin = static_cast<int>(i) == field.location.selectedOption ? kSameOptionMargin : kOtherOptionMargin;
        }
        // The trials work on a copy: a child pass locates a field that was
        // never located when a child's premise names it, which would add to
        // the list under trial.
        const CandidateList trials = options[i].candidates;
        for (size_t k = 0; k < trials.size(); ++k) {
            const Candidate& trial = trials[k];
            if (!tried) {
                CandidateFromField(best, field);
                tried = true;
            }
            spec.votes.RollBack(snapshot);
            if (unitTrial && trial.passedRules < best.passedRules) spec.votes.Subtract(&field, kFewerRulesPenalty);
            ApplyCandidate(field, trial);
            if (!trial.isReliable) spec.votes.Subtract(&field, kUnreliablePenalty);
            ResetChildren(field);
            ChildPass(spec, field, lists);

            const int total = Total(spec, field);
            if (k < options[i].candidates.size()) options[i].candidates[k].voteTotal = total;
            const float threshold = static_cast<float>(bestTotal) * margin;
            const int uncovered = UncoveredPercent(field);
            if (static_cast<float>(total) > threshold && !(bestReliable && uncovered > bestUncovered)) {
                best = trial;
                best.voteTotal = total;
                bestTotal = total;
                bestUncovered = uncovered;
                bestReliable = field.location.isReliable;
            }
        }
    }

    if (tried) ApplyCandidate(field, best);
    ResetChildren(field);
    spec.votes.RollBack(snapshot);
    ChildPass(spec, field, lists);
    return 0;
}

int ChildPass(CCodeTemplate& spec, FieldNode& field, PassLists& lists) {
    // A grouping field's children are located in its parent's text.
    const bool regroup = field.isGrouping && field.parent != nullptr;
    if (regroup) SetChildrensParent(field, field.parent);
    if (field.hasChildSeparator) HandDownChildSeparator(spec, field);
    PrepareChildren(spec, field, lists);

    if (!field.children.empty()) {
        const int good = LocateChildrenInPickOrder(spec, field, lists);
        if (!field.isGrouping) {
            const double n = static_cast<double>(field.children.size());
            spec.votes.Add(&field, RoundHalfAway(kGoodChildrenScale * (2.0 * good - n) / n));
        }
    }

    for (size_t i = 0; i < field.children.size(); ++i) {
        FieldNode& child = *field.children[i];
        // Most children are leaves: skip the call that would end at once.
        if (!child.children.empty()) Search(spec, child, lists);
        if (regroup) child.parent = &field;
    }
    if (field.isGrouping) {
        JoinGroupingValue(spec, field);
    } else {
        UpdateExtraInfo(field);
    }
    SettleChildren(spec, field);
    return 0;
}

}  // namespace

int SearchCandidates(CCodeTemplate& spec, FieldNode& field) {
    PassLists lists;
    return Search(spec, field, lists);
}

int RunChildPass(CCodeTemplate& spec, FieldNode& field) {
    PassLists lists;
    return ChildPass(spec, field, lists);
}

int PropagateWeight(CCodeTemplate& spec, FieldNode& field, int w, std::vector<FieldNode*>& visited) {
    if (!WeighOnce(field, w, visited)) return 0;
    const int next = ClampToInt(static_cast<int64_t>(w) + 2);
    for (const auto& ref : field.premiseRefs) PropagateWeight(spec, *ref.first, next, visited);
    return 0;
}

int ClearWeakFields(CCodeTemplate& spec, FieldNode& field) {
    if (field.parent != nullptr && Total(spec, field) < kGoodTotal) ClearField(field);
    for (size_t i = 0; i < field.children.size(); ++i) ClearWeakFields(spec, *field.children[i]);
    return 0;
}

bool LiesInGap(const FieldNode& field, int start, int end) {
    for (const auto& gap : field.extraInfo) {
        const int64_t gapEnd = static_cast<int64_t>(gap.first) + static_cast<int64_t>(gap.second.size());
        if (start >= gap.first && end <= gapEnd) return true;
    }
    return false;
}

int UncoveredPercent(const FieldNode& field) {
    if (field.rawValue.empty()) return 0;
    uint64_t uncovered = 0;
    for (const auto& gap : field.extraInfo) uncovered += gap.second.size();
    const uint64_t percent = uncovered * 100 / field.rawValue.size();
    return percent > static_cast<uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(percent);
}

}  // namespace sft
}  // namespace korvanto
