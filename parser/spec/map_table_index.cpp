#include "parser/spec/map_table_index.h"

#include "parser/engine/text_utils.h"

namespace korvanto {
namespace sft {

MapTableIndex::Table MapTableIndex::IndexLines(const std::vector<std::string>& lines) {
    Table table;
    table.texts.reserve(lines.size());
    for (size_t line = 0; line < lines.size(); ++line) {
        // "keys text"; a line without a blank is both its keys and its text.
        const std::string& entry = lines[line];
        const size_t blank = entry.find(' ');
        const bool hasBlank = blank != std::string::npos;
        table.texts.push_back(hasBlank ? entry.substr(blank + 1) : entry);
        for (std::string& key : SplitByChar(hasBlank ? entry.substr(0, blank) : entry, ',')) {
            const size_t dash = key.find('-');
            if (dash == std::string::npos) {
                table.firstLineOfKey.emplace(std::move(key), line);
            } else {
                table.ranges.push_back({key.substr(0, dash), key.substr(dash + 1), line});
            }
        }
    }
    return table;
}

void MapTableIndex::Build(const Tables& source) {
    tables.clear();
    for (const auto& table : source) tables.emplace(table.first, IndexLines(table.second));
}

const std::string* MapTableIndex::Find(const std::string& name, const std::string& value) const {
    const auto table = tables.find(name);
    if (table == tables.end()) return nullptr;
    const Table& entries = table->second;
    const auto exact = entries.firstLineOfKey.find(value);
    size_t first = exact != entries.firstLineOfKey.end() ? exact->second : entries.texts.size();
    for (const Range& range : entries.ranges) {
        if (range.line >= first) break;
        if (range.low <= value && value <= range.high) {
            first = range.line;
            break;
        }
    }
    return first < entries.texts.size() ? &entries.texts[first] : nullptr;
}

}  // namespace sft
}  // namespace korvanto
