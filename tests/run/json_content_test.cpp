#include "parser/engine/json_content.h"

#include "tests/support/json_text.h"

#include <gtest/gtest.h>

namespace korvanto {
namespace sft {
namespace {

using test_support::ParseJson;

TEST(CollectJsonKeysTest, VisitsFieldsBeforeChildrenAndKeepsTheFirstClaim) {
    const Json::Value declaration = ParseJson(R"({
        "FieldName": "holder",
        "Location": {"Options": [{"JSONKey": "h"}, {"JSONKey": "second"}]},
        "ChildFields": [
            {"FieldName": "name", "Location": {"Options": [{"JSONKey": "n"}]}},
            {"FieldName": "again", "Location": {"Options": [{"JSONKey": "h"}]}},
            {"FieldName": "plain", "Location": {"Options": [{"LengthOfInterest": 3}]}},
            {"FieldName": 5, "Location": {"Options": [{"JSONKey": "numbered"}]}},
            {"Location": {"Options": [{"JSONKey": "unnamed"}]},
             "ChildFields": [{"FieldName": "hidden", "Location": {"Options": [{"JSONKey": "x"}]}}]}
        ]})");
    JsonKeyMap keys;
    CollectJsonKeys(keys, declaration);
    const JsonKeyMap expected = {{"h", "holder"}, {"n", "name"}};
    EXPECT_EQ(keys, expected);
}

TEST(CollectJsonKeysTest, OptionsAsAnObjectCountInKeyOrder) {
    const Json::Value declaration =
        ParseJson(R"({"FieldName": "f", "Location": {"Options": {"b": {"JSONKey": "second"}, "a": {"JSONKey": "first"}}}})");
    JsonKeyMap keys;
    CollectJsonKeys(keys, declaration);
    EXPECT_EQ(keys, (JsonKeyMap{{"first", "f"}}));
}

TEST(RenameJsonKeysTest, RenamesMemberNamesOnly) {
    struct Case {
        const char* what;
        JsonKeyMap keys;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"a later pair renames what an earlier one produced",
         {{"id", "idNumber"}, {"idNumber", "number"}},
         R"({"id":1,"idNumber":2,"x":{"id":3}})",
         R"({"number":1,"number":2,"x":{"number":3}})"},
        {"values and names without a colon stay", {{"a", "b"}}, R"({"a":"a","c":["a"], "a" :1})",
         R"({"b":"a","c":["a"], "a" :1})"},
        {"a pair naming itself changes nothing", {{"a", "a"}}, R"({"a":1})", R"({"a":1})"},
        {"pairs after one naming itself still rename", {{"a", "a"}, {"b", "c"}}, R"({"a":1,"b":2})",
         R"({"a":1,"c":2})"},
        // A field name holding the quoted key must not rename its own output
        // for ever.
        {"a name that holds the quoted key", {{"a", "x\"a"}}, R"({"a":1})", R"({"x"a":1})"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        RenameJsonKeys(c.keys, text);
        EXPECT_EQ(text, c.expected) << c.what;
    }
}

TEST(FillFromJsonTest, ArrayOfObjectsBecomesNumberedItems) {
    CCodeTemplate spec;
    FieldNode& root = *spec.root;
    FillFromJson(spec, ParseJson(R"({"list":[{"x":1},{"x":2}]})"), root);
    EXPECT_EQ(root.rawValue, R"({"list":[{"x":1},{"x":2}]})");
    ASSERT_EQ(root.children.size(), 1u);
    const FieldNode& list = *root.children[0];
    EXPECT_EQ(list.fieldName, "list");
    EXPECT_TRUE(list.isItemArray);
    ASSERT_EQ(list.children.size(), 2u);
    for (int k = 0; k < 2; ++k) {
        const FieldNode& item = *list.children[k];
        EXPECT_EQ(item.fieldName, "list-" + std::to_string(k + 1));
        EXPECT_EQ(item.rawValue, "{\"x\":" + std::to_string(k + 1) + "}");
        ASSERT_EQ(item.children.size(), 1u);
        EXPECT_EQ(item.children[0]->fieldName, "x");
        EXPECT_EQ(item.children[0]->value, std::to_string(k + 1));
    }
}

TEST(FillFromJsonTest, ScalarsGetTheirTexts) {
    CCodeTemplate spec;
    FieldNode& root = *spec.root;
    FillFromJson(spec,
                 ParseJson(R"({"real":1.5,"int":-42,"big":9000000000,"huge":18446744073709551615,)"
                       R"("quoted":"say \"hi\"","null":null,"flag":true,"empty":[],"numbers":[1,{"a":2}],"obj":{}})"),
                 root);
    std::map<std::string, std::string> values;
    std::map<std::string, size_t> childCounts;
    for (const auto& child : root.children) {
        EXPECT_EQ(child->value, child->rawValue);
        values[child->fieldName] = child->value;
        childCounts[child->fieldName] = child->children.size();
    }
    const std::map<std::string, std::string> expected = {
        {"real", "1.500000"},
        {"int", "-42"},
        {"big", "9000000000"},
        {"huge", "18446744073709551615"},
        {"quoted", "say \"hi\""},
        {"null", "null"},
        {"flag", "true"},
        {"empty", "[]"},
        {"numbers", "[1,{\"a\":2}]"},  // element 0 is no object: no items
        {"obj", "{}"},
    };
    EXPECT_EQ(values, expected);
    EXPECT_EQ(childCounts["numbers"], 0u);
    // The root keeps the escaped compact form; children come in byte order.
    EXPECT_NE(root.rawValue.find(R"("quoted":"say \"hi\"")"), std::string::npos);
    EXPECT_EQ(root.children.front()->fieldName, "big");
}

TEST(FillFromJsonTest, NodesBelowTheTextDepthKeepOnlyTheirNames) {
    CCodeTemplate spec;
    FieldNode& root = *spec.root;
    FillFromJson(spec, ParseJson(R"({"a":{"b":{"c.d":[{"e":1}]}}})"), root, 1);
    EXPECT_EQ(root.rawValue, R"({"a":{"b":{"c.d":[{"e":1}]}}})");
    const FieldNode& a = *root.children.at(0);
    EXPECT_EQ(a.value, R"({"b":{"c.d":[{"e":1}]}})");
    const FieldNode& b = *a.children.at(0);
    const FieldNode& cd = *b.children.at(0);
    EXPECT_EQ(cd.fieldName, "c.d");  // still there for the reference check
    EXPECT_TRUE(cd.isItemArray);
    EXPECT_EQ(cd.children.at(0)->children.at(0)->fieldName, "e");
    for (const FieldNode* node : {&b, &cd, static_cast<const FieldNode*>(cd.children.at(0).get())}) {
        EXPECT_EQ(node->rawValue, "") << node->fieldName;
        EXPECT_EQ(node->value, "") << node->fieldName;
    }
}

// A sealed record signs its canonical compact text, which keeps UTF-8 as it
// is; control characters and quotes stay escaped, and no byte is lost.
TEST(FillFromJsonTest, CompactTextsKeepUtf8AsItIs) {
    struct Case {
        const char* name;
        std::string text;
        std::string compact;
    } cases[] = {
        {"accented name", "Jos\xC3\xA9", "\"Jos\xC3\xA9\""},
        {"four-byte UTF-8", "\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
        {"stray lead byte", "S\xC4NDERS", "\"S\xC4NDERS\""},
        {"escapes", std::string("q\"\\\n\x01\0/", 7), R"("q\"\\\n\u0001\u0000/")"},
    };
    for (const Case& c : cases) {
        Json::Value data(Json::objectValue);
        data["n"] = c.text;
        data["age"] = 3;
        Json::Value document(Json::objectValue);
        document["data"] = data;
        CCodeTemplate spec;
        FieldNode& root = *spec.root;
        FillFromJson(spec, document, root);
        EXPECT_EQ(root.rawValue, R"({"data":{"age":3,"n":)" + c.compact + "}}") << c.name;
        const FieldNode& member = *root.children.at(0);
        EXPECT_EQ(member.rawValue, R"({"age":3,"n":)" + c.compact + "}") << c.name;
        EXPECT_EQ(member.children.at(1)->value, c.text) << c.name;
    }
}

TEST(DeclarationDepthTest, LevelsOfChildFields) {
    struct Case {
        const char* declarations;
        int depth;
    };
    const Case cases[] = {
        {"[]", 0},
        {R"([{"FieldName": "a"}])", 1},
        {R"([{"FieldName": "a"}, {"FieldName": "b", "ChildFields": [{"FieldName": "c"}]}])", 2},
        {R"({"x": {"FieldName": "a", "ChildFields": {"y": {"FieldName": "b", "ChildFields": [{}]}}}})", 3},
        {R"([{"FieldName": "a", "ChildFields": 5}])", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(DeclarationDepth(ParseJson(c.declarations)), c.depth) << c.declarations;
}

}  // namespace
}  // namespace sft
}  // namespace korvanto
