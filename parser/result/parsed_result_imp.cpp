#include "parser/result/parsed_result_imp.h"

namespace korvanto {
namespace sft {

namespace {

constexpr int kNullItem = -10002;

}  // namespace

ParsedResultImp::ParsedResultImp(const ResultImpBase* source) : ResultImpBase(source) {
    SetCProductResultPtr(static_cast<CParsedResult*>(this));
}

const CParsedResultItem* ParsedResultImp::GetItem(int index) const {
    const auto& items = GetResultItems();
    if (index < 0 || static_cast<size_t>(index) >= items.size()) return nullptr;
    return dynamic_cast<const CParsedResultItem*>(items[static_cast<size_t>(index)].get());
}

CParsedResult* ParsedResultImp::Retain() {
    RetainCache();
    return static_cast<CParsedResult*>(GetCProductResultPtr());
}

// The list keeps a clone of its own; the clone's own reference is given back
// once the list holds one.
int ParsedResultImp::AddItem(const CParsedResultItem* item) {
    if (!item) return kNullItem;
    basic_structures::CCapturedResultItem* clone = item->Clone();
    if (!clone) return kNullItem;
    const int code = AddResultItemExternal(dynamic_cast<basic_structures::KTRItemBase*>(clone));
    clone->Release();
    return code;
}

}  // namespace sft
}  // namespace korvanto
