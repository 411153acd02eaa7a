// The result item of one parse: its field tree, code type and JSON text.
//
// Ownership: the item owns its field tree outright and lives as long as the
// core library's reference count keeps it (it starts at 0: a single Release
// ends an item nobody retained). The parse road deletes losing candidates
// directly before anybody else has seen them.
//
// The JSON text is made from the tree when it is first asked for, so that a
// host that reads fields only, and every losing candidate, never pays for it.
// The tree does not change after construction, so the text is the same
// whenever it is made; threads that ask for it at once share the one text.
#pragma once

#include "KorvantoSifteronResult.h"
#include "parser/engine/records.h"

#include <memory>
#include <mutex>
#include <string>

namespace korvanto {
namespace sft {

class CParsedResultInner : public CParsedResultItem, public basic_structures::KTRItemBase {
public:
    static constexpr int kItemType = 32;

    // Takes the template's tree; the template no longer frees it.
    explicit CParsedResultInner(CCodeTemplate& spec);
    // A result over a tree built elsewhere (for instance a copy).
    CParsedResultInner(std::unique_ptr<FieldNode> root, std::string codeType, int codeFeatureMatch);
    CParsedResultInner& operator=(const CParsedResultInner&) = delete;
    ~CParsedResultInner() override;

    int GetType() const override { return kItemType; }
    int GetItemType() const override { return kItemType; }
    const CCapturedResultItem* GetReferencedItem() const override;
    const char* GetOriginName() const override { return GetOriginNameText(); }
    const char* GetTaskName() const override { return GetTaskNameText(); }
    CCapturedResultItem* Retain() override { return RetainCache(); }
    void Release() override { ReleaseCache(); }
    // A separate copy carrying one reference.
    CCapturedResultItem* Clone() const override;

    const char* GetJsonString() const override;
    const char* GetCodeType() const override { return codeType.c_str(); }
    const char* GetFieldValue(const char* fieldPath) const override;
    int GetFieldMappingStatus(const char* fieldPath) const override;
    int GetFieldValidationStatus(const char* fieldPath) const override;
    const char* GetFieldRawValue(const char* fieldPath) const override;

    const FieldNode* Root() const { return root.get(); }
    const std::string& CodeTypeText() const { return codeType; }
    int CodeFeatureMatch() const { return codeFeatureMatch; }

private:
    CParsedResultInner(const CParsedResultInner& source);
    // The field a host's path names, or null (a null path names nothing).
    const FieldNode* FindByPath(const char* fieldPath) const;
    const std::string& JsonText() const;

    std::unique_ptr<FieldNode> root;
    std::string codeType;
    mutable std::once_flag jsonMade;
    mutable std::string jsonText;  // written once, under jsonMade
    int codeFeatureMatch = 0;
};

}  // namespace sft
}  // namespace korvanto
