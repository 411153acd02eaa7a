// Operations on the field tree of one template run: building and copying
// nodes, lookup by dotted name, applying candidates, resetting and clearing
// fields, the uncovered-text gaps and the counts that the scores use.
#pragma once

#include "parser/engine/premise.h"
#include "parser/engine/records.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace korvanto {
namespace sft {

class DedicatedFunctions;

// A new last child of parent, built with parent's owner. This and the other
// operations that change a tree's shape empty the owner's declaredFields.
FieldNode* AppendChild(FieldNode& parent);
// Destroys the child at index (with its subtree) and removes it from the list.
void DeleteChild(FieldNode& parent, size_t index);
// Records that dependent's premise or reference fields name referenced:
// adds 1 to the count (creating it at 1) and keeps the dependents mirror.
void AddPremiseReference(FieldNode& dependent, FieldNode& referenced);
// Sets node's child-separator source, keeping it valid for the source's life.
void SetSourceField(FieldNode& node, FieldNode* source);

// Dotted path, ASCII case ignored; the first segment is searched depth-first
// from start, each further one among the children (or the items' children of
// an item array). Null when any segment is not found or name is empty.
FieldNode* FindField(std::string_view name, FieldNode* start);
const FieldNode* FindField(std::string_view name, const FieldNode* start);
// The field of a name that the declarations resolved to index (kNoSuchField:
// to none): taken from declared (CCodeTemplate::declaredFields) while the
// tree keeps their shape, else found by name below root.
const FieldNode* DeclaredField(const std::vector<FieldNode*>& declared, int index, std::string_view name,
                               const FieldNode* root);

void ApplyCandidate(FieldNode& node, const Candidate& candidate);
// Applies the next candidate of the selected option, or switches to the best
// other option that still has one; false when none is left.
bool TakeNextCandidate(FieldNode& node);
// Prepares every descendant of field for a new location trial.
void ResetChildren(FieldNode& field);
// Empties the field and re-evaluates the fields whose premises name it,
// clearing those that fall below 40 in turn.
void ClearField(FieldNode& node);
void ClearSubtree(FieldNode& node);
// Until Finish, a cleared field's parent records its uncovered stretches
// once (before its own value changes, or at Finish) instead of after every
// clear: a run clears many fields of one parent in a row, and each record
// walks all the parent's children. Every field's stretches come out as
// without it. Meanwhile nothing may read extraInfo or destroy spec's nodes.
class DeferredGapUpdates {
public:
    explicit DeferredGapUpdates(CCodeTemplate& spec);
    // Records the stretches that wait and ends the deferral.
    void Finish();
    // Ends the deferral; without Finish (an error left the run) nothing is
    // recorded.
    ~DeferredGapUpdates();
    DeferredGapUpdates(const DeferredGapUpdates&) = delete;
    DeferredGapUpdates& operator=(const DeferredGapUpdates&) = delete;

private:
    CCodeTemplate& spec;
};
// Records the stretches of node that wait, from the state that the last
// clear below it left: before something reads them, or changes node's value
// or its children's spans.
void RecordPendingGaps(FieldNode& node);
// Records in extraInfo the stretches of the value that no child covers.
void UpdateExtraInfo(FieldNode& node);
// The field has options but was located to nothing.
bool FoundNothing(const FieldNode& node);
// (passed, rated) over the descendants' rule results; (-1, -1) for a leaf.
std::pair<int, int> CountRuleResults(const FieldNode& node);
int CountExpectedDescendants(const FieldNode& node);
int CountValuedLeaves(const FieldNode& node);
// Deep copy of the subtree; premise references are not copied and the copy
// holds no vote entries.
std::unique_ptr<FieldNode> CopyFieldTree(const FieldNode& node);
void RemoveGroupingChildren(CCodeTemplate& spec, FieldNode& node);
// Detaches every node of the subtree from its template, which may then die
// before the nodes: they name neither it nor their entries in its vote
// table, which then goes whole instead of entry by entry.
void LeaveTemplate(FieldNode& node);

// A declared field tree kept once and copied into every run: the children of
// its root, with the source fields and premise references among them. Read-
// only once made, so any number of runs may copy it at once.
class PreparedFieldTree {
public:
    // Takes a root whose nodes have no owner and will not change, resolves
    // its validation rules' first required fields (and their functions
    // among functions, when given) and prepares its premises. It keeps the
    // options' declarations, the separator texts and the fields' step lists,
    // which copies read while the tree lives.
    explicit PreparedFieldTree(std::unique_ptr<FieldNode> root, const DedicatedFunctions* functions = nullptr);
    // Appends copies of the children below root, made with root's owner and
    // in the order the originals were made, so that walks in creation order
    // come out as they would over a tree read for the run itself. Returns
    // root and the copies, in the order that the rules' indexes count.
    std::vector<FieldNode*> CopyChildrenTo(FieldNode& root) const;
    // The premise whose place its owner keeps in premiseIndex; null when
    // there is no such place.
    const PreparedPremise* PremiseAt(int index) const {
        return index >= 0 && static_cast<size_t>(index) < premises.size() ? &premises[static_cast<size_t>(index)]
                                                                          : nullptr;
    }
    // The compiled pattern whose place a "RegEx" rule keeps in patternIndex;
    // null when there is no such place or it holds another pattern than
    // text.
    const FullMatchPattern* RulePatternAt(int index, std::string_view text) const {
        if (index < 0 || static_cast<size_t>(index) >= rulePatterns.size()) return nullptr;
        const RulePattern& kept = rulePatterns[static_cast<size_t>(index)];
        return std::string_view(kept.text) == text ? &kept.pattern : nullptr;
    }

private:
    static constexpr int kRootIndex = -1;
    static constexpr int kNoNode = -2;
    struct Entry {
        const FieldNode* node;
        int parent;       // index into entries, or kRootIndex
        int sourceField;  // index, kRootIndex or kNoNode
        std::vector<std::pair<int, int>> premiseRefs;  // (index, count)
        size_t dependentCount;  // entries whose premiseRefs name this one
    };

    void ResolveDeclaredNames(const std::unordered_map<const FieldNode*, int>& indexOf,
                              const DedicatedFunctions* functions);
    int Prepare(const std::string& premise, const std::function<int(std::string_view)>& resolve);
    int PrepareRulePattern(const ValidationRule& rule);

    std::unique_ptr<FieldNode> preparedRoot;
    // The options' declarations, their separator texts, the child
    // separators' texts and the "PostProcess" step lists, which the copies
    // read without owning.
    std::vector<std::shared_ptr<const void>> kept;
    std::vector<Entry> entries;  // every node below the root, in creation order
    size_t rootDependentCount = 0;
    std::vector<PreparedPremise> premises;
    struct RulePattern {
        std::string text;
        FullMatchPattern pattern;
    };
    std::vector<RulePattern> rulePatterns;
};

}  // namespace sft
}  // namespace korvanto
