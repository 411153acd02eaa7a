#include "parser/engine/template_run.h"

#include "parser/engine/candidate_search.h"
#include "parser/engine/conflicts.h"
#include "parser/engine/field_tree.h"
#include "parser/engine/json_access.h"
#include "parser/engine/json_content.h"
#include "parser/engine/locator.h"
#include "parser/engine/map_tables.h"
#include "parser/engine/premise.h"
#include "parser/engine/processing_steps.h"
#include "parser/engine/text_utils.h"
#include "parser/engine/validation.h"
#include "parser/spec/field_declarations.h"
#include "parser/spec/json_reader.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace korvanto {
namespace sft {

namespace {

// Code texts with more high bytes than this are taken for binary data.
constexpr int kMaxHighBytes = 9;
constexpr int kMaxHighBytePercent = 9;

constexpr unsigned char kChildSeparatorAtStart = 1;

FieldNode& TopOf(FieldNode& node) {
    FieldNode* top = &node;
    while (top->parent) top = top->parent;
    return *top;
}

// A span counted from the parent's end that starts at or after it, or one
// counted from the parent's start that ends at or before it, lies outside.
bool ReachesOutsideParent(const FieldNode& node, const LocationOption& option) {
    if (!node.parent) return false;
    const std::string& parentName = node.parent->fieldName;
    const OffsetReference& start = option.declared().startReference;
    const OffsetReference& end = option.declared().endReference;
    const bool startOutside =
        !start.referenceField.empty() && start.referenceField == parentName && !start.fromStart && start.offset >= 0;
    const bool endOutside =
        !end.referenceField.empty() && end.referenceField == parentName && end.fromStart && end.offset <= 0;
    return startOutside || endOutside;
}

bool HasInvalidPositionOption(const FieldNode& node) {
    for (const LocationOption& option : node.location.options) {
        if (option.kind != OPT_POSITION) continue;
        if (option.lengthOfInterest == kInvalidLengthOfInterest) return true;
        if (ReachesOutsideParent(node, option)) return true;
    }
    return false;
}

void RecordReferencedFields(FieldNode& node) {
    FieldNode& top = TopOf(node);
    for (const LocationOption& option : node.location.options) {
        if (option.kind != OPT_POSITION) continue;
        for (const std::string& name : SplitPremise(option)) {
            FieldNode* referenced = FindField(name, &top);
            if (referenced && referenced != &top && !node.premiseRefs.count(referenced))
                AddPremiseReference(node, *referenced);
        }
    }
}

// The child separator fills one side of every child option; an option that
// declares its own separator on that side contradicts it.
bool ChildOptionClaimsSeparatorSide(const FieldNode& node) {
    if (!node.hasChildSeparator) return false;
    const bool atStart = node.childSeparator.position == kChildSeparatorAtStart;
    for (const auto& child : node.children) {
        for (const LocationOption& option : child->location.options) {
            if (option.kind != OPT_POSITION) continue;
            if (atStart ? option.startSeparator.isSet : option.endSeparator.isSet) return true;
        }
    }
    return false;
}

bool IsWordByte(char byte) {
    const unsigned char c = static_cast<unsigned char>(byte);
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

struct AttributeText {
    size_t start;   // first byte of the name
    size_t equals;  // the "=" of '="'
    size_t end;     // after the closing quote
};

// The successive matches of the pattern [\w]+?="[\s\S]*?" (a run of word
// bytes, '="', the value up to the next quote), found by one pass over the
// text: a regular-expression engine spends time quadratic in the length of a
// run of word bytes on it.
std::vector<AttributeText> FindAttributeTexts(const std::string& text) {
    std::vector<AttributeText> found;
    size_t from = 0;
    for (;;) {
        const size_t equals = text.find("=\"", from);
        if (equals == std::string::npos) break;
        size_t start = equals;
        while (start > from && IsWordByte(text[start - 1])) --start;
        if (start == equals) {
            from = equals + 1;  // no name before it
            continue;
        }
        const size_t close = text.find('"', equals + 2);
        if (close == std::string::npos) break;  // no later attribute can close either
        found.push_back({start, equals, close + 1});
        from = close + 1;
    }
    return found;
}

// Where each attribute text first occurs in the text. An occurrence of
// name="value" is a '="' whose next quote closes exactly the value and whose
// preceding word bytes end with the name, so every occurrence is indexed by
// a hash of the value and of each ending of those word bytes: one pass over
// the text instead of one search per attribute.
class FirstOccurrences {
public:
    explicit FirstOccurrences(const std::string& text_) : text(text_) {
        for (size_t equals = text.find("=\""); equals != std::string::npos; equals = text.find("=\"", equals + 1)) {
            const size_t close = text.find('"', equals + 2);
            if (close == std::string::npos) break;
            const uint64_t value = HashBytes(text.data() + equals + 2, close - (equals + 2));
            uint64_t name = kHashSeed;
            for (size_t length = 1; length <= equals && IsWordByte(text[equals - length]); ++length) {
                name = HashStep(name, text[equals - length]);
                firstStarts.emplace(Key{value, name, length}, equals - length);
            }
        }
    }

    size_t Find(const std::string& attribute, size_t nameLength, size_t ownEnd) const {
        const uint64_t value = HashBytes(attribute.data() + nameLength + 2, attribute.size() - nameLength - 3);
        uint64_t name = kHashSeed;
        for (size_t i = nameLength; i-- > 0;) name = HashStep(name, attribute[i]);
        const auto found = firstStarts.find(Key{value, name, nameLength});
        if (found != firstStarts.end() && text.compare(found->second, attribute.size(), attribute) == 0)
            return found->second;
        // Only a hash collision gets here.
        return std::string_view(text.data(), ownEnd).find(attribute);
    }

private:
    static constexpr uint64_t kHashSeed = 1469598103934665603ULL;
    static uint64_t HashStep(uint64_t hash, char byte) {
        return (hash ^ static_cast<unsigned char>(byte)) * 1099511628211ULL;
    }
    static uint64_t HashBytes(const char* bytes, size_t length) {
        uint64_t hash = kHashSeed;
        for (size_t i = 0; i < length; ++i) hash = HashStep(hash, bytes[i]);
        return hash;
    }
    struct Key {
        uint64_t value;
        uint64_t name;  // of the name read backwards from the '='
        size_t nameLength;
        bool operator==(const Key& other) const {
            return value == other.value && name == other.name && nameLength == other.nameLength;
        }
    };
    struct KeyHash {
        size_t operator()(const Key& key) const { return key.value * 31 + key.name * 17 + key.nameLength; }
    };

    const std::string& text;
    std::unordered_map<Key, size_t, KeyHash> firstStarts;
};

// Renames the content's member names after the declared fields, parses it
// and mirrors the document in the tree.
int ReadJsonContent(CCodeTemplate& spec, const PreparedDeclarations& declarations) {
    std::string text = spec.root->rawValue;
    RenameJsonKeys(declarations.jsonKeys, text);
    Json::Value document;
    if (!ParseJsonText(text, document)) return kJsonContentInvalid;
    return FillFromJson(spec, document, *spec.root, declarations.contentDepth);
}

int CheckReferencesBelow(FieldNode& node) {
    if (node.fieldName.find('.') != std::string::npos) return kFieldReferenceInvalid;
    if (HasInvalidPositionOption(node)) return kFieldReferenceInvalid;
    RecordReferencedFields(node);
    if (ChildOptionClaimsSeparatorSide(node)) return kFieldReferenceInvalid;
    for (const auto& child : node.children) {
        const int code = CheckReferencesBelow(*child);
        if (code != 0) return code;
    }
    return 0;
}

void DeleteUndeclaredBelow(FieldNode& node) {
    // One pass for any number of undeclared members; the list is whole again
    // before the undeclared subtrees die.
    std::vector<std::unique_ptr<FieldNode>> declared;
    std::vector<std::unique_ptr<FieldNode>> undeclared;
    for (auto& child : node.children) (child->isDeclared ? declared : undeclared).push_back(std::move(child));
    node.children = std::move(declared);
    undeclared.clear();
    for (const auto& child : node.children) DeleteUndeclaredBelow(*child);
}

// Reads the declarations into the tree below root, checks its references and
// removes what no declaration reached; 0 or the check's code.
int DeclareFields(FieldNode& root, const Json::Value& fields) {
    BuildFieldTree(root, fields);
    const int code = CheckReferencesBelow(root);
    if (code == 0) DeleteUndeclaredBelow(root);
    return code;
}

// Whether runs read what was prepared at load: both halves or neither, as a
// template filled otherwise has none.
bool RunsPrepared(const CCodeTemplateBase& loaded) {
    return loaded.preparedDeclarations && loaded.preparedPreProcess;
}

// What a run does once its root holds the pre-processed code text.
int RunOverCodeText(CCodeTemplate& spec, const PreparedDeclarations& declarations, std::string& message) {
    FieldNode& root = *spec.root;
    if (!IsPlausibleCodeText(root.rawValue)) return kNotCodeText;

    if (declarations.mentionsXmlKey) ReadXmlAttributes(spec, root.rawValue);
    int code = 0;
    if (declarations.mentionsJsonKey) {
        code = ReadJsonContent(spec, declarations);
        if (code != 0) return code;
    }
    if (declarations.tree) {
        spec.separators.NumberAfter(declarations.separatorNumbers);
        // The prepared indexes tell where names lead only in a tree of
        // the declarations' shape, made from the loaded specification's
        // declarations (which keep the prepared premises).
        const bool bare = root.children.empty() && &declarations == spec.specification.preparedDeclarations.get();
        std::vector<FieldNode*> copied = declarations.tree->CopyChildrenTo(root);
        if (bare) spec.declaredFields = std::move(copied);
        code = declarations.referenceCode;
    } else {
        code = DeclareFields(root, declarations.fields);
    }
    if (code != 0) return code;
    AnalyseUnits(spec);

    SearchCandidates(spec, root);
    DeferredGapUpdates clearing(spec);
    for (const auto& child : root.children) ClearWeakFields(spec, *child);
    clearing.Finish();
    ValidateField(spec, root, false);
    ResolveConflicts(spec, root);
    RemoveGroupingChildren(spec, root);
    MapFieldTree(spec, root);
    UpdateExtraInfo(root);
    // The tree leaves with the result.
    LeaveTemplate(root);
    spec.declaredFields.clear();
    message = "OK";
    return 0;
}

}  // namespace

PreparedDeclarations::PreparedDeclarations(const Json::Value& fields_, const DedicatedFunctions* functions)
    : fields(fields_) {
    const std::string styled = fields.toStyledString();
    mentionsXmlKey = styled.find("XMLKey") != std::string::npos;
    mentionsJsonKey = styled.find("JSONKey") != std::string::npos;
    if (mentionsJsonKey) {
        for (const Json::Value* declaration : ElementsOf(fields)) CollectJsonKeys(jsonKeys, *declaration);
        // The declarations reach at most two levels of content per level of
        // "ChildFields" (an item array adds its items), so the texts of
        // deeper members are never read: they are removed as undeclared
        // before any field is located. Leaving them out keeps a deeply
        // nested record from costing its size once per level.
        contentDepth = 2 * DeclarationDepth(fields) + 1;
        return;
    }
    // The tree's nodes have no owner: they are never located themselves.
    auto root = std::make_unique<FieldNode>(nullptr);
    root->fieldName = kRootFieldName;
    referenceCode = DeclareFields(*root, fields);
    separatorNumbers = NumberDeclaredSeparators(*root);
    tree = std::make_unique<PreparedFieldTree>(std::move(root), functions);
}

bool IsPlausibleCodeText(const std::string& text) {
    // Eight bytes at a time: a high byte is one with its top bit set, and
    // most texts have none.
    constexpr uint64_t kTopBits = 0x8080808080808080ULL;
    int highBytes = 0;
    size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        uint64_t word;
        std::memcpy(&word, text.data() + at, 8);
        for (word &= kTopBits; word != 0; word &= word - 1) ++highBytes;
        if (highBytes > kMaxHighBytes) return false;
    }
    for (; at < text.size(); ++at) {
        if (static_cast<unsigned char>(text[at]) >= 0x80 && ++highBytes > kMaxHighBytes) return false;
    }
    if (text.empty()) return true;
    const long long percent = static_cast<long long>(highBytes) * 100 / static_cast<long long>(text.size());
    return percent <= kMaxHighBytePercent;
}

void ReadXmlAttributes(CCodeTemplate& spec, const std::string& text) {
    const std::vector<AttributeText> found = FindAttributeTexts(text);
    if (found.empty()) return;
    // Equal attribute texts share the position of the first.
    const FirstOccurrences firstOccurrences(text);
    for (const AttributeText& attributeText : found) {
        const std::string match = text.substr(attributeText.start, attributeText.end - attributeText.start);
        const size_t equals = attributeText.equals - attributeText.start;
        const size_t position = firstOccurrences.Find(match, equals, attributeText.end);
        XmlAttribute attribute;
        const bool blankBefore = position > 0 && text[position - 1] == ' ';
        attribute.start = static_cast<int>(blankBefore ? position - 1 : position);
        attribute.end = attribute.start + 1 + static_cast<int>(match.size());
        attribute.name = match.substr(0, equals);
        attribute.value = match.substr(equals + 2, match.size() - equals - 3);
        attribute.rawValue = attribute.value;
        spec.xmlAttributes.push_back(std::move(attribute));
    }
}

int CheckFieldReferences(CCodeTemplate&, FieldNode& node) { return CheckReferencesBelow(node); }

void DeleteUndeclaredChildren(CCodeTemplate&, FieldNode& node) { DeleteUndeclaredBelow(node); }

void AnalyseUnits(CCodeTemplate& spec) {
    // The analysis made at load costs the run the pattern steps that
    // making it here would: what the parse may still match stays the same.
    const CCodeTemplateBase& loaded = spec.specification;
    const CodeFeatureUnits pattern = loaded.featureUnits ? *loaded.featureUnits : AnalyseCodeFeatureUnits(loaded);
    if (loaded.featureUnits && !ChargePatternSteps(pattern.patternSteps)) return;
    const int unitLength = pattern.unitLength;
    if (!pattern.found || unitLength == 0) return;
    const long long length = static_cast<long long>(spec.root->rawValue.size());
    if (length % unitLength != 0) return;
    const long long units = length / unitLength;
    if (units < pattern.minCount || units > pattern.maxCount) return;
    CodeFeatureCounts& counts = spec.featureCounts;
    counts.patternApplies = true;
    counts.unitCount = static_cast<int>(units);
    counts.unitLength = unitLength;
    counts.fewerThanMax = units != pattern.maxCount;
    for (const auto& child : spec.root->children) {
        for (const LocationOption& option : child->location.options) {
            if (option.lengthOfInterest == unitLength) child->fitsPatternUnit = true;
        }
    }
}

int CCodeTemplate::Extract(std::string& message) {
    const CCodeTemplateBase& loaded = specification;
    if (RunsPrepared(loaded))
        return Run(*loaded.preparedDeclarations, *loaded.preparedPreProcess, message);
    return Extract(loaded.fields, loaded.preProcess, message);
}

int CCodeTemplate::Extract(const Json::Value& fields, const Json::Value& preProcess, std::string& message) {
    return Run(PreparedDeclarations(fields), PreProcessPlan(preProcess), message);
}

int CCodeTemplate::Run(const PreparedDeclarations& declarations, const PreProcessPlan& preProcess,
                       std::string& message) {
    message.clear();
    const int code = RunPreProcess(*this, preProcess, message);
    if (code != 0) return code;
    return RunOverCodeText(*this, declarations, message);
}

int PreProcessForRun(const CCodeTemplateBase& loaded, const std::string& text, PreProcessedText& out,
                     std::string& message) {
    message.clear();
    if (RunsPrepared(loaded))
        return PreProcessCodeText(loaded, *loaded.preparedPreProcess, text, out.codeText, out.codeFeatureMatch,
                                  message);
    return PreProcessCodeText(loaded, PreProcessPlan(loaded.preProcess), text, out.codeText, out.codeFeatureMatch,
                              message);
}

int ExtractPreProcessed(CCodeTemplate& spec, PreProcessedText preProcessed, std::string& message) {
    spec.SetCodeText(std::move(preProcessed.codeText));
    spec.codeFeatureMatch = preProcessed.codeFeatureMatch;
    const CCodeTemplateBase& loaded = spec.specification;
    if (RunsPrepared(loaded))
        return RunOverCodeText(spec, *loaded.preparedDeclarations, message);
    return RunOverCodeText(spec, PreparedDeclarations(loaded.fields), message);
}

}  // namespace sft
}  // namespace korvanto
