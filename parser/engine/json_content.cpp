#include "parser/engine/json_content.h"

#include "parser/engine/field_tree.h"
#include "parser/engine/json_access.h"
#include "parser/spec/json_reader.h"

#include <json/writer.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <vector>

namespace korvanto {
namespace sft {

namespace {

std::string StringMember(const Json::Value& object, const char* key) {
    std::string text;
    ReadString(object, key, text);
    return text;
}

// Only the first option of a declaration names its JSON key.
std::string FirstOptionJsonKey(const Json::Value& declaration) {
    const Json::Value* location = FindMember(declaration, "Location");
    if (!location) return std::string();
    const Json::Value* options = FindMember(*location, "Options");
    if (!options) return std::string();
    const std::vector<const Json::Value*> elements = ElementsOf(*options);
    return elements.empty() ? std::string() : StringMember(*elements.front(), "JSONKey");
}

// The compact form without blanks or a final line feed. Text from 0x80 up is
// written as it is: a sealed record signs its canonical JSON text, which
// keeps UTF-8 unescaped, and no stray byte is lost.
std::string CompactText(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value);
}

std::string FixedSixDecimals(double value) {
    const int length = std::snprintf(nullptr, 0, "%f", value);
    if (length <= 0) return std::string();
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    std::snprintf(buffer.data(), buffer.size(), "%f", value);
    return std::string(buffer.data(), static_cast<size_t>(length));
}

void Fill(CCodeTemplate& spec, const Json::Value& value, FieldNode& node, int textDepth);

void FillItems(CCodeTemplate& spec, const Json::Value& array, FieldNode& node, int textDepth) {
    node.isItemArray = true;
    for (Json::ArrayIndex k = 0; k < array.size(); ++k) {
        FieldNode* item = AppendChild(node);
        item->fieldName = node.fieldName + "-" + std::to_string(k + 1);
        Fill(spec, array[k], *item, textDepth - 1);
    }
}

void FillMembers(CCodeTemplate& spec, const Json::Value& object, FieldNode& node, int textDepth) {
    // Member names come out in byte order.
    for (const std::string& name : object.getMemberNames()) {
        FieldNode* child = AppendChild(node);
        child->fieldName = name;
        Fill(spec, object[name], *child, textDepth - 1);
    }
}

std::string TextOf(const Json::Value& value) {
    switch (value.type()) {
        case Json::intValue:
            // Beyond the 32-bit range the full decimal value is kept.
            return std::to_string(value.asLargestInt());
        case Json::realValue:
            return FixedSixDecimals(value.asDouble());
        case Json::stringValue:
            return value.asString();
        default:
            // Arrays, objects, null, booleans and unsigned values.
            return CompactText(value);
    }
}

// Below textDepth the nodes keep their names but no texts.
void Fill(CCodeTemplate& spec, const Json::Value& value, FieldNode& node, int textDepth) {
    if (textDepth >= 0) node.rawValue = TextOf(value);
    if (value.isArray() && !value.empty() && value[0].isObject()) {
        FillItems(spec, value, node, textDepth);
    } else if (value.isObject()) {
        FillMembers(spec, value, node, textDepth);
    }
    node.value = node.rawValue;
}

}  // namespace

void CollectJsonKeys(JsonKeyMap& keyMap, const Json::Value& declaration) {
    const std::string fieldName = StringMember(declaration, "FieldName");
    if (fieldName.empty()) return;
    const std::string key = FirstOptionJsonKey(declaration);
    if (!key.empty()) keyMap.emplace(key, fieldName);
    const Json::Value* children = FindMember(declaration, "ChildFields");
    if (!children) return;
    for (const Json::Value* child : ElementsOf(*children)) CollectJsonKeys(keyMap, *child);
}

void RenameJsonKeys(const JsonKeyMap& keyMap, std::string& text) {
    for (const auto& pair : keyMap) {
        const std::string& key = pair.first;
        const std::string& fieldName = pair.second;
        if (key == fieldName) continue;
        const std::string quoted = "\"" + key + "\":";
        // Searching on after each renamed name, rather than from the start,
        // keeps a field name that itself holds the quoted key from renaming
        // its own output for ever; building a new text keeps it one pass.
        std::string renamed;
        size_t copied = 0;
        for (size_t at = text.find(quoted); at != std::string::npos; at = text.find(quoted, copied)) {
            renamed.append(text, copied, at + 1 - copied);
            renamed += fieldName;
            copied = at + 1 + key.size();
        }
        if (copied == 0) continue;
        renamed.append(text, copied, std::string::npos);
        text.swap(renamed);
    }
}

int FillFromJson(CCodeTemplate& spec, const Json::Value& value, FieldNode& node, int textDepth) {
    Fill(spec, value, node, textDepth);
    return 0;
}

int DeclarationDepth(const Json::Value& declarations) {
    int depth = 0;
    for (const Json::Value* declaration : ElementsOf(declarations)) {
        const Json::Value* children = FindMember(*declaration, "ChildFields");
        depth = std::max(depth, 1 + (children ? DeclarationDepth(*children) : 0));
    }
    return depth;
}

}  // namespace sft
}  // namespace korvanto
