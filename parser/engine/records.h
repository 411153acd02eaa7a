// The plain records that the extraction engine shares: the per-parse
// template, the field tree's node with its location and child separator, the
// location options with their references, separators and candidates, the
// processing steps and the validation rules.
//
// Ownership: a CCodeTemplate owns its vote table and, until a result object
// takes it (std::move of `root`), the field tree. A FieldNode owns its
// children; every other node pointer in these records is a plain reference.
// The node operations (construction, destruction, copying, lookup, clearing)
// are declared in parser/engine/field_tree.h.
#pragma once

#include "parser/engine/processing_steps_memo.h"
#include "parser/engine/separator_index.h"
#include "parser/engine/shared_list.h"
#include "parser/engine/shared_text.h"
#include "parser/engine/text_utils.h"
#include "parser/engine/vote_table.h"
#include "parser/spec/code_template_base.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace korvanto {
namespace sft {

// Name of every field tree's root, which holds the whole pre-processed text.
inline constexpr char kRootFieldName[] = "fullCodeString";

class CCodeTemplate;
class FieldNode;
class LocationMemo;
struct PreparedDeclarations;
struct DedicatedFunction;
struct PreProcessPlan;

enum OptionKind : int {
    OPT_POSITION = 0,  // offset references, separators and a length
    OPT_XML_KEY = 1,   // the value of an XML attribute named xmlKey
    OPT_JSON_KEY = 2,  // the JSON member named jsonKey
};

enum ProcessingStepType : int {
    PST_NONE = 0,
    PST_SUBSTRING = 1,           // "Substring": start [, length]
    PST_REPLACE = 2,             // "Replace": search text, replacement
    PST_REPLACE_ALL = 3,         // "ReplaceAll": search text, replacement
    PST_TRIM = 4,                // "Trim": "1" or "0"
    PST_SEARCH_REGEX = 5,        // "SearchRegEx": pattern
    PST_SEARCH_ALL_COMBINE = 6,  // "SearchAllWithRegExAndCombine": pattern, joiner
    PST_FUNCTION = 7,            // "FunctionName": conversion export; "Parameters" kept, unused
};

// Combination types of a field's options.
constexpr int kCombinePriorityOrder = 0;
constexpr int kCombineMutualVerification = 1;
constexpr int kCombineVoting = 2;

// Validation and mapping statuses.
constexpr int kStatusNone = 0;
constexpr int kStatusSucceeded = 1;
constexpr int kStatusFailed = 2;

// Input types of a validation rule.
constexpr int kInputRawString = 0;  // "VIT_FIELD_RAW_STRING"
constexpr int kInputValue = 1;      // "VIT_FIELD_VALUE"

// A validation rule's first required field: not resolved in advance, or
// resolved to no field.
constexpr int kFieldNotResolved = -1;
constexpr int kNoSuchField = -2;
// An owner's premise that has no prepared form (premise.h): read its text.
constexpr int kPremiseNotPrepared = -1;
// A "RegEx" validation rule whose pattern was not compiled in advance.
constexpr int kPatternNotPrepared = -1;
// A validation rule whose first "fieldsplit" was not looked for in advance.
constexpr size_t kSplitNotLookedFor = static_cast<size_t>(-2);

// "LengthOfInterest" given below 1; the reference check rejects it.
constexpr int kInvalidLengthOfInterest = -10000;

struct XmlAttribute {
    int start = 0;  // one before the attribute when a blank precedes it
    int end = 0;
    std::string value;
    std::string name;
    std::string rawValue;
};

// Unit analysis of the code-feature pattern over one code text.
struct CodeFeatureCounts {
    bool fewerThanMax = false;
    bool patternApplies = false;
    int unitCount = 0;
    int unitLength = 0;
};

struct OffsetReference {
    std::string referenceField;  // "fullCodeString", the parent's name or a sibling's
    bool fromStart = true;       // false: counts from the referenced field's end
    int offset = 0;
};

struct OptionSeparator {
    OptionSeparator() = default;
    OptionSeparator(bool includedInField_, SeparatorTexts alternatives_, std::string regEx_, bool isSet_)
        : includedInField(includedInField_),
          alternatives(std::move(alternatives_)),
          regEx(std::move(regEx_)),
          isSet(isSet_) {}
    // Every run copies the declared options, and most declare no pattern:
    // its empty text is not copied.
    OptionSeparator(const OptionSeparator& other)
        : includedInField(other.includedInField), alternatives(other.alternatives), isSet(other.isSet) {
        if (!other.regEx.empty()) regEx = other.regEx;
    }
    OptionSeparator& operator=(const OptionSeparator&) = default;
    OptionSeparator(OptionSeparator&&) = default;
    OptionSeparator& operator=(OptionSeparator&&) = default;

    bool includedInField = false;
    SeparatorTexts alternatives;
    std::string regEx;  // used when alternatives is empty
    bool isSet = false;
};

// A candidate's rule statuses, one per rule of the field, in rule order.
// Candidates are copied all over the engine, mostly before validation has
// given them any: a copy of an empty list skips the vector's copy.
class RuleStatuses : public std::vector<int> {
public:
    using std::vector<int>::vector;
    RuleStatuses() = default;
    RuleStatuses(const RuleStatuses& other) : std::vector<int>() {
        if (!other.empty()) std::vector<int>::operator=(other);
    }
    RuleStatuses& operator=(const RuleStatuses& other) {
        if (other.empty()) {
            clear();
        } else {
            std::vector<int>::operator=(other);
        }
        return *this;
    }
    RuleStatuses(RuleStatuses&&) noexcept = default;
    RuleStatuses& operator=(RuleStatuses&&) noexcept = default;
};

struct Candidate {
    Candidate() = default;
    Candidate(std::string rawValue_, std::string value_, int spanStart_, int spanEnd_, int valueStart_,
              int valueEnd_, int separatorLength_)
        : rawValue(std::move(rawValue_)),
          // Mostly the value is the raw text: share its bytes.
          value(std::string_view(value_) == rawValue.view() ? rawValue : SharedText(std::move(value_))),
          spanStart(spanStart_),
          spanEnd(spanEnd_),
          valueStart(valueStart_),
          valueEnd(valueEnd_),
          separatorLength(separatorLength_) {}

    SharedText rawValue;
    SharedText value;
    int spanStart = 0;  // outer span, separators that belong to the field included
    int spanEnd = 0;
    int valueStart = 0;  // the bytes cut into rawValue
    int valueEnd = 0;
    int priority = 0;
    int voteTotal = 0;
    int passedRules = 0;
    int separatorLength = 0;
    RuleStatuses ruleStatuses;
    bool isDuplicate = false;
    bool isReliable = true;
};

// An option's candidates, best first. The applied candidate leaves the
// front of its list once per location and once per search trial: a start
// that moves past it costs nothing, where erasing it would move every other
// candidate down. A taken candidate is destroyed when the list is emptied.
class CandidateList {
public:
    using value_type = Candidate;
    using iterator = std::vector<Candidate>::iterator;
    using const_iterator = std::vector<Candidate>::const_iterator;

    CandidateList() = default;
    CandidateList(std::initializer_list<Candidate> list) : items_(list) {}
    // A copy holds the candidates not yet taken. The declared options that
    // every run copies hold none.
    CandidateList(const CandidateList& other) {
        if (!other.empty()) items_.assign(other.begin(), other.end());
    }
    CandidateList& operator=(const CandidateList& other) {
        if (this != &other) assign(other.begin(), other.end());
        return *this;
    }
    // A list moved from is empty, its start too.
    CandidateList(CandidateList&& other) noexcept
        : items_(std::move(other.items_)), start_(std::exchange(other.start_, 0)) {}
    CandidateList& operator=(CandidateList&& other) noexcept {
        if (this != &other) {
            items_ = std::move(other.items_);
            other.items_.clear();
            start_ = std::exchange(other.start_, 0);
        }
        return *this;
    }

    iterator begin() { return items_.begin() + static_cast<std::ptrdiff_t>(start_); }
    iterator end() { return items_.end(); }
    const_iterator begin() const { return items_.begin() + static_cast<std::ptrdiff_t>(start_); }
    const_iterator end() const { return items_.end(); }
    bool empty() const { return items_.size() == start_; }
    size_t size() const { return items_.size() - start_; }
    Candidate& front() { return items_[start_]; }
    const Candidate& front() const { return items_[start_]; }
    Candidate& back() { return items_.back(); }
    const Candidate& back() const { return items_.back(); }
    Candidate& operator[](size_t index) { return items_[start_ + index]; }
    const Candidate& operator[](size_t index) const { return items_[start_ + index]; }
    Candidate& at(size_t index) { return items_.at(CheckedPlace(index)); }
    const Candidate& at(size_t index) const { return items_.at(CheckedPlace(index)); }

    void clear() {
        items_.clear();
        start_ = 0;
    }
    // Room for count candidates besides those taken.
    void reserve(size_t count) { items_.reserve(start_ + count); }
    template <typename... Args>
    Candidate& emplace_back(Args&&... args) {
        return items_.emplace_back(std::forward<Args>(args)...);
    }
    void push_back(const Candidate& candidate) { items_.push_back(candidate); }
    void push_back(Candidate&& candidate) { items_.push_back(std::move(candidate)); }
    iterator erase(const_iterator first, const_iterator last) { return items_.erase(first, last); }
    template <typename It>
    void assign(It first, It last) {
        items_.assign(first, last);
        start_ = 0;
    }
    // The front candidate leaves the list; the list must not be empty.
    void TakeFront() { ++start_; }

private:
    size_t CheckedPlace(size_t index) const {
        if (index >= size()) throw std::out_of_range("no candidate at this index");
        return start_ + index;
    }

    std::vector<Candidate> items_;
    size_t start_ = 0;  // candidates before it were taken
};

// The texts that an option's declaration gives and no run changes.
struct OptionDeclaration {
    std::string premise;  // "PremiseOfOption"
    OffsetReference startReference;
    OffsetReference endReference;
    std::string jsonKey;
    std::string xmlKey;
    uint64_t number = 0;  // LocationOption::DeclarationNumber
};

struct LocationOption {
    // Read-only: the copies of one declared option share its texts.
    const OptionDeclaration& declared() const { return declaration.Read(); }
    // To change the texts, as declarations are read: a copy of its own
    // while they are shared, under a new number.
    OptionDeclaration& Declare() {
        OptionDeclaration& texts = declaration.Change();
        texts.number = NewDeclarationNumber();
        return texts;
    }
    // Names the texts as declared: options read the same texts, unchanged,
    // while their numbers are equal. 0 for the empty texts of an option
    // never declared.
    uint64_t DeclarationNumber() const { return declared().number; }
    // Hands the declaration's ownership to store, which must outlive every
    // copy of this option that is read (SharedValue::KeepIn).
    template <typename Store>
    void KeepDeclarationIn(Store& store) {
        declaration.KeepIn(store);
    }

    OptionKind kind = OPT_POSITION;
    int lengthOfInterest = -1;  // -1 none; kInvalidLengthOfInterest when given below 1
    OptionSeparator startSeparator;
    OptionSeparator endSeparator;
    CandidateList candidates;
    int score = 0;
    int premiseIndex = kPremiseNotPrepared;  // PreparedFieldTree::PremiseAt
    // Where the run's location memo (locator_memo.h) keeps this option's
    // states; the memo checks that the place is this option's.
    size_t locationSlot = SIZE_MAX;

private:
    // Unique in the process.
    static uint64_t NewDeclarationNumber();

    SharedValue<OptionDeclaration> declaration;
};

// A field's location options. Nearly every field declares one, and every
// run copies the declared tree and releases it again: a single option lives
// in the list itself, and only several take an allocation. Adding an option
// moves the others, as a vector's growth does.
class OptionList {
public:
    using value_type = LocationOption;
    using iterator = LocationOption*;
    using const_iterator = const LocationOption*;

    OptionList() = default;
    explicit OptionList(size_t count) { resize(count); }
    // The options of a vector, as a list made of them elsewhere.
    OptionList(std::vector<LocationOption> options) {
        if (options.size() == 1) {
            one_.emplace(std::move(options.front()));
        } else {
            many_ = std::move(options);
        }
    }
    OptionList(const OptionList& other) { CopyFrom(other); }
    OptionList& operator=(const OptionList& other) {
        if (this != &other) {
            clear();
            CopyFrom(other);
        }
        return *this;
    }
    // A list moved from is empty.
    OptionList(OptionList&& other) noexcept : one_(std::move(other.one_)), many_(std::move(other.many_)) {
        other.clear();
    }
    OptionList& operator=(OptionList&& other) noexcept {
        if (this != &other) {
            one_ = std::move(other.one_);
            many_ = std::move(other.many_);
            other.clear();
        }
        return *this;
    }

    iterator begin() { return one_ ? &*one_ : many_.data(); }
    iterator end() { return begin() + size(); }
    const_iterator begin() const { return one_ ? &*one_ : many_.data(); }
    const_iterator end() const { return begin() + size(); }
    size_t size() const { return one_ ? 1 : many_.size(); }
    bool empty() const { return size() == 0; }
    LocationOption& operator[](size_t index) { return begin()[index]; }
    const LocationOption& operator[](size_t index) const { return begin()[index]; }
    LocationOption& front() { return *begin(); }
    const LocationOption& front() const { return *begin(); }
    LocationOption& back() { return end()[-1]; }
    const LocationOption& back() const { return end()[-1]; }

    void clear() {
        one_.reset();
        many_.clear();
    }
    template <typename... Args>
    LocationOption& emplace_back(Args&&... args) {
        if (empty() && many_.capacity() == 0) return one_.emplace(std::forward<Args>(args)...);
        // Made first: the arguments may name an option of this list.
        LocationOption option(std::forward<Args>(args)...);
        Spill();
        return many_.emplace_back(std::move(option));
    }
    void push_back(const LocationOption& option) { emplace_back(option); }
    void push_back(LocationOption&& option) { emplace_back(std::move(option)); }
    void resize(size_t count) {
        if (count == size()) return;
        if (count == 0) {
            clear();
        } else if (count == 1 && !one_ && many_.empty()) {
            one_.emplace();
        } else {
            Spill();
            many_.resize(count);
        }
    }
    void assign(size_t count, const LocationOption& option) {
        const LocationOption copy(option);  // option may be one of this list's
        clear();
        if (count == 1) {
            one_.emplace(copy);
        } else {
            many_.assign(count, copy);
        }
    }

private:
    // Into an empty list.
    void CopyFrom(const OptionList& other) {
        if (other.one_) {
            one_.emplace(*other.one_);
        } else if (!other.many_.empty()) {
            many_ = other.many_;
        }
    }
    // The single option moves into the vector, which will hold the others.
    void Spill() {
        if (!one_) return;
        many_.reserve(2);
        many_.push_back(std::move(*one_));
        one_.reset();
    }

    std::optional<LocationOption> one_;  // when set, many_ is empty
    std::vector<LocationOption> many_;
};

// A "ReplaceAll" of one byte by one byte or by nothing works byte by byte:
// no occurrence can form anew and no budget is ever reached.
struct ByteRewrite {
    char search = 0;
    bool drops = false;  // nothing takes the byte's place
    char replacement = 0;
};

struct ProcessingStep {
    ProcessingStepType type = PST_NONE;
    std::vector<std::string> args;
    std::string functionName;  // PST_FUNCTION only
    // What the arguments mean, read once by PrepareStep instead of at every
    // text: the leading integers of a "Substring" or "Trim" step's first
    // two, and whether the step rewrites bytes one by one, and how.
    int64_t numbers[2] = {0, 0};
    bool rewritesBytes = false;
    ByteRewrite byteRewrite;
    // A search's pattern, compiled by PrepareStep; unmade: search by text.
    SearchPattern pattern;
};

struct ValidationRule {
    std::string type;            // "Checksum", "Certification", "RegEx", "Length" or other
    std::string requiredFields;  // names each followed by "fieldsplit"; a "RegEx" rule's pattern
    std::string functionName;
    std::string certificatePath;
    // Two bytes each, so that patternIndex takes no room of its own: every
    // run copies every rule, and a larger rule costs the allocator.
    int16_t status = kStatusNone;
    int16_t inputType = kInputRawString;
    // A "RegEx" rule's compiled pattern, kept by the prepared declarations
    // rather than by every run's copy of the rule: an index costs the copy
    // nothing, and it names nothing that a result could outlive.
    int patternIndex = kPatternNotPrepared;  // PreparedFieldTree::RulePatternAt
    std::string premise;  // "PremiseOfValidation"
    // Where the first required field sits among a run's declared fields
    // (CCodeTemplate::declaredFields), fixed when the declarations are
    // prepared; kFieldNotResolved: look it up by name.
    int firstFieldIndex = kFieldNotResolved;
    int premiseIndex = kPremiseNotPrepared;  // PreparedFieldTree::PremiseAt
    // Where requiredFields' first "fieldsplit" starts (npos: nowhere), found
    // as the rule is read: the rule runs many times a parse.
    size_t firstSplit = kSplitNotLookedFor;
    // functionName's entry among the functions the loaded specification
    // looked up, found as the declarations are prepared; null: look it up
    // by name.
    const DedicatedFunction* function = nullptr;
};

struct FieldLocation {
    OptionList options;
    SharedList<ProcessingStep> postProcess;
    int combinationType = kCombinePriorityOrder;
    int selectedOption = 0;  // index into options of the applied candidate's option
    bool isReliable = false;
};

struct ChildFieldSeparator {
    unsigned char position = 0;  // 1 "Start", 0 "End"
    bool includedInField = false;
    SeparatorTexts separators;
    std::string regEx;
    bool isSet = false;
    // Kept valid by SetSourceField: cleared when the source node is destroyed.
    FieldNode* sourceField = nullptr;
};

// Orders premise references by the nodes' creation, so that walks over them
// come out the same on every run of one input.
struct ByCreationOrder {
    bool operator()(const FieldNode* a, const FieldNode* b) const;
};

// A node's premise references (with their counts) or the nodes that refer
// to it, in creation order. A node has only a few, and every run copies
// them into a new tree and tears them down again: the first kRoom entries
// live in the node itself, and only a longer list takes one allocation.
// Adding or removing an entry moves the others, so no walk over the list may
// change it.
template <typename Entry, size_t kRoom>
class CreationOrderedList {
public:
    using value_type = Entry;
    using iterator = Entry*;
    using const_iterator = const Entry*;

    CreationOrderedList() = default;
    // The list points into itself, and it names nodes of one tree: it is
    // never copied or moved.
    CreationOrderedList(const CreationOrderedList&) = delete;
    CreationOrderedList& operator=(const CreationOrderedList&) = delete;

    iterator begin() { return data_; }
    iterator end() { return end_; }
    const_iterator begin() const { return data_; }
    const_iterator end() const { return end_; }
    bool empty() const { return end_ == data_; }
    size_t size() const { return static_cast<size_t>(end_ - data_); }
    void clear() { end_ = data_; }
    // Room for count entries, so that adding them allocates at most once.
    void reserve(size_t count) {
        if (count > Capacity()) Grow(count);
    }

    iterator find(const FieldNode* node) { return begin() + PlaceOf(node); }
    const_iterator find(const FieldNode* node) const { return begin() + PlaceOf(node); }
    size_t count(const FieldNode* node) const { return PlaceOf(node) != size() ? 1 : 0; }
    size_t erase(const FieldNode* node) {
        // A tree dies in creation order: each dying node is the first entry
        // of the lists that name it.
        const size_t place = !empty() && KeyOf(*data_) == node ? 0 : PlaceOf(node);
        if (place == size()) return 0;
        end_ = std::copy(data_ + place + 1, end_, data_ + place);
        return 1;
    }

protected:
    static const FieldNode* KeyOf(const FieldNode* node) { return node; }
    static const FieldNode* KeyOf(const std::pair<FieldNode*, int>& entry) { return entry.first; }
    // Where node's entry is or would go.
    size_t LowerBound(const FieldNode* node) const;
    // Where node's entry is; size() when there is none.
    size_t PlaceOf(const FieldNode* node) const {
        const size_t place = LowerBound(node);
        return place != size() && KeyOf(data_[place]) == node ? place : size();
    }
    Entry& InsertAt(size_t place, Entry entry) {
        if (size() == Capacity()) Grow(2 * Capacity());
        std::copy_backward(data_ + place, end_, end_ + 1);
        ++end_;
        return data_[place] = entry;
    }

private:
    size_t Capacity() const { return heap_ ? capacity_ : kRoom; }
    void Grow(size_t capacity) {
        auto grown = std::make_unique<Entry[]>(capacity);
        end_ = std::copy(data_, end_, grown.get());
        heap_ = std::move(grown);
        data_ = heap_.get();
        capacity_ = capacity;
    }

    // Like a vector's: walks read only these two.
    Entry* data_ = room_;  // room_ or heap_
    Entry* end_ = room_;
    Entry room_[kRoom] = {};
    std::unique_ptr<Entry[]> heap_;
    size_t capacity_ = 0;  // of heap_
};

// Nodes mostly refer to one or two fields (the parent, a sibling), and most
// are referred to by none or one; sourceFieldUsers is mostly empty.
class NodeSet : public CreationOrderedList<FieldNode*, 1> {
public:
    // False when node is in the set already.
    bool insert(FieldNode* node) {
        const size_t place = LowerBound(node);
        if (place != size() && *(begin() + place) == node) return false;
        InsertAt(place, node);
        return true;
    }
};

class NodeCountMap : public CreationOrderedList<std::pair<FieldNode*, int>, 2> {
public:
    // The count of node, made at 0 when node has none.
    int& operator[](FieldNode* node) {
        const size_t place = LowerBound(node);
        if (place == size() || (begin() + place)->first != node) return InsertAt(place, {node, 0}).second;
        return (begin() + place)->second;
    }
    int at(const FieldNode* node) const {
        const size_t place = PlaceOf(node);
        if (place == size()) throw std::out_of_range("no count for this node");
        return (begin() + place)->second;
    }
};

using PremiseRefMap = NodeCountMap;
using DependentSet = NodeSet;

class FieldNode {
public:
    // A node with every default; with an owner it is entered into the
    // owner's vote table.
    explicit FieldNode(CCodeTemplate* owner);
    // The same with a creation number reserved for it beforehand: a tree
    // copy numbers all its nodes at once.
    FieldNode(CCodeTemplate* owner, uint64_t creationNumber);
    // A copy of from's state without its links (parent, children, premise
    // references, dependents, source field, vote entry), numbered and
    // entered as the one above.
    FieldNode(const FieldNode& from, CCodeTemplate* owner, uint64_t creationNumber);
    // Destroys the subtree and removes every reference that other nodes hold
    // to this node (premise references, dependents, source fields, its vote
    // entry).
    ~FieldNode();
    FieldNode(const FieldNode&) = delete;
    FieldNode& operator=(const FieldNode&) = delete;

    std::string premise;  // "PremiseOfField"
    std::string fieldName;
    std::string rawValue;
    std::string value;
    FieldNode* parent = nullptr;
    FieldLocation location;
    std::vector<std::unique_ptr<FieldNode>> children;
    std::vector<ValidationRule> validationRules;
    std::string mapTableName;
    int mappingStatus = kStatusNone;
    std::map<int, std::string> extraInfo;  // uncovered stretches; -1: undeclared JSON member
    int valueStart = 0;
    int valueEnd = 0;
    int spanStart = -1;  // -1 never located; 0 and 0 cleared or reset
    int spanEnd = -1;
    bool isItemArray = false;
    ChildFieldSeparator childSeparator;
    int weight = 0;
    int premiseIndex = kPremiseNotPrepared;  // PreparedFieldTree::PremiseAt
    // Mirror of each other; change them only through AddPremiseReference.
    PremiseRefMap premiseRefs;
    DependentSet dependents;
    bool hasChildSeparator = false;
    bool isGrouping = false;
    bool isLocated = false;
    bool noValue = false;
    bool hasValidation = false;
    bool isDeclared = false;
    bool isExpected = true;
    bool isOptional = false;
    bool fitsPatternUnit = false;
    bool hasVoteEntry = false;
    bool extraInfoPending = false;  // see DeferredGapUpdates
    // The vote table that this node claimed and its slot there; only that
    // table reads and writes them.
    mutable const OptionVoteTable* voteTable = nullptr;
    mutable uint64_t voteTableSerial = 0;
    mutable OptionVoteTable::Slot* voteSlot = nullptr;
    CCodeTemplate* owner = nullptr;

    // Position of this node in the order of node creation in the process.
    uint64_t CreationNumber() const { return creationNumber; }

private:
    friend void SetSourceField(FieldNode& node, FieldNode* source);
    friend std::unique_ptr<FieldNode> CopyFieldTree(const FieldNode& node);

    uint64_t creationNumber;
    // Nodes whose childSeparator.sourceField is this node.
    NodeSet sourceFieldUsers;
};

inline bool ByCreationOrder::operator()(const FieldNode* a, const FieldNode* b) const {
    return a->CreationNumber() < b->CreationNumber();
}

template <typename Entry, size_t kRoom>
size_t CreationOrderedList<Entry, kRoom>::LowerBound(const FieldNode* node) const {
    // A tree copy adds every entry in creation order: each one goes last.
    if (empty() || ByCreationOrder()(KeyOf(*(end() - 1)), node)) return size();
    const auto at = std::lower_bound(begin(), end(), node, [](const Entry& entry, const FieldNode* key) {
        return ByCreationOrder()(KeyOf(entry), key);
    });
    return static_cast<size_t>(at - begin());
}

// The per-parse template: a loaded code specification together with the
// state of one run over one code text.
class CCodeTemplate : public CCodeTemplateBase {
public:
    // An empty template with its root "fullCodeString"; it is its own
    // specification.
    CCodeTemplate();
    // A per-parse template of a loaded specification: copies nothing of it,
    // not even its texts, and never its library reference; everything loaded
    // is read in place, so the loaded specification must outlive the run.
    explicit CCodeTemplate(const CCodeTemplateBase& base);
    // The same over text, which it reads in place and which must outlive
    // it. Its root is made only when the pre-processing has given the code
    // text: a run that fails before costs little.
    CCodeTemplate(const CCodeTemplateBase& base, const std::string& text);
    CCodeTemplate(const CCodeTemplate&) = delete;
    CCodeTemplate& operator=(const CCodeTemplate&) = delete;
    // Destroys a tree that was never handed over while the vote table still
    // exists.
    ~CCodeTemplate() override;

    // The run of the specification's "Fields" and pre-processing over input;
    // 0 ("OK" in message) or a negative code.
    int Extract(std::string& message);
    // The same run with the given "Fields" and pre-processing object.
    int Extract(const Json::Value& fields, const Json::Value& preProcess, std::string& message);
    // Gives the root, made first when there is none yet, the pre-processed
    // code text as its raw text and value.
    void SetCodeText(std::string text);

    // Read-only: any number of parses read one loaded specification at once.
    // Read what was loaded (texts such as codeType included) through it: the
    // members this template inherits are left empty unless it is its own
    // specification.
    const CCodeTemplateBase& specification;
    // Null in a run made over a text until its pre-processing gives the
    // code text (SetCodeText).
    std::unique_ptr<FieldNode> root;
    const std::string* inputText = nullptr;  // the code bytes, not owned; none when null
    int codeFeatureMatch = 0;  // 0 no pattern, 1 full match, 2 no match
    std::vector<XmlAttribute> xmlAttributes;
    CodeFeatureCounts featureCounts;
    OptionVoteTable votes;
    SeparatorIndex separators;
    StepResults stepResults;
    std::unique_ptr<LocationMemo> locations;  // locator_memo.h; made at the first location
    // The root and the declared fields copied below it, in the prepared
    // tree's order (field_tree.h); empty unless the tree has the shape that
    // the declarations gave it.
    std::vector<FieldNode*> declaredFields;
    // Set by DeferredGapUpdates (field_tree.h): the nodes whose gaps wait.
    bool defersGapUpdates = false;
    std::vector<FieldNode*> pendingGapUpdates;
    // Set while the template is destroyed: its vote table goes right after
    // the tree, so the dying nodes leave their entries in it.
    bool discardsVotes = false;

private:
    void BuildRoot();
    int Run(const PreparedDeclarations& declarations, const PreProcessPlan& preProcess, std::string& message);
};

}  // namespace sft
}  // namespace korvanto

// The vote table operations that read a node (inline, on every vote).
#include "parser/engine/vote_table_inline.h"
