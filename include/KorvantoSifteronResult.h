// Result interfaces of KorvantoSifteron, on the core library's
// reference-counted bases.
//
// Ownership: an item or list lives as long as the core library's reference
// count keeps it; Retain adds a reference and Release drops one. Texts an
// item returns point into the item and stay valid while it lives.
#pragma once

#include "KorvantoCore.h"
#include "sifteron_export.h"

#include <vector>

namespace korvanto {
namespace sft {

class SFT_API CParsedResultItem : public basic_structures::CCapturedResultItem {
public:
    CParsedResultItem() = default;
    CParsedResultItem(const CParsedResultItem&) = default;
    CParsedResultItem& operator=(const CParsedResultItem&) = default;

    virtual const char* GetJsonString() const = 0;
    virtual const char* GetCodeType() const = 0;
    // Null when no field has that dotted path (names compared without
    // regard to ASCII case) or the field has no value.
    virtual const char* GetFieldValue(const char* fieldPath) const = 0;
    // 0 none, 1 succeeded, 2 failed.
    virtual int GetFieldMappingStatus(const char* fieldPath) const = 0;
    virtual int GetFieldValidationStatus(const char* fieldPath) const = 0;
    virtual const char* GetFieldRawValue(const char* fieldPath) const = 0;

protected:
    virtual ~CParsedResultItem() = default;
};

}  // namespace sft
}  // namespace korvanto
