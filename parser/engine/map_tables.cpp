#include "parser/engine/map_tables.h"

#include <string>

namespace korvanto {
namespace sft {

int ApplyMapTable(const CCodeTemplate& spec, FieldNode& node) {
    const std::string* text = spec.specification.mapIndex.Find(node.mapTableName, node.value);
    if (text == nullptr) return -1;
    node.value = *text;
    return 0;
}

void MapFieldTree(const CCodeTemplate& spec, FieldNode& node) {
    if (node.mappingStatus != kStatusNone)
        node.mappingStatus = ApplyMapTable(spec, node) == 0 ? kStatusSucceeded : kStatusFailed;
    for (const auto& child : node.children) MapFieldTree(spec, *child);
}

}  // namespace sft
}  // namespace korvanto
