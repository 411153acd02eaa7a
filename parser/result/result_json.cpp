#include "parser/result/result_json.h"

#include "common/json_text.h"

#include "parser/engine/validation.h"
#include "parser/result/parsed_result_inner.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace korvanto {
namespace sft {

namespace {

void AddStatuses(const FieldNode& field, Json::Value& out) {
    const int validation = FieldValidationSummary(field);
    if (validation == kStatusFailed)
        out["ValidationStatus"] = "VS_FAILED";
    else if (validation == kStatusSucceeded)
        out["ValidationStatus"] = "VS_SUCCEEDED";
    if (field.mappingStatus == kStatusSucceeded)
        out["MappingStatus"] = "MS_SUCCEEDED";
    else if (field.mappingStatus == kStatusFailed)
        out["MappingStatus"] = "MS_FAILED";
}

// Entries come out in ascending position, the map's own order.
void AddExtraInfo(const std::map<int, std::string>& extraInfo, Json::Value& out) {
    for (const auto& entry : extraInfo) {
        Json::Value info(Json::objectValue);
        info["InfoString"] = entry.second;
        if (entry.first >= 0) info["Position"] = std::to_string(entry.first);
        out["ExtraInfo"].append(std::move(info));
    }
}

std::vector<const FieldNode*> ChildrenBySpan(const FieldNode& field) {
    std::vector<const FieldNode*> sorted;
    sorted.reserve(field.children.size());
    for (const auto& child : field.children) sorted.push_back(child.get());
    std::stable_sort(sorted.begin(), sorted.end(), [](const FieldNode* a, const FieldNode* b) {
        if (a->spanStart != b->spanStart) return a->spanStart < b->spanStart;
        return a->spanEnd < b->spanEnd;
    });
    return sorted;
}

// Items keep their tree order; an item without any valued child adds nothing.
void AppendItems(const FieldNode& field, Json::Value& out) {
    for (const auto& item : field.children) {
        Json::Value element = FieldToJson(*item, true);
        if (element.isNull() || (element.isArray() && element.empty())) continue;
        out["ChildFields"].append(std::move(element));
    }
}

// An item's children become the item's own array; a field's children go into
// the single array of its "ChildFields".
void AppendChildren(const FieldNode& field, bool isItem, Json::Value& out) {
    Json::Value collected(Json::arrayValue);
    for (const FieldNode* child : ChildrenBySpan(field)) {
        if (child->noValue) continue;
        Json::Value object = FieldToJson(*child, false);
        if (isItem)
            out.append(std::move(object));
        else
            collected.append(std::move(object));
    }
    if (!collected.empty()) out["ChildFields"].append(std::move(collected));
}

}  // namespace

Json::Value FieldToJson(const FieldNode& field, bool isItem) {
    if (!isItem && field.noValue) return Json::Value();
    Json::Value out;
    if (!isItem) {
        out["FieldName"] = field.fieldName;
        out["Value"] = field.value;
        if (field.rawValue != field.value) out["RawValue"] = field.rawValue;
    }
    if (field.isItemArray)
        AppendItems(field, out);
    else
        AppendChildren(field, isItem, out);
    // An item is written as a bare array, which has no place for keys.
    if (!isItem) {
        AddStatuses(field, out);
        AddExtraInfo(field.extraInfo, out);
    }
    return out;
}

std::string BuildResultJson(const CParsedResultInner& result) {
    Json::Value document(Json::objectValue);
    if (const FieldNode* root = result.Root()) {
        for (const auto& child : root->children) {
            Json::Value object = FieldToJson(*child, false);
            if (!object.isNull()) document["ResultInfo"].append(std::move(object));
        }
        AddExtraInfo(root->extraInfo, document);
    }
    document["CodeType"] = result.CodeTypeText();
    // jsoncpp's styled form, as toStyledString prints it, without losing the
    // bytes after a stray UTF-8 lead byte. The settings are made once and
    // only read after that.
    static const Json::StreamWriterBuilder styled;
    return WriteJsonKeepingBytes(styled, document) + '\n';
}

}  // namespace sft
}  // namespace korvanto
