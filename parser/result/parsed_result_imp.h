// The list of result items behind CParsedResult, on the core library's list
// record. Made only by SFT_CreateParsedResult; ends through its own count.
#pragma once

#include "KorvantoSifteronResult.h"

namespace korvanto {
namespace sft {

class ParsedResultImp : public CParsedResult, public basic_structures::ResultImpBase {
public:
    explicit ParsedResultImp(const ResultImpBase* source);
    ParsedResultImp(const ParsedResultImp&) = delete;
    ParsedResultImp& operator=(const ParsedResultImp&) = delete;
    ~ParsedResultImp() override = default;

    const char* GetSourceId() const override { return GetSourceIdText(); }
    intptr_t GetSourceTag() const override { return reinterpret_cast<intptr_t>(GetSourceTagValue()); }
    int GetItemsCount() const override { return static_cast<int>(GetResultItems().size()); }
    const CParsedResultItem* GetItem(int index) const override;
    int RemoveItem(const CParsedResultItem* item) override { return RemoveResultItem(item); }
    bool HasItem(const CParsedResultItem* item) const override { return HasResultItem(item); }
    int GetErrorCode() const override { return GetErrorCodeValue(); }
    const char* GetErrorString() const override { return GetErrorText(); }
    const CParsedResultItem* operator[](int index) const override { return GetItem(index); }
    CParsedResult* Retain() override;
    void Release() override { ReleaseCache(); }
    int AddItem(const CParsedResultItem* item) override;
};

}  // namespace sft
}  // namespace korvanto
