#include "parser/engine/map_tables.h"

#include "parser/engine/text_utils.h"

#include <string>
#include <vector>

namespace korvanto {
namespace sft {

namespace {

// A key "lo-hi" is a range of byte strings, both ends included; any other
// key matches its own bytes only.
bool KeyMatches(const std::string& key, const std::string& value) {
    const size_t dash = key.find('-');
    if (dash == std::string::npos) return key == value;
    const std::string low = key.substr(0, dash);
    const std::string high = key.substr(dash + 1);
    return low <= value && value <= high;
}

// An entry line is "keys text"; a line without a blank is both.
bool EntryMatches(const std::string& line, const std::string& value, std::string& text) {
    const size_t blank = line.find(' ');
    const std::string keys = blank == std::string::npos ? line : line.substr(0, blank);
    for (const std::string& key : SplitByChar(keys, ',')) {
        if (KeyMatches(key, value)) {
            text = blank == std::string::npos ? line : line.substr(blank + 1);
            return true;
        }
    }
    return false;
}

}  // namespace

int ApplyMapTable(const CCodeTemplate& spec, FieldNode& node) {
    const auto& tables = spec.specification.mapTables;
    const auto table = tables.find(node.mapTableName);
    if (table == tables.end()) return -1;
    for (const std::string& line : table->second) {
        std::string text;
        if (EntryMatches(line, node.value, text)) {
            node.value = text;
            return 0;
        }
    }
    return -1;
}

void MapFieldTree(const CCodeTemplate& spec, FieldNode& node) {
    if (node.mappingStatus != kStatusNone)
        node.mappingStatus = ApplyMapTable(spec, node) == 0 ? kStatusSucceeded : kStatusFailed;
    for (const auto& child : node.children) MapFieldTree(spec, *child);
}

}  // namespace sft
}  // namespace korvanto
