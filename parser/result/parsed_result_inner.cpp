#include "parser/result/parsed_result_inner.h"

#include "parser/engine/field_tree.h"
#include "parser/engine/validation.h"
#include "parser/result/result_json.h"

namespace korvanto {
namespace sft {

CParsedResultInner::CParsedResultInner(CCodeTemplate& spec)
    : CParsedResultInner(std::move(spec.root), spec.specification.codeType, spec.codeFeatureMatch) {}

CParsedResultInner::CParsedResultInner(std::unique_ptr<FieldNode> tree, std::string type, int featureMatch)
    : root(std::move(tree)), codeType(std::move(type)), codeFeatureMatch(featureMatch) {
    SetCapturedItem(this);
}

CParsedResultInner::CParsedResultInner(const CParsedResultInner& source)
    : CParsedResultItem(source),
      KTRItemBase(source),
      root(source.root ? CopyFieldTree(*source.root) : nullptr),
      codeType(source.codeType),
      jsonText(source.JsonText()),
      codeFeatureMatch(source.codeFeatureMatch) {
    std::call_once(jsonMade, [] {});  // the copied text is this item's text
    SetCapturedItem(this);
}

CParsedResultInner::~CParsedResultInner() {
    // The tree goes first, before the texts and the core's record.
    root.reset();
}

const std::string& CParsedResultInner::JsonText() const {
    std::call_once(jsonMade, [this] { jsonText = BuildResultJson(*this); });
    return jsonText;
}

const char* CParsedResultInner::GetJsonString() const { return JsonText().c_str(); }

const basic_structures::CCapturedResultItem* CParsedResultInner::GetReferencedItem() const {
    const KTRItemBase* referenced = GetReferencedItemBase();
    return referenced ? referenced->GetCapturedItem() : nullptr;
}

basic_structures::CCapturedResultItem* CParsedResultInner::Clone() const {
    return (new CParsedResultInner(*this))->Retain();
}

const FieldNode* CParsedResultInner::FindByPath(const char* fieldPath) const {
    if (!fieldPath || !root) return nullptr;
    return FindField(fieldPath, static_cast<const FieldNode*>(root.get()));
}

const char* CParsedResultInner::GetFieldValue(const char* fieldPath) const {
    const FieldNode* field = FindByPath(fieldPath);
    return field && !field->noValue ? field->value.c_str() : nullptr;
}

const char* CParsedResultInner::GetFieldRawValue(const char* fieldPath) const {
    const FieldNode* field = FindByPath(fieldPath);
    return field && !field->noValue ? field->rawValue.c_str() : nullptr;
}

int CParsedResultInner::GetFieldMappingStatus(const char* fieldPath) const {
    const FieldNode* field = FindByPath(fieldPath);
    return field ? field->mappingStatus : kStatusNone;
}

// Unlike the JSON text, rules that were all left at 0 count as passed here.
int CParsedResultInner::GetFieldValidationStatus(const char* fieldPath) const {
    const FieldNode* field = FindByPath(fieldPath);
    if (!field || field->validationRules.empty()) return kStatusNone;
    return FieldValidationSummary(*field) == kStatusFailed ? kStatusFailed : kStatusSucceeded;
}

}  // namespace sft
}  // namespace korvanto
