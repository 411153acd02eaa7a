#include "parser/engine/template_run.h"

#include "parser/engine/candidate_search.h"
#include "parser/engine/conflicts.h"
#include "parser/engine/field_tree.h"
#include "parser/engine/json_access.h"
#include "parser/engine/json_content.h"
#include "parser/engine/map_tables.h"
#include "parser/engine/premise.h"
#include "parser/engine/processing_steps.h"
#include "parser/engine/text_utils.h"
#include "parser/engine/validation.h"
#include "parser/spec/field_declarations.h"
#include "parser/spec/json_reader.h"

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
    const OffsetReference& start = option.startReference;
    const OffsetReference& end = option.endReference;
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

void ReadJsonKeysOfFields(const Json::Value& fields, JsonKeyMap& keyMap) {
    for (const Json::Value* declaration : ElementsOf(fields)) CollectJsonKeys(keyMap, *declaration);
}

// Renames the content's member names after the declared fields, parses it
// and mirrors the document in the tree.
int ReadJsonContent(CCodeTemplate& spec, const Json::Value& fields) {
    std::string text = spec.root->rawValue;
    JsonKeyMap keyMap;
    ReadJsonKeysOfFields(fields, keyMap);
    RenameJsonKeys(keyMap, text);
    Json::Value document;
    if (!ParseJsonText(text, document)) return kJsonContentInvalid;
    return FillFromJson(spec, document, *spec.root);
}

}  // namespace

bool IsPlausibleCodeText(const std::string& text) {
    int highBytes = 0;
    for (const char byte : text) {
        if (static_cast<unsigned char>(byte) >= 0x80 && ++highBytes > kMaxHighBytes) return false;
    }
    if (text.empty()) return true;
    const long long percent = static_cast<long long>(highBytes) * 100 / static_cast<long long>(text.size());
    return percent <= kMaxHighBytePercent;
}

void ReadXmlAttributes(CCodeTemplate& spec, const std::string& text) {
    for (const std::string& match : RegexSearchAll(text, "[\\w]+?=\"[\\s\\S]*?\"")) {
        const size_t equals = match.find("=\"");
        const size_t position = text.find(match);
        if (equals == std::string::npos || position == std::string::npos || match.size() < equals + 3) continue;
        XmlAttribute attribute;
        // Equal attribute texts share the position of the first.
        const bool blankBefore = position > 0 && text[position - 1] == ' ';
        attribute.start = static_cast<int>(blankBefore ? position - 1 : position);
        attribute.end = attribute.start + 1 + static_cast<int>(match.size());
        attribute.name = match.substr(0, equals);
        attribute.value = match.substr(equals + 2, match.size() - equals - 3);
        attribute.rawValue = attribute.value;
        spec.xmlAttributes.push_back(std::move(attribute));
    }
}

int CheckFieldReferences(CCodeTemplate& spec, FieldNode& node) {
    if (node.fieldName.find('.') != std::string::npos) return kFieldReferenceInvalid;
    if (HasInvalidPositionOption(node)) return kFieldReferenceInvalid;
    RecordReferencedFields(node);
    if (ChildOptionClaimsSeparatorSide(node)) return kFieldReferenceInvalid;
    for (const auto& child : node.children) {
        const int code = CheckFieldReferences(spec, *child);
        if (code != 0) return code;
    }
    return 0;
}

void DeleteUndeclaredChildren(CCodeTemplate& spec, FieldNode& node) {
    for (size_t i = node.children.size(); i-- > 0;) {
        if (!node.children[i]->isDeclared) DeleteChild(node, i);
    }
    for (const auto& child : node.children) DeleteUndeclaredChildren(spec, *child);
}

void AnalyseUnits(CCodeTemplate& spec) {
    int unitLength = 0;
    int minCount = 0;
    int maxCount = 0;
    if (!AnalyseCodeFeaturePattern(spec, unitLength, minCount, maxCount) || unitLength == 0) return;
    const long long length = static_cast<long long>(spec.root->rawValue.size());
    if (length % unitLength != 0) return;
    const long long units = length / unitLength;
    if (units < minCount || units > maxCount) return;
    CodeFeatureCounts& counts = spec.featureCounts;
    counts.patternApplies = true;
    counts.unitCount = static_cast<int>(units);
    counts.unitLength = unitLength;
    counts.fewerThanMax = units != maxCount;
    for (const auto& child : spec.root->children) {
        for (const LocationOption& option : child->location.options) {
            if (option.lengthOfInterest == unitLength) child->fitsPatternUnit = true;
        }
    }
}

int CCodeTemplate::Extract(Json::Value fields, Json::Value preProcess, std::string& message) {
    message.clear();
    int code = RunPreProcess(*this, preProcess, message);
    if (code != 0) return code;
    if (!IsPlausibleCodeText(root->rawValue)) return kNotCodeText;

    const std::string fieldsText = fields.toStyledString();
    if (fieldsText.find("XMLKey") != std::string::npos) ReadXmlAttributes(*this, root->rawValue);
    if (fieldsText.find("JSONKey") != std::string::npos) {
        code = ReadJsonContent(*this, fields);
        if (code != 0) return code;
    }

    BuildFieldTree(*root, fields);
    code = CheckFieldReferences(*this, *root);
    if (code != 0) return code;
    DeleteUndeclaredChildren(*this, *root);
    AnalyseUnits(*this);

    SearchCandidates(*this, *root);
    for (const auto& child : root->children) ClearWeakFields(*this, *child);
    ValidateField(*this, *root, false);
    ResolveConflicts(*this, *root);
    RemoveGroupingChildren(*this, *root);
    MapFieldTree(*this, *root);
    UpdateExtraInfo(*root);
    EraseVoteEntries(*this, *root);
    message = "OK";
    return 0;
}

}  // namespace sft
}  // namespace korvanto
