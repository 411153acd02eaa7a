#include "parser/engine/map_tables.h"

#include "parser/engine/field_tree.h"

#include <gtest/gtest.h>

namespace korvanto {
namespace sft {
namespace {

FieldNode* AddMappedField(FieldNode& parent, const std::string& table, const std::string& value) {
    FieldNode* node = AppendChild(parent);
    node->mapTableName = table;
    node->mappingStatus = kStatusFailed;  // as a declared "MapTableName" leaves it
    node->value = value;
    return node;
}

TEST(MapTableTest, KeysRangesAndLines) {
    CCodeTemplate spec;
    ParseMapFile(spec, "MapTableName:T\n1,3-5 x y\nA-C\n\n7\n8 first\n6-9 range\n8,9 later\n0-1 late range\n"
                       "Q,,R commas");
    struct Case {
        const char* value;
        int status;
        const char* mapped;
    };
    const Case cases[] = {
        {"1", kStatusSucceeded, "x y"},
        {"4", kStatusSucceeded, "x y"},
        {"30", kStatusSucceeded, "x y"},  // byte order: "3" <= "30" <= "5"
        {"5", kStatusSucceeded, "x y"},
        {"B", kStatusSucceeded, "A-C"},  // a line without a blank is its own text
        {"", kStatusSucceeded, ""},      // the empty line
        {"7", kStatusSucceeded, "7"},
        {"2", kStatusFailed, "2"},
        // The first line with a matching key wins, whether key or range.
        {"8", kStatusSucceeded, "first"},
        {"6", kStatusSucceeded, "range"},
        {"9", kStatusSucceeded, "range"},
        {"0", kStatusSucceeded, "late range"},
        {"R", kStatusSucceeded, "commas"},
        {"Q,,R", kStatusFailed, "Q,,R"},
    };
    for (const Case& c : cases) {
        FieldNode* node = AddMappedField(*spec.root, "T", c.value);
        MapFieldTree(spec, *node);
        EXPECT_EQ(node->mappingStatus, c.status) << c.value;
        EXPECT_EQ(node->value, c.mapped) << c.value;
    }
}

TEST(MapTableTest, TreeWalkLeavesUndeclaredTablesAloneAndFailsMissingOnes) {
    CCodeTemplate spec;
    ParseMapFile(spec, "MapTableName:Sex\nF Female");
    FieldNode* group = AppendChild(*spec.root);
    FieldNode* sex = AddMappedField(*group, "Sex", "F");
    FieldNode* plain = AppendChild(*group);
    plain->value = "F";
    FieldNode* unknownTable = AddMappedField(*group, "sex", "F");  // names compare byte for byte
    MapFieldTree(spec, *spec.root);
    EXPECT_EQ(sex->value, "Female");
    EXPECT_EQ(sex->mappingStatus, kStatusSucceeded);
    EXPECT_EQ(plain->value, "F");
    EXPECT_EQ(plain->mappingStatus, kStatusNone);
    EXPECT_EQ(unknownTable->value, "F");
    EXPECT_EQ(unknownTable->mappingStatus, kStatusFailed);
}

TEST(MapTableTest, NoMapFileFailsEveryMappedField) {
    CCodeTemplate spec;
    FieldNode* node = AddMappedField(*spec.root, "Sex", "F");
    MapFieldTree(spec, *spec.root);
    EXPECT_EQ(node->mappingStatus, kStatusFailed);
    EXPECT_EQ(node->value, "F");
}

}  // namespace
}  // namespace sft
}  // namespace korvanto
