// The plain functions of the result interface.
#include "KorvantoSifteronResult.h"

#include "parser/result/parsed_result_imp.h"

using korvanto::KVRef;
using korvanto::basic_structures::KTRItemBase;
using korvanto::basic_structures::ResultImpBase;
using korvanto::sft::CParsedResultItem;

namespace {

// The core's item record holds the item in its third pointer-sized member.
const CParsedResultItem* ItemOfRecord(const void* record) {
    if (!record) return nullptr;
    return static_cast<const CParsedResultItem*>(static_cast<void* const*>(record)[2]);
}

}  // namespace

extern "C" {

SFT_API const char* SFT_PRI_GetFieldValue(const void* record, const char* fieldPath) {
    const CParsedResultItem* item = ItemOfRecord(record);
    return item ? item->GetFieldValue(fieldPath) : nullptr;
}

SFT_API const char* SFT_PRI_GetFieldRawValue(const void* record, const char* fieldPath) {
    const CParsedResultItem* item = ItemOfRecord(record);
    return item ? item->GetFieldRawValue(fieldPath) : nullptr;
}

SFT_API int SFT_PRI_GetFieldMappingStatus(const void* record, const char* fieldPath) {
    const CParsedResultItem* item = ItemOfRecord(record);
    return item ? item->GetFieldMappingStatus(fieldPath) : 0;
}

SFT_API int SFT_PRI_GetFieldValidationStatus(const void* record, const char* fieldPath) {
    const CParsedResultItem* item = ItemOfRecord(record);
    return item ? item->GetFieldValidationStatus(fieldPath) : 0;
}

SFT_API void* SFT_CreateParsedResult(const std::vector<KTRItemBase*>* items, const ResultImpBase* source) {
    auto* list = new korvanto::sft::ParsedResultImp(source);
    if (items)
        for (KTRItemBase* item : *items) list->AddResultItem(KVRef<KTRItemBase>(item));
    return static_cast<ResultImpBase*>(list);
}

}  // extern "C"
