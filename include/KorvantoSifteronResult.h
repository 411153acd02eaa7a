// Result interfaces of KorvantoSifteron, on the core library's
// reference-counted bases.
//
// Ownership: an item or list lives as long as the core library's reference
// count keeps it; Retain adds a reference and Release drops one. Texts an
// item returns point into the item and stay valid while it lives. A list made
// by SFT_CreateParsedResult holds its own reference on each of its items.
#pragma once

#include "KorvantoCore.h"
#include "sifteron_export.h"

#include <cstdint>
#include <vector>

namespace korvanto {
namespace sft {

// One parsed code: its field tree, code type and JSON text. GetType answers
// 32. Field paths are dotted names compared without regard to ASCII case; the
// first name is searched anywhere in the tree ("fullCodeString" is the whole
// code text), each further one among the children of the field found so far.
// The JSON text is made on the first request; any number of threads may read
// one item at once.
class SFT_API CParsedResultItem : public basic_structures::CCapturedResultItem {
protected:
    virtual ~CParsedResultItem() = default;

public:
    CParsedResultItem() = default;
    CParsedResultItem(const CParsedResultItem&) = default;
    CParsedResultItem& operator=(const CParsedResultItem&) = default;

    virtual const char* GetJsonString() const = 0;
    virtual const char* GetCodeType() const = 0;
    // Null when no field has that path or the field has no value.
    virtual const char* GetFieldValue(const char* fieldPath) const = 0;
    // 0 none, 1 succeeded, 2 failed; 0 when no field has that path.
    virtual int GetFieldMappingStatus(const char* fieldPath) const = 0;
    // 0 when no field has that path or it has no rules, 2 when a rule
    // failed, else 1.
    virtual int GetFieldValidationStatus(const char* fieldPath) const = 0;
    // Null when no field has that path or the field has no value.
    virtual const char* GetFieldRawValue(const char* fieldPath) const = 0;
};

// A list of result items with the source result's id, tag and error. Hosts
// call the virtual functions by their place in the table, the destructor
// first.
class SFT_API CParsedResult {
protected:
    virtual ~CParsedResult() = default;

public:
    CParsedResult() = default;
    CParsedResult(const CParsedResult&) = default;
    CParsedResult& operator=(const CParsedResult&) = default;

    virtual const char* GetSourceId() const = 0;
    virtual intptr_t GetSourceTag() const = 0;
    virtual int GetItemsCount() const = 0;
    // Null for an index out of range or an item that is not a parsed item.
    virtual const CParsedResultItem* GetItem(int index) const = 0;
    virtual int RemoveItem(const CParsedResultItem* item) = 0;
    virtual bool HasItem(const CParsedResultItem* item) const = 0;
    virtual int GetErrorCode() const = 0;
    virtual const char* GetErrorString() const = 0;
    virtual const CParsedResultItem* operator[](int index) const = 0;
    virtual CParsedResult* Retain() = 0;
    virtual void Release() = 0;
    // Adds a clone of the item; -10002 for null.
    virtual int AddItem(const CParsedResultItem* item) = 0;
};

}  // namespace sft
}  // namespace korvanto

extern "C" {

// record: a core-library item record of pointer-sized members whose third
// member holds a CParsedResultItem*. A null record or item gives null or 0.
SFT_API const char* SFT_PRI_GetFieldValue(const void* record, const char* fieldPath);
SFT_API const char* SFT_PRI_GetFieldRawValue(const void* record, const char* fieldPath);
SFT_API int SFT_PRI_GetFieldMappingStatus(const void* record, const char* fieldPath);
SFT_API int SFT_PRI_GetFieldValidationStatus(const void* record, const char* fieldPath);

// A new list (its ResultImpBase record, count 0) built from source, holding
// every element of items in order, null elements included. items may be null.
SFT_API void* SFT_CreateParsedResult(const std::vector<korvanto::basic_structures::KTRItemBase*>* items,
                                     const korvanto::basic_structures::ResultImpBase* source);

}  // extern "C"
