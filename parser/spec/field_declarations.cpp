#include "parser/spec/field_declarations.h"

#include "common/json_text.h"
#include "parser/engine/field_tree.h"
#include "parser/engine/json_access.h"
#include "parser/engine/processing_steps.h"
#include "parser/engine/validation.h"
#include "parser/spec/json_reader.h"

#include <json/writer.h>

#include <string>

namespace korvanto {
namespace sft {

namespace {

// The member's compact text with a final line feed, as jsoncpp's fast writer
// prints it, but with every byte of its strings kept.
std::string CompactTextWithLineFeed(const Json::Value& member) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return WriteJsonKeepingBytes(builder, member) + '\n';
}

constexpr int kNoSeparatorPosition = -1;
// Position of the extraInfo entry that keeps an undeclared JSON member.
constexpr int kUndeclaredMemberPosition = -1;

bool IsObjectOrNull(const Json::Value& value) { return value.isObject() || value.isNull(); }

void ReadOffsetReference(LocationOption& option, const Json::Value& element) {
    OffsetReference reference;
    std::string text;
    ReadString(element, "ReferenceField", reference.referenceField);
    if (ReadString(element, "OffsetFrom", text)) reference.fromStart = text != "RefFieldStringEnd";
    const bool isEnd = ReadString(element, "OffsetTo", text) && text == "ThisFieldStringEnd";
    ReadInt(element, "Offset", reference.offset);
    (isEnd ? option.Declare().endReference : option.Declare().startReference) = reference;
}

void ReadSeparator(LocationOption& option, const Json::Value& element) {
    OptionSeparator separator;
    std::string text;
    const bool isEnd = ReadString(element, "Position", text) && text == "End";
    const Json::Value* included = FindMember(element, "IncludedInField");
    if (included != nullptr && included->isBool()) separator.includedInField = included->asBool();
    const Json::Value* alternatives = FindMember(element, "Options");
    if (alternatives != nullptr && alternatives->isArray()) {
        for (const Json::Value* alternative : ElementsOf(*alternatives)) {
            if (alternative->isString()) separator.alternatives.push_back(alternative->asString());
        }
    }
    ReadString(element, "RegEx", separator.regEx);
    separator.isSet = true;
    (isEnd ? option.endSeparator : option.startSeparator) = separator;
}

void ReadValidation(FieldNode& node, const Json::Value& declaration) {
    const Json::Value* rules = FindMember(declaration, "Validation");
    if (rules == nullptr || !rules->isArray()) return;
    for (const Json::Value* entry : ElementsOf(*rules)) {
        ValidationRule rule;
        ParseValidationRule(rule, *entry);
        node.validationRules.push_back(rule);
        node.hasValidation = true;
    }
}

// The "ChildFieldSeparator" keys after a valid "Position"; false without one.
bool ReadChildSeparator(FieldNode& node, const Json::Value& separator) {
    std::string position;
    if (!ReadString(separator, "Position", position) || (position != "Start" && position != "End")) return false;
    ChildFieldSeparator& childSeparator = node.childSeparator;
    childSeparator.position = position == "Start" ? 1 : 0;
    const Json::Value* included = FindMember(separator, "IncludedInField");
    if (included != nullptr && included->isBool()) childSeparator.includedInField = included->asBool();
    std::string text;
    if (ReadString(separator, "DefaultSeparator", text)) childSeparator.separators.push_back(text);
    if (ReadString(separator, "SourceField", text)) {
        FieldNode* top = &node;
        while (top->parent != nullptr) top = top->parent;
        SetSourceField(node, FindField(text, top));
    }
    childSeparator.isSet = true;
    node.hasChildSeparator = true;
    return true;
}

FieldNode* ChildNamed(FieldNode& node, const std::string& name) {
    for (const auto& child : node.children) {
        if (child->fieldName == name) return child.get();
    }
    return nullptr;
}

void CopyItemLocation(const FieldNode& array, FieldNode& item) {
    item.location.options = array.location.options;
    item.location.postProcess = array.location.postProcess;
    item.location.combinationType = array.location.combinationType;
    item.location.selectedOption = array.location.selectedOption;
    item.location.isReliable = array.location.isReliable;
}

// Every item of an item array is declared by the same declarations; its
// children take the item's number as a suffix.
int BuildItems(FieldNode& node, const Json::Value& declarations) {
    int result = -1;
    int number = 0;
    for (const auto& item : node.children) {
        ++number;
        CopyItemLocation(node, *item);
        item->isDeclared = true;
        result = BuildFieldTree(*item, declarations);
        for (const auto& child : item->children) child->fieldName += std::to_string(number);
    }
    return result;
}

// Children that no declaration named are removed; a member of the node's
// JSON content that they came from is kept as its compact text.
void RemoveUndeclaredChildren(FieldNode& node) {
    bool parsed = false;
    bool parsedOk = false;
    Json::Value content;
    size_t i = 0;
    while (i < node.children.size()) {
        if (node.children[i]->isDeclared) {
            ++i;
            continue;
        }
        // The node's text does not change here: read it once for all children.
        if (!parsed) {
            parsedOk = ParseJsonText(node.rawValue, content);
            parsed = true;
        }
        const std::string& name = node.children[i]->fieldName;
        const Json::Value* member =
            parsedOk && content.isObject() ? content.find(name.data(), name.data() + name.size()) : nullptr;
        if (member != nullptr) node.extraInfo.emplace(kUndeclaredMemberPosition, CompactTextWithLineFeed(*member));
        DeleteChild(node, i);
    }
}

}  // namespace

void ParseOption(LocationOption& option, const Json::Value& value) {
    ReadString(value, "PremiseOfOption", option.Declare().premise);
    if (ReadString(value, "XMLKey", option.Declare().xmlKey)) {
        option.kind = OPT_XML_KEY;
        return;
    }
    if (ReadString(value, "JSONKey", option.Declare().jsonKey)) {
        option.kind = OPT_JSON_KEY;
        return;
    }
    option.kind = OPT_POSITION;
    int length = 0;
    if (ReadInt(value, "LengthOfInterest", length)) {
        option.lengthOfInterest = length >= 1 ? length : kInvalidLengthOfInterest;
    }
    const Json::Value* references = FindMember(value, "OffsetReference");
    if (references != nullptr && references->isArray()) {
        for (const Json::Value* element : ElementsOf(*references)) ReadOffsetReference(option, *element);
    }
    const Json::Value* separators = FindMember(value, "Separator");
    if (separators != nullptr && separators->isArray()) {
        for (const Json::Value* element : ElementsOf(*separators)) ReadSeparator(option, *element);
    }
}

void ParseLocation(FieldLocation& location, const Json::Value& value) {
    std::string combination = "PriorityOrder";
    ReadString(value, "OptionCombinationType", combination);
    if (combination == "PriorityOrder") {
        location.combinationType = kCombinePriorityOrder;
    } else if (combination == "MutualVerification") {
        location.combinationType = kCombineMutualVerification;
    } else if (combination == "Voting") {
        location.combinationType = kCombineVoting;
    }
    const Json::Value* options = FindMember(value, "Options");
    if (options != nullptr) {
        for (const Json::Value* element : ElementsOf(*options)) {
            LocationOption option;
            ParseOption(option, *element);
            location.options.push_back(std::move(option));
        }
    }
    const Json::Value* steps = FindMember(value, "PostProcess");
    if (steps != nullptr && steps->isArray()) {
        for (const Json::Value* element : ElementsOf(*steps)) {
            ProcessingStep step;
            ParseProcessingSteps(step, *element);
            location.postProcess.push_back(std::move(step));
        }
    }
}

int ParseFieldDefinition(FieldNode& node, const Json::Value& declaration) {
    ReadString(declaration, "PremiseOfField", node.premise);
    const Json::Value* optional = FindMember(declaration, "IsFieldOptional");
    if (optional != nullptr && optional->isIntegral()) node.isOptional = optional->asDouble() != 0.0;
    const Json::Value* location = FindMember(declaration, "Location");
    if (location != nullptr) {
        ParseLocation(node.location, *location);
    } else if (FindMember(declaration, "ChildFields") != nullptr) {
        node.isGrouping = true;
    }
    ReadValidation(node, declaration);
    if (ReadString(declaration, "MapTableName", node.mapTableName)) node.mappingStatus = kStatusFailed;
    const Json::Value* separator = FindMember(declaration, "ChildFieldSeparator");
    if (separator != nullptr && IsObjectOrNull(*separator) && !ReadChildSeparator(node, *separator)) {
        return kNoSeparatorPosition;
    }
    const Json::Value* itemArray = FindMember(declaration, "IsItemArray");
    if (itemArray != nullptr && itemArray->isBool()) node.isItemArray = itemArray->asBool();
    return 0;
}

int BuildFieldTree(FieldNode& node, const Json::Value& declarations) {
    if (node.isItemArray) return BuildItems(node, declarations);
    int result = -1;
    for (const Json::Value* declaration : ElementsOf(declarations)) {
        std::string name;
        if (!ReadString(*declaration, "FieldName", name) || name.empty()) continue;
        FieldNode* child = ChildNamed(node, name);
        if (child == nullptr) {
            child = AppendChild(node);
            child->fieldName = name;
        }
        result = ParseFieldDefinition(*child, *declaration);
        child->isDeclared = true;
        const Json::Value* childDeclarations = FindMember(*declaration, "ChildFields");
        if (childDeclarations != nullptr) BuildFieldTree(*child, *childDeclarations);
    }
    RemoveUndeclaredChildren(node);
    return result;
}

}  // namespace sft
}  // namespace korvanto
