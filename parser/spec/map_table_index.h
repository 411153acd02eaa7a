// The map tables of a specification made ready for lookups: every entry
// line's keys read once, so that a lookup costs a hash probe and a walk
// over the range keys instead of re-reading every line of a table.
#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace korvanto {
namespace sft {

class MapTableIndex {
public:
    using Tables = std::map<std::string, std::vector<std::string>>;

    // Replaces the index by one of the tables' entry lines.
    void Build(const Tables& tables);
    // The text of the table's first entry line, in file order, that has a key
    // matching value; null when there is no such table or line.
    const std::string* Find(const std::string& table, const std::string& value) const;

private:
    // A key "low-high": both ends included, compared as byte strings.
    struct Range {
        std::string low;
        std::string high;
        size_t line;
    };
    struct Table {
        std::vector<std::string> texts;  // per entry line
        std::unordered_map<std::string, size_t> firstLineOfKey;
        std::vector<Range> ranges;  // in line order
    };

    static Table IndexLines(const std::vector<std::string>& lines);

    std::unordered_map<std::string, Table> tables;
};

}  // namespace sft
}  // namespace korvanto
