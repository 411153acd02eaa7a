#include "parser/result/result_json.h"

#include "tests/results/result_tree.h"

#include "tests/support/json_text.h"

#include <gtest/gtest.h>

#include <json/reader.h>

#include <string>

namespace korvanto {
namespace sft {
namespace {

using namespace result_testing;

using test_support::ParseJson;

// The styled form is part of the format: tabs, " : ", one member or element
// per line, members in byte order of their keys, a line feed at the end.
TEST(ResultJson, DocumentTextIsStyledWithMembersInByteOrder) {
    auto root = MakeRoot("L898<<ANNA<##");
    root->extraInfo[11] = "##";
    FieldNode* name = Add(*root, "Name", "ANNA", 6, 11);
    name->rawValue = "ANNA<";
    SetRuleStatuses(*name, {1});
    FieldNode* doc = Add(*root, "Doc", "L898", 0, 4);
    doc->mappingStatus = 1;
    SetRuleStatuses(*doc, {2, 1});
    Add(*doc, "Check", "8", 3, 4);
    Add(*doc, "Num", "L89", 0, 3);
    AddEmpty(*root, "Missing");
    ResultPtr result = MakeResult(std::move(root), "MRZ_TD3");

    const std::string expected =
        "{\n"
        "\t\"CodeType\" : \"MRZ_TD3\",\n"
        "\t\"ExtraInfo\" : \n"
        "\t[\n"
        "\t\t{\n"
        "\t\t\t\"InfoString\" : \"##\",\n"
        "\t\t\t\"Position\" : \"11\"\n"
        "\t\t}\n"
        "\t],\n"
        "\t\"ResultInfo\" : \n"
        "\t[\n"
        "\t\t{\n"
        "\t\t\t\"FieldName\" : \"Name\",\n"
        "\t\t\t\"RawValue\" : \"ANNA<\",\n"
        "\t\t\t\"ValidationStatus\" : \"VS_SUCCEEDED\",\n"
        "\t\t\t\"Value\" : \"ANNA\"\n"
        "\t\t},\n"
        "\t\t{\n"
        "\t\t\t\"ChildFields\" : \n"
        "\t\t\t[\n"
        "\t\t\t\t[\n"
        "\t\t\t\t\t{\n"
        "\t\t\t\t\t\t\"FieldName\" : \"Num\",\n"
        "\t\t\t\t\t\t\"Value\" : \"L89\"\n"
        "\t\t\t\t\t},\n"
        "\t\t\t\t\t{\n"
        "\t\t\t\t\t\t\"FieldName\" : \"Check\",\n"
        "\t\t\t\t\t\t\"Value\" : \"8\"\n"
        "\t\t\t\t\t}\n"
        "\t\t\t\t]\n"
        "\t\t\t],\n"
        "\t\t\t\"FieldName\" : \"Doc\",\n"
        "\t\t\t\"MappingStatus\" : \"MS_SUCCEEDED\",\n"
        "\t\t\t\"ValidationStatus\" : \"VS_FAILED\",\n"
        "\t\t\t\"Value\" : \"L898\"\n"
        "\t\t}\n"
        "\t]\n"
        "}\n";
    EXPECT_EQ(result->GetJsonString(), expected);
}

TEST(ResultJson, RootWithoutValuedChildrenGivesOnlyTheCodeType) {
    auto root = MakeRoot("ABC");
    AddEmpty(*root, "Gone");
    EXPECT_STREQ(MakeResult(std::move(root), "")->GetJsonString(), "{\n\t\"CodeType\" : \"\"\n}\n");
}

TEST(ResultJson, FieldMembersFollowTheFieldsState) {
    struct Case {
        const char* name;
        std::string rawValue;
        std::initializer_list<int> rules;
        int mappingStatus;
        const char* validation;  // null: no key
        const char* mapping;     // null: no key
    } cases[] = {
        {"same raw text", "ABC", {}, 0, nullptr, nullptr},
        {"raw text differs in its last byte", "ABD", {0, 0}, 0, nullptr, nullptr},
        {"raw text longer", "ABC<", {1}, 1, "VS_SUCCEEDED", "MS_SUCCEEDED"},
        {"one failed rule wins", "ABC", {1, 2}, 2, "VS_FAILED", "MS_FAILED"},
        {"failed before passed", "ABC", {2, 0}, 0, "VS_FAILED", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = MakeRoot("ABC");
        FieldNode* field = Add(*root, "F", "ABC");
        field->rawValue = c.rawValue;
        field->mappingStatus = c.mappingStatus;
        SetRuleStatuses(*field, c.rules);
        const Json::Value object = FieldToJson(*field, false);
        EXPECT_EQ(object["FieldName"].asString(), "F");
        EXPECT_EQ(object["Value"].asString(), "ABC");
        if (c.rawValue == "ABC")
            EXPECT_FALSE(object.isMember("RawValue"));
        else
            EXPECT_EQ(object["RawValue"].asString(), c.rawValue);
        if (c.validation)
            EXPECT_EQ(object["ValidationStatus"].asString(), c.validation);
        else
            EXPECT_FALSE(object.isMember("ValidationStatus"));
        if (c.mapping)
            EXPECT_EQ(object["MappingStatus"].asString(), c.mapping);
        else
            EXPECT_FALSE(object.isMember("MappingStatus"));
        EXPECT_FALSE(object.isMember("ChildFields"));
        EXPECT_FALSE(object.isMember("ExtraInfo"));
    }
}

TEST(ResultJson, NoneStatusTextsNeverAppear) {
    auto root = MakeRoot("ABC");
    SetRuleStatuses(*Add(*root, "F", "ABC"), {0});
    const std::string text = MakeResult(std::move(root))->GetJsonString();
    EXPECT_EQ(text.find("NONE"), std::string::npos);
    EXPECT_EQ(text.find("Status"), std::string::npos);
}

TEST(ResultJson, InfoEntriesHavePositionsOnlyFromZeroUp) {
    auto root = MakeRoot("ABC");
    FieldNode* field = Add(*root, "F", "ABC");
    field->extraInfo[7] = "late";
    field->extraInfo[0] = "first";
    field->extraInfo[-1] = "{\"x\":1}";
    const Json::Value info = FieldToJson(*field, false)["ExtraInfo"];
    ASSERT_EQ(info.size(), 3u);
    EXPECT_EQ(info[0]["InfoString"].asString(), "{\"x\":1}");
    EXPECT_FALSE(info[0].isMember("Position"));
    EXPECT_EQ(info[1]["InfoString"].asString(), "first");
    EXPECT_EQ(info[1]["Position"], Json::Value("0")) << "a text, not a number";
    EXPECT_EQ(info[2]["Position"].asString(), "7");
}

TEST(ResultJson, ChildrenAreOrderedBySpanAndEmptyOnesLeftOut) {
    auto root = MakeRoot("ABCDEFGHIJ");
    FieldNode* parent = Add(*root, "P", "ABCDEFGHIJ", 0, 10);
    Add(*parent, "A", "FGHIJ", 5, 9);
    Add(*parent, "B", "ABCDE", 0, 4);
    Add(*parent, "C", "AB", 0, 2);
    Add(*parent, "D", "AB2", 0, 2);  // equal keys keep their tree order
    AddEmpty(*parent, "Gone");
    const Json::Value children = FieldToJson(*parent, false)["ChildFields"];
    ASSERT_EQ(children.size(), 1u) << "one array of the children's objects";
    const Json::Value& list = children[0];
    ASSERT_EQ(list.size(), 4u);
    const char* order[] = {"C", "D", "B", "A"};
    for (Json::ArrayIndex i = 0; i < 4; ++i) EXPECT_EQ(list[i]["FieldName"].asString(), order[i]);
}

TEST(ResultJson, FieldWhoseOnlyChildIsEmptyHasNoChildFields) {
    auto root = MakeRoot("ABC");
    FieldNode* parent = Add(*root, "P", "ABC", 0, 3);
    AddEmpty(*parent, "Gone");
    EXPECT_FALSE(FieldToJson(*parent, false).isMember("ChildFields"));
}

TEST(ResultJson, ItemArrayWritesOneArrayPerItemWithValuedChildren) {
    auto root = MakeRoot("[...]");
    FieldNode* list = Add(*root, "list", "[...]", 0, 5);
    list->isItemArray = true;
    FieldNode* first = Add(*list, "list-1", "{...}", 3, 4);
    Add(*first, "y", "2", 2, 3);
    Add(*first, "x", "1", 0, 1);
    FieldNode* second = Add(*list, "list-2", "{...}", 0, 1);
    AddEmpty(*second, "x");
    FieldNode* third = Add(*list, "list-3", "{...}", 1, 2);
    Add(*third, "x", "3", 0, 1);
    // Statuses of an item have no place in its bare array.
    SetRuleStatuses(*third, {2});
    third->extraInfo[0] = "gap";

    const Json::Value object = FieldToJson(*list, false);
    const Json::Value items = object["ChildFields"];
    ASSERT_EQ(items.size(), 2u) << "the item without valued children adds nothing";
    ASSERT_TRUE(items[0].isArray());
    ASSERT_EQ(items[0].size(), 2u);
    EXPECT_EQ(items[0][0]["FieldName"].asString(), "x") << "an item's children are ordered by span";
    EXPECT_EQ(items[0][1]["FieldName"].asString(), "y");
    ASSERT_TRUE(items[1].isArray()) << "items keep their tree order";
    EXPECT_EQ(items[1][0]["Value"].asString(), "3");
    EXPECT_EQ(object["FieldName"].asString(), "list");
}

TEST(ResultJson, TopLevelFieldsKeepTheRootsOrder) {
    auto root = MakeRoot("ABCDEF");
    Add(*root, "Late", "DEF", 3, 6);
    Add(*root, "Early", "ABC", 0, 3);
    const Json::Value document = ParseJson(MakeResult(std::move(root))->GetJsonString());
    ASSERT_EQ(document["ResultInfo"].size(), 2u);
    EXPECT_EQ(document["ResultInfo"][0]["FieldName"].asString(), "Late");
    EXPECT_EQ(document["ResultInfo"][1]["FieldName"].asString(), "Early");
    EXPECT_EQ(document["CodeType"].asString(), "TEST");
}

TEST(ResultJson, TextsAreCopiedWholeWithJsonEscapes) {
    auto root = MakeRoot("x");
    Add(*root, "F", std::string("A\0B\"\n", 5));
    const std::string text = MakeResult(std::move(root))->GetJsonString();
    EXPECT_NE(text.find("\"Value\" : \"A\\u0000B\\\"\\n\""), std::string::npos) << text;
    EXPECT_EQ(ParseJson(text)["ResultInfo"][0]["Value"].asString(), std::string("A\0B\"\n", 5));
}

// Well-formed UTF-8 is escaped as jsoncpp escapes it; a text that is not is
// written byte for byte, so the bytes after a stray lead byte stay.
TEST(ResultJson, NoByteOfATextIsLost) {
    struct Case {
        const char* name;
        std::string value;
        std::string written;
    } cases[] = {
        {"two-byte UTF-8", "M\xC3\xBCLLER", "M\\u00fcLLER"},
        {"four-byte UTF-8", "X\xF0\x9F\x98\x80", "X\\ud83d\\ude00"},
        {"stray lead byte", "SURNAME S\xC4NDERS", "SURNAME S\xC4NDERS"},
        {"lead byte at the end", "VAN\xE1", "VAN\xE1"},
        {"continuation byte alone", "A\x80" "B", "A\x80" "B"},
        {"encoded surrogate", "A\xED\xA0\x80", "A\xED\xA0\x80"},
        {"overlong form", "A\xC0\xAF", "A\xC0\xAF"},
    };
    for (const Case& c : cases) {
        auto root = MakeRoot("x");
        Add(*root, "F", c.value);
        const std::string text = MakeResult(std::move(root))->GetJsonString();
        EXPECT_NE(text.find("\"Value\" : \"" + c.written + "\""), std::string::npos) << c.name << ": " << text;
        EXPECT_EQ(ParseJson(text)["ResultInfo"][0]["Value"].asString(), c.value) << c.name;
    }
}

// One text that is not UTF-8 has the whole document written byte for byte.
TEST(ResultJson, AStrayByteAnywhereKeepsAllTextUnescaped) {
    auto root = MakeRoot("x");
    Add(*root, "A", "M\xC3\xBCLLER", 0, 1);
    Add(*root, "B", "S\xC4NDERS", 1, 2);
    const std::string text = MakeResult(std::move(root))->GetJsonString();
    EXPECT_NE(text.find("\"M\xC3\xBCLLER\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"S\xC4NDERS\""), std::string::npos) << text;
}

}  // namespace
}  // namespace sft
}  // namespace korvanto
