#include "parser/engine/field_tree.h"

#include "parser/engine/dedicated_registry.h"
#include "parser/engine/premise.h"
#include "parser/engine/room_in_place.h"
#include "parser/engine/validation.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace korvanto {
namespace sft {

namespace {

// Votes a dependent gains or loses when its premise flips.
constexpr int kPremiseVotes = 30;
// Below this total a dependent is cleared by the cascade.
constexpr int kKeepThreshold = 40;
// Cost of switching from a well-scored option to a badly-scored one.
constexpr int kOptionSwitchPenalty = 25;
// Options scored at or below this are out of the running.
constexpr int kExcludedScore = -10000;

std::atomic<uint64_t> nextCreationNumber{0};

// Numbers for count nodes about to be made one after the other, the first
// returned. The counter is written by every thread that makes nodes: a
// copy of a tree takes its numbers at once rather than one by one.
uint64_t ReserveCreationNumbers(uint64_t count) {
    return nextCreationNumber.fetch_add(count, std::memory_order_relaxed);
}

// Fields cleared by one ClearField cascade; none is cleared twice by it, so
// premise cycles end. A cascade mostly clears one or two fields: those are
// kept in place, and only a long cascade takes a hash set.
class ClearingSet {
public:
    void Insert(const FieldNode* node) {
        if (fewCount < few.size()) {
            few[fewCount++] = node;
            return;
        }
        if (!many) many = std::make_unique<std::unordered_set<const FieldNode*>>();
        many->insert(node);
    }
    bool Contains(const FieldNode* node) const {
        return std::find(few.begin(), few.begin() + fewCount, node) != few.begin() + fewCount ||
               (many && many->count(node) != 0);
    }

private:
    std::array<const FieldNode*, 8> few;  // the first fewCount are set
    size_t fewCount = 0;
    std::unique_ptr<std::unordered_set<const FieldNode*>> many;  // made for the ninth
};

char FoldAsciiLetter(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Compared in place, without folded copies: lookups run many times a parse.
inline bool SameNameFolded(std::string_view name, std::string_view wanted) {
    if (name.size() != wanted.size()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] != wanted[i] && FoldAsciiLetter(name[i]) != FoldAsciiLetter(wanted[i])) return false;
    }
    return true;
}

// Depth-first in pre-order; the tree's depth is that of its declarations.
const FieldNode* FindInSubtree(std::string_view name, const FieldNode& node) {
    if (SameNameFolded(node.fieldName, name)) return &node;
    for (const auto& child : node.children) {
        if (const FieldNode* found = FindInSubtree(name, *child)) return found;
    }
    return nullptr;
}

const FieldNode* FindAmongChildren(std::string_view name, const FieldNode& node) {
    for (const auto& child : node.children) {
        if (SameNameFolded(child->fieldName, name)) return child.get();
    }
    return nullptr;
}

const FieldNode* FindBelow(std::string_view name, const FieldNode& node) {
    if (!node.isItemArray) return FindAmongChildren(name, node);
    for (const auto& item : node.children) {
        if (const FieldNode* found = FindAmongChildren(name, *item)) return found;
    }
    return nullptr;
}

FieldNode* TopOf(FieldNode& node) {
    FieldNode* top = &node;
    while (top->parent != nullptr) top = top->parent;
    return top;
}

// Whether the option at index is a JSON-key option (false when out of range).
bool IsJsonKeyOption(const FieldLocation& location, int index) {
    return index >= 0 && static_cast<size_t>(index) < location.options.size() &&
           location.options[static_cast<size_t>(index)].kind == OPT_JSON_KEY;
}

bool HasJsonKeyOption(const FieldLocation& location) {
    for (const LocationOption& option : location.options) {
        if (option.kind == OPT_JSON_KEY) return true;
    }
    return false;
}

void ApplyAndRemoveFirst(FieldNode& node, LocationOption& option) {
    // Applying reads the candidate only: it can leave the list after.
    ApplyCandidate(node, option.candidates.front());
    option.candidates.TakeFront();
}

void ResetOne(FieldNode& node) {
    for (LocationOption& option : node.location.options) {
        option.candidates.clear();
        option.score = 0;
    }
    // A JSON-keyed field keeps the text that the JSON-coded content gave it.
    // Many fields a search trial resets hold no text: their options are not
    // scanned for that key.
    const bool holdsText = !node.rawValue.empty() || !node.value.empty();
    if (holdsText && !HasJsonKeyOption(node.location)) {
        node.rawValue.clear();
        node.value.clear();
    }
    node.spanStart = node.spanEnd = node.valueStart = node.valueEnd = 0;
    node.isLocated = false;
    // Few fields hold gaps: an empty map is not cleared again.
    if (!node.extraInfo.empty()) node.extraInfo.clear();
    node.isExpected = true;
    if (node.owner != nullptr) node.owner->votes.Reset(&node);
    node.noValue = false;
    for (ValidationRule& rule : node.validationRules) rule.status = kStatusNone;
}

void ResetDescendants(FieldNode& field) {
    for (auto& child : field.children) {
        ResetOne(*child);
        // Most fields are leaves: no call for their empty lists.
        if (!child->children.empty()) ResetDescendants(*child);
    }
}

void ClearFieldCascade(FieldNode& field, ClearingSet& clearing);

// Re-tests a dependent's premise after a field it names was cleared.
void ReevaluateDependent(FieldNode& dependent, const FieldNode* root, ClearingSet& clearing) {
    OptionVoteTable* votes = dependent.owner != nullptr ? &dependent.owner->votes : nullptr;
    const bool holds = dependent.owner != nullptr
                           ? EvaluatePremise(*dependent.owner, dependent.premise, dependent.premiseIndex, root)
                           : EvaluatePremise(dependent.premise, root);
    if (holds) {
        if (!dependent.isExpected && votes != nullptr) votes->Add(&dependent, kPremiseVotes);
        dependent.isExpected = true;
    } else {
        if (dependent.isExpected && votes != nullptr) votes->Subtract(&dependent, kPremiseVotes);
        dependent.isExpected = false;
    }
    const int total = votes != nullptr ? votes->GetTotal(&dependent) : 0;
    if (total < kKeepThreshold && !clearing.Contains(&dependent)) ClearFieldCascade(dependent, clearing);
}

bool DefersGapUpdates(const FieldNode& node) { return node.owner != nullptr && node.owner->defersGapUpdates; }

void UpdateOrDeferGaps(FieldNode& node) {
    if (!DefersGapUpdates(node)) {
        UpdateExtraInfo(node);
        return;
    }
    if (node.extraInfoPending) return;
    node.extraInfoPending = true;
    node.owner->pendingGapUpdates.push_back(&node);
}

void ClearFieldCascade(FieldNode& field, ClearingSet& clearing) {
    RecordPendingGaps(field);
    clearing.Insert(&field);
    field.spanStart = field.spanEnd = field.valueStart = field.valueEnd = 0;
    field.isLocated = true;
    field.noValue = true;
    field.rawValue.clear();
    field.value.clear();
    if (field.owner != nullptr) field.owner->votes.SetTotal(&field, 0);

    const FieldNode* root = TopOf(field);
    // The cascade changes no premise references, but a copy keeps the walk
    // independent of the set it reads.
    const std::vector<FieldNode*> dependents(field.dependents.begin(), field.dependents.end());
    for (FieldNode* dependent : dependents) {
        if (!dependent->premise.empty()) ReevaluateDependent(*dependent, root, clearing);
    }
    if (field.parent != nullptr) UpdateOrDeferGaps(*field.parent);
}

bool SpanLess(const FieldNode* a, const FieldNode* b) {
    if (a->spanStart != b->spanStart) return a->spanStart < b->spanStart;
    return a->spanEnd < b->spanEnd;
}

bool IsPlaced(const FieldNode& node) {
    return node.spanStart != -1 && node.spanEnd != -1 && !(node.spanStart == 0 && node.spanEnd == 0);
}

// Children that bound gaps, in span order: unplaced ones do not, unless the
// child is the only one. Kept in place for all but the largest fields (a
// driver's licence declares about 90 fields in one): the gaps of a field are
// recorded again after every change below it.
class GapBoundaries {
public:
    explicit GapBoundaries(const FieldNode& node) : room_(node.children.size()), list_(room_.data()) {
        const bool onlyChild = node.children.size() < 2;
        for (const auto& child : node.children) {
            if (!onlyChild && !IsPlaced(*child)) continue;
            if (count_ < kInsertionSortLimit) {
                Insert(child.get());
            } else {
                list_[count_++] = child.get();
            }
        }
        if (count_ > kInsertionSortLimit && !std::is_sorted(list_, list_ + count_, SpanLess)) {
            std::stable_sort(list_, list_ + count_, SpanLess);
        }
    }

    bool empty() const { return count_ == 0; }
    const FieldNode* const* begin() const { return list_; }
    const FieldNode* const* end() const { return list_ + count_; }

private:
    // Children are mostly declared in about the order of the text: the
    // first ones are sorted as they come, each after every equal span, at
    // one comparison for a child in place and with no buffer. Past them a
    // merge sort takes the whole list; both sorts are stable, so the order
    // is the same.
    static constexpr size_t kInsertionSortLimit = 64;

    void Insert(const FieldNode* child) {
        size_t place = count_++;
        for (; place != 0 && SpanLess(child, list_[place - 1]); --place) list_[place] = list_[place - 1];
        list_[place] = child;
    }

    RoomInPlace<const FieldNode*, 128> room_;
    const FieldNode** list_;
    size_t count_ = 0;
};

bool HasFailedRule(const FieldNode& node) {
    for (const ValidationRule& rule : node.validationRules) {
        if (rule.status == kStatusFailed) return true;
    }
    return false;
}

bool HasPassedRule(const FieldNode& node) {
    for (const ValidationRule& rule : node.validationRules) {
        if (rule.status == kStatusSucceeded) return true;
    }
    return false;
}

// Into a node's own buffer. A field often takes candidates of one length in
// turn: their bytes are written over the last one's in place, without the
// calls of an assign. Else appending to the emptied text skips the general
// replace's checks.
inline void CopyTextInto(std::string_view from, std::string& to) {
    if (to.size() == from.size()) {
        if (!from.empty()) std::memcpy(&to[0], from.data(), from.size());
        return;
    }
    to.clear();
    to.append(from);
}

// Into a new node's empty text: mostly the text copied is empty too.
void CopyText(const std::string& from, std::string& to) {
    if (!from.empty()) to = from;
}

// All but the source field, which the caller wires. Most fields declare no
// child separator: its empty pattern text is not assigned.
void CopyChildSeparator(const ChildFieldSeparator& from, ChildFieldSeparator& to) {
    to.position = from.position;
    to.includedInField = from.includedInField;
    to.separators = from.separators;
    CopyText(from.regEx, to.regEx);
    to.isSet = from.isSet;
}

std::unique_ptr<FieldNode> CopySubtree(const FieldNode& node,
                                       std::unordered_map<const FieldNode*, FieldNode*>& copies) {
    auto copy = std::make_unique<FieldNode>(node, nullptr, ReserveCreationNumbers(1));
    copy->parent = node.parent;
    copy->hasVoteEntry = false;
    copy->owner = node.owner;
    copies[&node] = copy.get();
    for (const auto& child : node.children) {
        std::unique_ptr<FieldNode> childCopy = CopySubtree(*child, copies);
        childCopy->parent = copy.get();
        copy->children.push_back(std::move(childCopy));
    }
    return copy;
}

}  // namespace

FieldNode::FieldNode(CCodeTemplate* owner_) : FieldNode(owner_, ReserveCreationNumbers(1)) {}

FieldNode::FieldNode(CCodeTemplate* owner_, uint64_t creationNumber_) : owner(owner_), creationNumber(creationNumber_) {
    if (owner != nullptr) owner->votes.EnterNew(this);
    hasVoteEntry = true;
}

// Every run copies the whole declared tree: members are made as copies
// rather than made empty and then assigned. Texts other than the name are
// mostly empty, and an empty one is not copied.
FieldNode::FieldNode(const FieldNode& from, CCodeTemplate* owner_, uint64_t creationNumber_)
    : fieldName(from.fieldName),
      location(from.location),
      validationRules(from.validationRules),
      mappingStatus(from.mappingStatus),
      valueStart(from.valueStart),
      valueEnd(from.valueEnd),
      spanStart(from.spanStart),
      spanEnd(from.spanEnd),
      isItemArray(from.isItemArray),
      weight(from.weight),
      premiseIndex(from.premiseIndex),
      hasChildSeparator(from.hasChildSeparator),
      isGrouping(from.isGrouping),
      isLocated(from.isLocated),
      noValue(from.noValue),
      hasValidation(from.hasValidation),
      isDeclared(from.isDeclared),
      isExpected(from.isExpected),
      isOptional(from.isOptional),
      fitsPatternUnit(from.fitsPatternUnit),
      owner(owner_),
      creationNumber(creationNumber_) {
    CopyText(from.premise, premise);
    CopyText(from.rawValue, rawValue);
    CopyText(from.value, value);
    CopyText(from.mapTableName, mapTableName);
    if (!from.extraInfo.empty()) extraInfo = from.extraInfo;
    CopyChildSeparator(from.childSeparator, childSeparator);
    if (owner != nullptr) owner->votes.EnterNew(this);
    hasVoteEntry = true;
}

FieldNode::~FieldNode() {
    for (auto& ref : premiseRefs) {
        if (ref.first != this) ref.first->dependents.erase(this);
    }
    for (FieldNode* dependent : dependents) {
        if (dependent != this) dependent->premiseRefs.erase(this);
    }
    if (childSeparator.sourceField != nullptr && childSeparator.sourceField != this) {
        childSeparator.sourceField->sourceFieldUsers.erase(this);
    }
    for (FieldNode* user : sourceFieldUsers) {
        if (user != this) user->childSeparator.sourceField = nullptr;
    }
    parent = nullptr;
    children.clear();
    if (hasVoteEntry && owner != nullptr && !owner->discardsVotes) owner->votes.Erase(this);
}

namespace {

// The declared fields' indexes no longer tell where a name leads.
void ForgetDeclaredShape(const FieldNode& node) {
    if (node.owner != nullptr) node.owner->declaredFields.clear();
}

// A new last child of parent, constructed from args (which give parent's owner).
template <typename... Args>
FieldNode* AppendNewChild(FieldNode& parent, Args&&... args) {
    ForgetDeclaredShape(parent);
    parent.children.push_back(std::make_unique<FieldNode>(std::forward<Args>(args)...));
    FieldNode* child = parent.children.back().get();
    child->parent = &parent;
    return child;
}

}  // namespace

FieldNode* AppendChild(FieldNode& parent) { return AppendNewChild(parent, parent.owner, ReserveCreationNumbers(1)); }

void DeleteChild(FieldNode& parent, size_t index) {
    if (index >= parent.children.size()) return;
    ForgetDeclaredShape(parent);
    // Out of the list first, so the list is whole while the subtree dies.
    std::unique_ptr<FieldNode> doomed = std::move(parent.children[index]);
    parent.children.erase(parent.children.begin() + static_cast<std::ptrdiff_t>(index));
    doomed.reset();
}

void AddPremiseReference(FieldNode& dependent, FieldNode& referenced) {
    ++dependent.premiseRefs[&referenced];
    referenced.dependents.insert(&dependent);
}

void SetSourceField(FieldNode& node, FieldNode* source) {
    FieldNode* old = node.childSeparator.sourceField;
    if (old != nullptr) old->sourceFieldUsers.erase(&node);
    node.childSeparator.sourceField = source;
    if (source != nullptr) source->sourceFieldUsers.insert(&node);
}

const FieldNode* FindField(std::string_view name, const FieldNode* start) {
    if (name.empty() || start == nullptr) return nullptr;
    size_t dot = name.find('.');
    const FieldNode* current = FindInSubtree(name.substr(0, dot), *start);
    while (current != nullptr && dot != std::string_view::npos) {
        name.remove_prefix(dot + 1);
        if (name.empty()) break;  // a trailing "." adds no name
        dot = name.find('.');
        current = FindBelow(name.substr(0, dot), *current);
    }
    return current;
}

FieldNode* FindField(std::string_view name, FieldNode* start) {
    return const_cast<FieldNode*>(FindField(name, static_cast<const FieldNode*>(start)));
}

const FieldNode* DeclaredField(const std::vector<FieldNode*>& declared, int index, std::string_view name,
                               const FieldNode* root) {
    if (!declared.empty()) {
        if (index == kNoSuchField) return nullptr;
        if (index >= 0 && static_cast<size_t>(index) < declared.size()) return declared[static_cast<size_t>(index)];
    }
    return FindField(name, root);
}

void ApplyCandidate(FieldNode& node, const Candidate& candidate) {
    CopyTextInto(candidate.rawValue.view(), node.rawValue);
    CopyTextInto(candidate.value.view(), node.value);
    node.spanStart = candidate.spanStart;
    node.spanEnd = candidate.spanEnd;
    node.valueStart = candidate.valueStart;
    node.valueEnd = candidate.valueEnd;
    node.location.isReliable = candidate.isReliable;
    if (!node.hasValidation) return;
    const size_t count = std::min(node.validationRules.size(), candidate.ruleStatuses.size());
    for (size_t i = 0; i < count; ++i) node.validationRules[i].status = candidate.ruleStatuses[i];
}

bool TakeNextCandidate(FieldNode& node) {
    OptionList& options = node.location.options;
    if (options.empty()) return false;
    const int selected = node.location.selectedOption;
    const bool selectedValid = selected >= 0 && static_cast<size_t>(selected) < options.size();
    if (selectedValid && !options[static_cast<size_t>(selected)].candidates.empty()) {
        ApplyAndRemoveFirst(node, options[static_cast<size_t>(selected)]);
        return true;
    }
    int chosen = -1;
    for (size_t i = 0; i < options.size(); ++i) {
        const LocationOption& option = options[i];
        if (option.candidates.empty() || option.score <= kExcludedScore) continue;
        if (chosen < 0 || option.score > options[static_cast<size_t>(chosen)].score) chosen = static_cast<int>(i);
    }
    if (chosen < 0) return false;
    const int selectedScore = selectedValid ? options[static_cast<size_t>(selected)].score : 0;
    if (selectedScore >= 1 && options[static_cast<size_t>(chosen)].score < 0 && node.owner != nullptr) {
        node.owner->votes.Subtract(&node, kOptionSwitchPenalty);
    }
    node.location.selectedOption = chosen;
    ApplyAndRemoveFirst(node, options[static_cast<size_t>(chosen)]);
    return true;
}

void ResetChildren(FieldNode& field) { ResetDescendants(field); }

void ClearField(FieldNode& node) {
    ClearingSet clearing;
    ClearFieldCascade(node, clearing);
}

void ClearSubtree(FieldNode& node) {
    ClearField(node);
    for (auto& child : node.children) ClearSubtree(*child);
}

void RecordPendingGaps(FieldNode& node) {
    if (!node.extraInfoPending) return;
    node.extraInfoPending = false;
    UpdateExtraInfo(node);
}

DeferredGapUpdates::DeferredGapUpdates(CCodeTemplate& spec_) : spec(spec_) { spec.defersGapUpdates = true; }

void DeferredGapUpdates::Finish() {
    spec.defersGapUpdates = false;
    for (FieldNode* node : spec.pendingGapUpdates) RecordPendingGaps(*node);
    spec.pendingGapUpdates.clear();
}

DeferredGapUpdates::~DeferredGapUpdates() {
    spec.defersGapUpdates = false;
    for (FieldNode* node : spec.pendingGapUpdates) node->extraInfoPending = false;
    spec.pendingGapUpdates.clear();
}

void UpdateExtraInfo(FieldNode& node) {
    node.extraInfo.clear();
    if (!node.location.options.empty() && IsJsonKeyOption(node.location, node.location.selectedOption)) return;
    if (node.value.empty() || node.children.empty()) return;
    const GapBoundaries boundaries(node);
    if (boundaries.empty()) return;

    const std::string& value = node.value;
    const int64_t length = static_cast<int64_t>(value.size());
    auto record = [&](int position, int64_t from, int64_t to) {
        node.extraInfo.emplace(position, value.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
    };
    const FieldNode& first = **boundaries.begin();
    if (first.spanStart > 0) record(0, 0, std::min<int64_t>(first.spanStart, length));
    // A gap runs from the furthest end so far to the next start; a child
    // that ends before that end lies inside an earlier sibling and bounds
    // nothing. Past the value's end no gap is recorded, but the furthest
    // end still grows for the gap at the end.
    int furthestEnd = first.spanEnd;
    bool insideValue = true;
    for (auto it = boundaries.begin() + 1; it != boundaries.end(); ++it) {
        const FieldNode& next = **it;
        if (next.spanEnd < furthestEnd) continue;
        const int gapStart = furthestEnd;
        const int gapEnd = next.spanStart;
        furthestEnd = next.spanEnd;
        if (!insideValue || gapEnd <= gapStart) continue;
        if (gapStart > length || gapEnd > length) {
            insideValue = false;
            continue;
        }
        if (gapStart >= 0) record(gapStart, gapStart, gapEnd);
    }
    if (furthestEnd >= 0 && furthestEnd < length) record(furthestEnd, furthestEnd, length);
}

bool FoundNothing(const FieldNode& node) {
    return node.spanStart == 0 && node.spanEnd == 0 && node.rawValue.empty() && node.value.empty() &&
           !node.location.options.empty() && !IsJsonKeyOption(node.location, node.location.selectedOption);
}

std::pair<int, int> CountRuleResults(const FieldNode& node) {
    if (node.children.empty()) return {-1, -1};
    int passed = 0;
    int failed = 0;
    for (const auto& child : node.children) {
        if (child->noValue) continue;
        if (HasFailedRule(*child)) {
            ++failed;
        } else if (HasPassedRule(*child)) {
            ++passed;
        }
        const std::pair<int, int> below = CountRuleResults(*child);
        if (below.first != -1) {
            passed += below.first;
            failed += below.second - below.first;
        }
    }
    return {passed, passed + failed};
}

int CountExpectedDescendants(const FieldNode& node) {
    int count = 0;
    for (const auto& child : node.children) {
        count += CountExpectedDescendants(*child);
        if (!child->noValue || (child->isExpected && !child->isOptional)) ++count;
    }
    return count;
}

int CountValuedLeaves(const FieldNode& node) {
    if (node.noValue) return 0;
    if (node.children.empty()) return 1;
    int count = 0;
    for (const auto& child : node.children) count += CountValuedLeaves(*child);
    return count;
}

std::unique_ptr<FieldNode> CopyFieldTree(const FieldNode& node) {
    std::unordered_map<const FieldNode*, FieldNode*> copies;
    std::unique_ptr<FieldNode> top = CopySubtree(node, copies);
    // A source field inside the copied subtree maps to its copy; one outside
    // it would tie the copy to the original tree, so it is dropped.
    for (const auto& pair : copies) {
        const FieldNode* source = pair.first->childSeparator.sourceField;
        auto found = source != nullptr ? copies.find(source) : copies.end();
        if (found != copies.end()) SetSourceField(*pair.second, found->second);
    }
    return top;
}

PreparedFieldTree::PreparedFieldTree(std::unique_ptr<FieldNode> root, const DedicatedFunctions* functions)
    : preparedRoot(std::move(root)) {
    std::vector<const FieldNode*> nodes;
    std::vector<const FieldNode*> pending{preparedRoot.get()};
    while (!pending.empty()) {
        const FieldNode* node = pending.back();
        pending.pop_back();
        if (node != preparedRoot.get()) nodes.push_back(node);
        for (const auto& child : node->children) pending.push_back(child.get());
    }
    // A parent is always made before its children, and siblings in list
    // order, so copies made in this order can simply be appended.
    std::sort(nodes.begin(), nodes.end(), ByCreationOrder());
    std::unordered_map<const FieldNode*, int> indexOf{{preparedRoot.get(), kRootIndex}};
    for (size_t i = 0; i < nodes.size(); ++i) indexOf[nodes[i]] = static_cast<int>(i);
    auto index = [&](const FieldNode* node) {
        const auto found = node != nullptr ? indexOf.find(node) : indexOf.end();
        return found != indexOf.end() ? found->second : kNoNode;
    };
    entries.reserve(nodes.size());
    for (const FieldNode* node : nodes) {
        Entry entry{node, index(node->parent), index(node->childSeparator.sourceField), {}, 0};
        for (const auto& ref : node->premiseRefs) entry.premiseRefs.emplace_back(index(ref.first), ref.second);
        entries.push_back(std::move(entry));
    }
    for (const Entry& entry : entries) {
        for (const auto& ref : entry.premiseRefs) {
            if (ref.first == kRootIndex) ++rootDependentCount;
            if (ref.first >= 0) ++entries[static_cast<size_t>(ref.first)].dependentCount;
        }
    }
    // Room for every compiled pattern at once: no grown-out blocks left
    // behind among the ones that runs allocate.
    size_t regExRules = 0;
    for (const FieldNode* node : nodes) {
        for (const ValidationRule& rule : node->validationRules) regExRules += !RegExPattern(rule).empty();
    }
    rulePatterns.reserve(regExRules);
    ResolveDeclaredNames(indexOf, functions);
}

void PreparedFieldTree::ResolveDeclaredNames(const std::unordered_map<const FieldNode*, int>& indexOf,
                                             const DedicatedFunctions* functions) {
    // Counted as CopyChildrenTo returns the nodes: the root first.
    const std::function<int(std::string_view)> resolve = [&](std::string_view name) {
        const FieldNode* field = FindField(name, preparedRoot.get());
        return field != nullptr ? indexOf.at(field) - kRootIndex : kNoSuchField;
    };
    std::vector<FieldNode*> pending{preparedRoot.get()};
    while (!pending.empty()) {
        FieldNode* node = pending.back();
        pending.pop_back();
        node->premiseIndex = Prepare(node->premise, resolve);
        node->location.postProcess.KeepIn(kept);
        node->childSeparator.separators.KeepIn(kept);
        for (LocationOption& option : node->location.options) {
            option.premiseIndex = Prepare(option.declared().premise, resolve);
            option.KeepDeclarationIn(kept);
            option.startSeparator.alternatives.KeepIn(kept);
            option.endSeparator.alternatives.KeepIn(kept);
        }
        for (ValidationRule& rule : node->validationRules) {
            rule.firstFieldIndex = resolve(FirstRequiredName(rule));
            rule.premiseIndex = Prepare(rule.premise, resolve);
            rule.patternIndex = PrepareRulePattern(rule);
            if (functions) rule.function = functions->Find(rule.functionName);
        }
        for (const auto& child : node->children) pending.push_back(child.get());
    }
}

int PreparedFieldTree::Prepare(const std::string& premise, const std::function<int(std::string_view)>& resolve) {
    if (premise.empty()) return kPremiseNotPrepared;
    premises.push_back(PreparePremise(premise, resolve));
    return static_cast<int>(premises.size() - 1);
}

// Compiled as a match by the rule's text would compile it, through the
// shared cache: the same code, so the same remembered matches.
int PreparedFieldTree::PrepareRulePattern(const ValidationRule& rule) {
    const std::string_view pattern = RegExPattern(rule);
    if (pattern.empty()) return kPatternNotPrepared;
    const std::string text(pattern);
    rulePatterns.push_back({text, FullMatchPattern(text)});
    return static_cast<int>(rulePatterns.size() - 1);
}

std::vector<FieldNode*> PreparedFieldTree::CopyChildrenTo(FieldNode& root) const {
    std::vector<FieldNode*> copies;
    copies.reserve(entries.size() + 1);
    copies.push_back(&root);
    auto resolve = [&](int index) { return copies[static_cast<size_t>(index - kRootIndex)]; };
    root.children.reserve(root.children.size() + preparedRoot->children.size());
    root.dependents.reserve(root.dependents.size() + rootDependentCount);
    uint64_t creationNumber = ReserveCreationNumbers(entries.size());
    for (const Entry& entry : entries) {
        FieldNode& parent = *resolve(entry.parent);
        FieldNode* copy = AppendNewChild(parent, *entry.node, parent.owner, creationNumber++);
        // Most fields are leaves: no call for their empty lists.
        if (!entry.node->children.empty()) copy->children.reserve(entry.node->children.size());
        copy->dependents.reserve(entry.dependentCount);
        copy->premiseRefs.reserve(entry.premiseRefs.size());
        copies.push_back(copy);
    }
    // References may point to nodes made later, so they are wired last.
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        FieldNode& copy = *resolve(static_cast<int>(i));
        if (entry.sourceField != kNoNode) SetSourceField(copy, resolve(entry.sourceField));
        for (const auto& ref : entry.premiseRefs) {
            if (ref.first == kNoNode) continue;
            FieldNode* referenced = resolve(ref.first);
            copy.premiseRefs[referenced] = ref.second;
            referenced->dependents.insert(&copy);
        }
    }
    return copies;
}

void RemoveGroupingChildren(CCodeTemplate& spec, FieldNode& node) {
    if (node.isGrouping) {
        if (!node.children.empty()) spec.declaredFields.clear();
        node.children.clear();
        node.extraInfo.clear();
    }
    for (auto& child : node.children) RemoveGroupingChildren(spec, *child);
}

void LeaveTemplate(FieldNode& node) {
    node.owner = nullptr;
    node.hasVoteEntry = false;
    for (auto& child : node.children) LeaveTemplate(*child);
}

}  // namespace sft
}  // namespace korvanto
