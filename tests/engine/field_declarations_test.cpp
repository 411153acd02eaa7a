#include "parser/spec/field_declarations.h"

#include "parser/engine/field_tree.h"
#include "parser/engine/json_content.h"

#include "tests/support/json_text.h"

#include <gtest/gtest.h>

#include <functional>

namespace korvanto {
namespace sft {
namespace {

using test_support::ParseJson;

std::vector<std::string> ChildNames(const FieldNode& node) {
    std::vector<std::string> names;
    for (const auto& child : node.children) names.push_back(child->fieldName);
    return names;
}

struct FieldDeclarationsTest : ::testing::Test {
    CCodeTemplate spec;

    int Build(const std::string& fields) { return BuildFieldTree(*spec.root, ParseJson(fields)); }
    FieldNode& Field(const std::string& name) {
        FieldNode* node = FindField(name, spec.root.get());
        EXPECT_NE(node, nullptr) << name;
        static FieldNode missing(nullptr);
        return node != nullptr ? *node : missing;
    }
    // Code content that is JSON, as the run shapes the tree from it.
    void Content(const std::string& json) {
        spec.root->rawValue = json;
        FillFromJson(spec, ParseJson(json), *spec.root);
    }
};

TEST_F(FieldDeclarationsTest, DeclarationsWithoutUsableNameAreSkippedWhole) {
    Build(R"([
        {"ChildFields": [{"FieldName": "orphan1"}]},
        {"FieldName": 5, "ChildFields": [{"FieldName": "orphan2"}]},
        {"FieldName": "", "ChildFields": [{"FieldName": "orphan3"}]},
        null, 7, "text", [],
        {"FieldName": "kept"}
    ])");
    EXPECT_EQ(ChildNames(*spec.root), std::vector<std::string>{"kept"});
    EXPECT_TRUE(Field("kept").isDeclared);
}

TEST_F(FieldDeclarationsTest, FieldsAsObjectInKeyOrderAndOtherValuesEmpty) {
    Build(R"({"b": {"FieldName": "second"}, "a": {"FieldName": "first"}})");
    EXPECT_EQ(ChildNames(*spec.root), (std::vector<std::string>{"first", "second"}));
    for (const char* fields : {"5", "\"x\"", "null", "true"}) {
        spec.root->children.clear();
        AppendChild(*spec.root)->fieldName = "undeclared";
        EXPECT_EQ(Build(fields), -1) << fields;
        EXPECT_TRUE(spec.root->children.empty()) << fields;  // nothing declared: removed
    }
}

TEST_F(FieldDeclarationsTest, FieldKeysAndTheirTypes) {
    struct Case {
        const char* declaration;
        bool optional;
        bool grouping;
        int mappingStatus;
        const char* premise;
    };
    const Case cases[] = {
        {R"({"FieldName": "f", "IsFieldOptional": 1})", true, false, 0, ""},
        {R"({"FieldName": "f", "IsFieldOptional": 1.0})", true, false, 0, ""},
        {R"({"FieldName": "f", "IsFieldOptional": 0})", false, false, 0, ""},
        {R"({"FieldName": "f", "IsFieldOptional": true})", false, false, 0, ""},
        {R"({"FieldName": "f", "IsFieldOptional": 1.5})", false, false, 0, ""},
        {R"({"FieldName": "f", "ChildFields": []})", false, true, 0, ""},
        {R"({"FieldName": "f", "ChildFields": 3})", false, true, 0, ""},
        {R"({"FieldName": "f", "ChildFields": [], "Location": {}})", false, false, 0, ""},
        {R"({"FieldName": "f", "MapTableName": "Sex"})", false, false, 2, ""},
        {R"({"FieldName": "f", "MapTableName": 1})", false, false, 0, ""},
        {R"({"FieldName": "f", "PremiseOfField": "a=1"})", false, false, 0, "a=1"},
        {R"({"FieldName": "f", "PremiseOfField": ["a=1"]})", false, false, 0, ""},
    };
    for (const Case& c : cases) {
        spec.root->children.clear();
        EXPECT_EQ(Build(std::string("[") + c.declaration + "]"), 0) << c.declaration;
        FieldNode& f = Field("f");
        EXPECT_EQ(f.isOptional, c.optional) << c.declaration;
        EXPECT_EQ(f.isGrouping, c.grouping) << c.declaration;
        EXPECT_EQ(f.mappingStatus, c.mappingStatus) << c.declaration;
        EXPECT_EQ(f.premise, c.premise) << c.declaration;
    }
}

TEST_F(FieldDeclarationsTest, TwoDeclarationsOfOneNameDescribeOneNode) {
    Build(R"([
        {"FieldName": "f", "PremiseOfField": "a=1", "MapTableName": "One",
         "Location": {"OptionCombinationType": "Voting", "Options": [{"XMLKey": "x"}],
                      "PostProcess": [{"Trim": true}]},
         "Validation": [{"Type": "RegEx", "RegEx": "1"}]},
        {"FieldName": "g"},
        {"FieldName": "f", "PremiseOfField": "b=2",
         "Location": {"Options": [{"JSONKey": "j"}], "PostProcess": [{"Substring": [1]}]},
         "Validation": [{"Type": "RegEx", "RegEx": "2"}]}
    ])");
    EXPECT_EQ(ChildNames(*spec.root), (std::vector<std::string>{"f", "g"}));
    FieldNode& f = Field("f");
    EXPECT_EQ(f.premise, "b=2");
    EXPECT_EQ(f.mapTableName, "One");
    ASSERT_EQ(f.location.options.size(), 2u);
    EXPECT_EQ(f.location.options[0].kind, OPT_XML_KEY);
    EXPECT_EQ(f.location.options[1].kind, OPT_JSON_KEY);
    EXPECT_EQ(f.location.postProcess.size(), 2u);
    EXPECT_EQ(f.validationRules.size(), 2u);
    EXPECT_TRUE(f.hasValidation);
    // A Location without "OptionCombinationType" means "PriorityOrder".
    EXPECT_EQ(f.location.combinationType, kCombinePriorityOrder);
}

TEST_F(FieldDeclarationsTest, CombinationTypes) {
    struct Case {
        const char* location;
        int start;
        int expected;
    };
    const Case cases[] = {
        {R"({"OptionCombinationType": "MutualVerification"})", 0, 1},
        {R"({"OptionCombinationType": "Voting"})", 0, 2},
        {R"({"OptionCombinationType": "PriorityOrder"})", 2, 0},
        {R"({"OptionCombinationType": "voting"})", 1, 1},  // other texts keep the type
        {R"({"OptionCombinationType": 2})", 1, 0},         // not a string: "PriorityOrder"
        {R"({})", 2, 0},
        {R"(null)", 2, 0},
        {R"([1])", 2, 0},
    };
    for (const Case& c : cases) {
        FieldLocation location;
        location.combinationType = c.start;
        ParseLocation(location, ParseJson(c.location));
        EXPECT_EQ(location.combinationType, c.expected) << c.location;
    }
}

TEST_F(FieldDeclarationsTest, OptionsAsArrayOrObjectAndStepsAppended) {
    FieldLocation location;
    ParseLocation(location, ParseJson(R"({"Options": {"z": {"XMLKey": "second"}, "a": {"XMLKey": "first"}},
                                         "PostProcess": [{"Trim": true}, 5]})"));
    ASSERT_EQ(location.options.size(), 2u);
    EXPECT_EQ(location.options[0].declared().xmlKey, "first");
    EXPECT_EQ(location.options[1].declared().xmlKey, "second");
    ASSERT_EQ(location.postProcess.size(), 2u);
    EXPECT_EQ(location.postProcess[1].type, PST_NONE);  // unreadable step kept as one that does nothing
    ParseLocation(location, ParseJson(R"({"Options": [], "PostProcess": {"a": {"Trim": true}}})"));
    EXPECT_EQ(location.options.size(), 2u);
    EXPECT_EQ(location.postProcess.size(), 2u);
    ParseLocation(location, ParseJson(R"({"Options": [null, 3]})"));
    ASSERT_EQ(location.options.size(), 4u);
    EXPECT_EQ(location.options[2].kind, OPT_POSITION);
    EXPECT_EQ(location.options[3].lengthOfInterest, -1);
}

TEST_F(FieldDeclarationsTest, OptionKindsAndLengthOfInterest) {
    struct Case {
        const char* option;
        OptionKind kind;
        int length;
        const char* premise;
    };
    const Case cases[] = {
        {R"({"XMLKey": "x", "JSONKey": "j", "PremiseOfOption": "p=1", "LengthOfInterest": 4})", OPT_XML_KEY, -1,
         "p=1"},
        {R"({"JSONKey": "j", "LengthOfInterest": 4})", OPT_JSON_KEY, -1, ""},
        {R"({"XMLKey": 1, "JSONKey": "j"})", OPT_JSON_KEY, -1, ""},
        {R"({"XMLKey": 1, "LengthOfInterest": 12})", OPT_POSITION, 12, ""},
        {R"({"LengthOfInterest": 0})", OPT_POSITION, -10000, ""},
        {R"({"LengthOfInterest": -5})", OPT_POSITION, -10000, ""},
        {R"({"LengthOfInterest": "5"})", OPT_POSITION, -1, ""},
        {R"({"LengthOfInterest": 1e12})", OPT_POSITION, 2147483647, ""},
        {R"({})", OPT_POSITION, -1, ""},
    };
    for (const Case& c : cases) {
        LocationOption option;
        ParseOption(option, ParseJson(c.option));
        EXPECT_EQ(option.kind, c.kind) << c.option;
        EXPECT_EQ(option.lengthOfInterest, c.length) << c.option;
        EXPECT_EQ(option.declared().premise, c.premise) << c.option;
    }
}

TEST_F(FieldDeclarationsTest, OffsetReferences) {
    LocationOption option;
    ParseOption(option, ParseJson(R"({"OffsetReference": [
        {"ReferenceField": "first", "Offset": 3},
        {"ReferenceField": "second", "OffsetFrom": "RefFieldStringEnd", "Offset": -2}
    ]})"));
    EXPECT_EQ(option.declared().startReference.referenceField, "second");
    EXPECT_FALSE(option.declared().startReference.fromStart);
    EXPECT_EQ(option.declared().startReference.offset, -2);
    EXPECT_EQ(option.declared().endReference.referenceField, "");
    EXPECT_TRUE(option.declared().endReference.fromStart);

    LocationOption both;
    ParseOption(both, ParseJson(R"({"OffsetReference": [
        {"ReferenceField": "a", "OffsetTo": "ThisFieldStringEnd", "OffsetFrom": "RefFieldStringStart", "Offset": 4},
        {"ReferenceField": "b", "OffsetTo": "elsewhere", "OffsetFrom": "other", "Offset": "9"},
        {"ReferenceField": "c", "OffsetTo": "ThisFieldStringEnd"},
        null
    ]})"));
    // Each element replaces the whole reference, its defaults included.
    EXPECT_EQ(both.declared().endReference.referenceField, "c");
    EXPECT_EQ(both.declared().endReference.offset, 0);
    EXPECT_EQ(both.declared().startReference.referenceField, "");
    EXPECT_TRUE(both.declared().startReference.fromStart);
}

TEST_F(FieldDeclarationsTest, Separators) {
    LocationOption option;
    ParseOption(option, ParseJson(R"({"Separator": [
        {"Position": "End", "Options": ["<", 5, ">"], "IncludedInField": true, "RegEx": "[|]"},
        {"Options": ["a"]},
        {"Position": "Start", "Options": "b", "IncludedInField": "yes"}
    ]})"));
    EXPECT_TRUE(option.endSeparator.isSet);
    EXPECT_TRUE(option.endSeparator.includedInField);
    EXPECT_EQ(option.endSeparator.alternatives, (std::vector<std::string>{"<", ">"}));
    EXPECT_EQ(option.endSeparator.regEx, "[|]");
    EXPECT_TRUE(option.startSeparator.isSet);
    EXPECT_TRUE(option.startSeparator.alternatives.empty());  // replaced by the third element
    EXPECT_FALSE(option.startSeparator.includedInField);

    LocationOption fromNull;
    ParseOption(fromNull, ParseJson(R"({"Separator": [null]})"));
    EXPECT_TRUE(fromNull.startSeparator.isSet);
    EXPECT_FALSE(fromNull.endSeparator.isSet);
}

TEST_F(FieldDeclarationsTest, ChildFieldSeparator) {
    struct Case {
        const char* separator;
        int result;
        bool hasSeparator;
        bool itemArray;  // "IsItemArray": true follows the separator
    };
    const Case cases[] = {
        {R"({"Position": "Start", "DefaultSeparator": "|", "IncludedInField": true})", 0, true, true},
        {R"({"Position": "End"})", 0, true, true},
        {R"({"Position": "start"})", -1, false, false},
        {R"({"DefaultSeparator": "|"})", -1, false, false},
        {R"(null)", -1, false, false},
        {R"("Start")", 0, false, true},  // not an object: as if absent
    };
    for (const Case& c : cases) {
        spec.root->children.clear();
        const int result = Build(std::string(R"([{"FieldName": "f", "ChildFields": [{"FieldName": "c"}],
                                                   "ChildFieldSeparator": )") +
                                 c.separator + R"(, "IsItemArray": true}])");
        EXPECT_EQ(result, c.result) << c.separator;
        FieldNode& f = Field("f");
        EXPECT_EQ(f.hasChildSeparator, c.hasSeparator) << c.separator;
        EXPECT_EQ(f.childSeparator.isSet, c.hasSeparator) << c.separator;
        EXPECT_EQ(f.isItemArray, c.itemArray) << c.separator;
        EXPECT_TRUE(f.isDeclared) << c.separator;
        // The child declarations are read either way (an item array without items gets none).
        EXPECT_EQ(f.children.size(), c.itemArray ? 0u : 1u) << c.separator;
    }
    spec.root->children.clear();
    Build(R"([{"FieldName": "f", "ChildFieldSeparator": {"Position": "Start", "DefaultSeparator": "|",
                                                         "IncludedInField": true}}])");
    EXPECT_EQ(Field("f").childSeparator.position, 1);
    EXPECT_TRUE(Field("f").childSeparator.includedInField);
    EXPECT_EQ(Field("f").childSeparator.separators, std::vector<std::string>{"|"});
}

TEST_F(FieldDeclarationsTest, SourceFieldFindsOnlyFieldsBuiltBefore) {
    Build(R"([
        {"FieldName": "Early", "ChildFields": [{"FieldName": "Inner"}]},
        {"FieldName": "user1", "ChildFieldSeparator": {"Position": "End", "SourceField": "early.INNER"}},
        {"FieldName": "user2", "ChildFieldSeparator": {"Position": "End", "SourceField": "late"}},
        {"FieldName": "late"}
    ])");
    EXPECT_EQ(Field("user1").childSeparator.sourceField, &Field("Early.Inner"));
    EXPECT_EQ(Field("user2").childSeparator.sourceField, nullptr);
}

TEST_F(FieldDeclarationsTest, SourceFieldInContentThatIsRemovedLeavesNoDanglingReference) {
    Content(R"({"sep": "|", "data": "a|b"})");
    Build(R"([{"FieldName": "data", "ChildFieldSeparator": {"Position": "End", "SourceField": "sep"}}])");
    EXPECT_EQ(ChildNames(*spec.root), std::vector<std::string>{"data"});
    EXPECT_EQ(Field("data").childSeparator.sourceField, nullptr);  // "sep" was undeclared and removed
}

TEST_F(FieldDeclarationsTest, JsonContentIsReconciledWithDeclarations) {
    Content(R"({"a": {"k": [1, 2]}, "b": "bee", "c": "see"})");
    Build(R"([{"FieldName": "c"}, {"FieldName": "x"}])");
    EXPECT_EQ(ChildNames(*spec.root), (std::vector<std::string>{"c", "x"}));
    EXPECT_EQ(Field("c").value, "see");
    EXPECT_TRUE(Field("c").isDeclared);
    // The first removed member's compact text stays; later ones do not replace it.
    EXPECT_EQ(spec.root->extraInfo, (std::map<int, std::string>{{-1, "{\"k\":[1,2]}\n"}}));
}

TEST_F(FieldDeclarationsTest, RemovedMemberTextKeepsEveryByte) {
    struct Case {
        const char* what;
        std::string content;
        std::string kept;
    };
    const Case cases[] = {
        {"valid UTF-8 is escaped as before", "{\"a\": \"Jos\xC3\xA9\", \"c\": 1}", "\"Jos\\u00e9\"\n"},
        // A stray lead byte must not swallow the "N" after it.
        {"a stray lead byte", "{\"a\": \"S\xC4NDERS\", \"c\": 1}", "\"S\xC4NDERS\"\n"},
    };
    for (const Case& c : cases) {
        spec.root->children.clear();
        spec.root->extraInfo.clear();
        Content(c.content);
        Build(R"([{"FieldName": "c"}])");
        EXPECT_EQ(spec.root->extraInfo, (std::map<int, std::string>{{-1, c.kept}})) << c.what;
    }
}

TEST_F(FieldDeclarationsTest, UndeclaredChildrenOfNonJsonTextLeaveNoEntry) {
    FieldNode* stray = AppendChild(*spec.root);
    stray->fieldName = "stray";
    spec.root->rawValue = "not json";
    Build(R"([{"FieldName": "f"}])");
    EXPECT_EQ(ChildNames(*spec.root), std::vector<std::string>{"f"});
    EXPECT_TRUE(spec.root->extraInfo.empty());
    spec.root->rawValue = "[1, 2]";  // JSON, but not an object
    AppendChild(*spec.root)->fieldName = "stray";
    Build(R"([{"FieldName": "f"}])");
    EXPECT_TRUE(spec.root->extraInfo.empty());
}

TEST_F(FieldDeclarationsTest, ItemArraysNumberTheirItemsChildren) {
    Content(R"({"list": [{"name": "n1", "id": 1, "extra": 0}, {"name": "n2", "id": 2},
                         {"name": "n3", "id": 3}]})");
    Build(R"([{"FieldName": "list", "Location": {"Options": [{"JSONKey": "list"}],
                                                "PostProcess": [{"Trim": true}]},
               "ChildFields": [{"FieldName": "name"}, {"FieldName": "id"}]}])");
    FieldNode& list = Field("list");
    EXPECT_TRUE(list.isItemArray);
    ASSERT_EQ(list.children.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        const FieldNode& item = *list.children[k];
        const std::string number = std::to_string(k + 1);
        EXPECT_TRUE(item.isDeclared);
        // Taken-over children keep the content's (key) order.
        EXPECT_EQ(ChildNames(item), (std::vector<std::string>{"id" + number, "name" + number}));
        EXPECT_EQ(item.children[1]->value, "n" + number);
        ASSERT_EQ(item.location.options.size(), 1u);  // the array's location, copied
        EXPECT_EQ(item.location.options[0].declared().jsonKey, "list");
        EXPECT_EQ(item.location.postProcess.size(), 1u);
    }
    EXPECT_EQ(FindField("list.id2", spec.root.get())->value, "2");
}

TEST_F(FieldDeclarationsTest, ItemArrayDeclaredForContentWithoutItemsGetsNoChildren) {
    Content(R"({"list": "plain"})");
    Build(R"([{"FieldName": "list", "IsItemArray": true, "ChildFields": [{"FieldName": "name"}]}])");
    EXPECT_TRUE(Field("list").children.empty());
}

TEST_F(FieldDeclarationsTest, ItemArrayFlagClearedKeepsDeclaredItems) {
    Content(R"({"list": [{"a": 1}, {"a": 2}]})");
    Build(R"([{"FieldName": "list", "IsItemArray": false,
               "ChildFields": [{"FieldName": "list-2", "ChildFields": [{"FieldName": "a"}]}]}])");
    EXPECT_FALSE(Field("list").isItemArray);
    EXPECT_EQ(ChildNames(Field("list")), std::vector<std::string>{"list-2"});
    EXPECT_EQ(Field("list.list-2.a").value, "2");
}

}  // namespace
}  // namespace sft
}  // namespace korvanto

namespace korvanto {
namespace sft {
namespace {

// Every key of a full declaration, at every level, given every JSON type in
// turn: the reader takes it as absent or as an empty object, never throws.
TEST(FieldDeclarationsRobustnessTest, AnyValueTypeAnywhere) {
    const Json::Value full = ParseJson(R"([{
        "FieldName": "f", "PremiseOfField": "g=1", "IsFieldOptional": 1, "MapTableName": "M",
        "IsItemArray": false,
        "ChildFieldSeparator": {"Position": "Start", "IncludedInField": true, "DefaultSeparator": "|",
                                "SourceField": "g"},
        "Location": {"OptionCombinationType": "Voting",
                     "Options": [{"PremiseOfOption": "g=1", "LengthOfInterest": 3,
                                  "OffsetReference": [{"ReferenceField": "g", "OffsetFrom": "RefFieldStringEnd",
                                                       "OffsetTo": "ThisFieldStringEnd", "Offset": 1}],
                                  "Separator": [{"Position": "End", "IncludedInField": true, "Options": ["|"],
                                                 "RegEx": "x"}]},
                                 {"XMLKey": "x"}, {"JSONKey": "j"}],
                     "PostProcess": [{"Substring": [1, 2]}, {"Replace": ["a", "b"]}, {"Trim": true},
                                     {"FunctionName": "F", "Parameters": ["p"]},
                                     {"SearchAllWithRegExAndCombine": ["a", "b"]}]},
        "Validation": [{"Type": "Certification", "RequiredFields": ["g"], "CertificatePath": "c",
                        "FunctionName": "F", "PremiseOfValidation": "g=1", "InputType": "VIT_FIELD_VALUE",
                        "RegEx": "x"}],
        "ChildFields": [{"FieldName": "g"}]
    }])");
    const Json::Value replacements = ParseJson(R"([null, true, 0, 1, -1.5, 1e300, "s", "", [], [null, 2, "x", [], {}],
                                                   {}, {"a": 1}])");

    // Every value inside the declaration, as a path of member names and
    // indices from the top (addresses would not survive the replacements).
    struct Step {
        bool isIndex;
        std::string key;
        Json::ArrayIndex index;
    };
    std::vector<std::vector<Step>> paths;
    std::vector<Step> path;
    std::function<void(const Json::Value&)> collect = [&](const Json::Value& value) {
        paths.push_back(path);
        if (value.isArray()) {
            for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
                path.push_back({true, "", i});
                collect(value[i]);
                path.pop_back();
            }
        } else if (value.isObject()) {
            for (const std::string& key : value.getMemberNames()) {
                path.push_back({false, key, 0});
                collect(value[key]);
                path.pop_back();
            }
        }
    };
    collect(full);

    size_t tried = 0;
    for (const auto& steps : paths) {
        for (const Json::Value& replacement : replacements) {
            Json::Value document = full;
            Json::Value* target = &document;
            for (const Step& step : steps) target = step.isIndex ? &(*target)[step.index] : &(*target)[step.key];
            *target = replacement;
            CCodeTemplate spec;
            spec.root->rawValue = R"({"f": 1, "h": [{"a": 1}]})";
            FillFromJson(spec, ParseJson(spec.root->rawValue), *spec.root);
            EXPECT_NO_THROW(BuildFieldTree(*spec.root, document)) << document.toStyledString();
            ++tried;
        }
    }
    EXPECT_GT(tried, 100u);
}

}  // namespace
}  // namespace sft
}  // namespace korvanto
