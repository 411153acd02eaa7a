#include "parser/engine/template_run.h"

#include "parser/engine/field_tree.h"
#include "parser/engine/text_utils.h"
#include "parser/engine/validation.h"
#include "parser/spec/code_template_base.h"
#include "parser/spec/field_declarations.h"
#include "parser/spec/json_reader.h"
#include "tests/support/json_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

namespace korvanto {
namespace sft {
namespace {

using test_support::ParseJson;

FieldNode* AddField(FieldNode& parent, const std::string& name) {
    FieldNode* child = AppendChild(parent);
    child->fieldName = name;
    return child;
}

LocationOption& AddOption(FieldNode& node, OptionKind kind = OPT_POSITION) {
    node.location.options.emplace_back();
    node.location.options.back().kind = kind;
    return node.location.options.back();
}

// Runs a template over text with the given "Fields" and no pre-processing.
struct TemplateRun {
    explicit TemplateRun(const std::string& text_, const std::string& fields = R"([{"FieldName": "f"}])") : text(text_) {
        spec.inputText = &text;
        code = spec.Extract(ParseJson(fields), Json::Value(), message);
    }
    std::string text;
    CCodeTemplate spec;
    std::string message;
    int code = 0;
};

TEST(PlausibilityTest, HighBytesBeyondNineOrTenPercentAreNoCodeText) {
    struct Case {
        size_t length;
        int highBytes;
        bool plausible;
    };
    const Case cases[] = {
        {100, 10, false}, {91, 9, true}, {90, 9, false}, {1000, 10, false}, {1000, 9, true},
        {20, 2, false},   {21, 2, true}, {5, 0, true},   {13, 1, true},     {10, 1, false},
    };
    // The high bytes every other byte from the start, from the end, and next
    // to each other in the last bytes.
    for (const Case& c : cases) {
        for (const size_t step : {2, 1}) {
            for (const bool fromEnd : {false, true}) {
                std::string text(c.length, 'A');
                for (int i = 0; i < c.highBytes; ++i) {
                    const size_t at = static_cast<size_t>(i) * step;
                    text[fromEnd ? c.length - 1 - at : at] = static_cast<char>(0x80 + i * 12);
                }
                EXPECT_EQ(IsPlausibleCodeText(text), c.plausible)
                    << c.length << " bytes, " << c.highBytes << " high, " << (fromEnd ? "from the end" : "from the start")
                    << " every " << step;
            }
        }
    }
}

TEST(ExtractTest, CodesAndMessages) {
    struct Case {
        const char* what;
        std::string text;
        const char* fields;
        int code;
        const char* message;
    };
    const std::string binary = std::string(90, 'A') + std::string(10, '\xC3');
    const Case cases[] = {
        {"plain text", "P<UTO", R"([{"FieldName": "f"}])", 0, "OK"},
        {"binary data", binary, R"([{"FieldName": "f"}])", kNotCodeText, ""},
        {"empty text", "", R"([{"FieldName": "f"}])", -90005, "fullCodeString is empty"},
        {"JSON content that is no JSON", "{\"a\":", R"([{"FieldName": "f", "Location": {"Options": [{"JSONKey": "a"}]}}])",
         kJsonContentInvalid, ""},
        // The reference check runs before members below a field without
        // "ChildFields" are removed.
        {"JSON member with a dot", R"({"a":{"x.y":1}})", R"([{"FieldName": "f", "Location": {"Options": [{"JSONKey": "a"}]}}])",
         kFieldReferenceInvalid, ""},
        {"JSON content", R"({"a":1})", R"([{"FieldName": "f", "Location": {"Options": [{"JSONKey": "a"}]}}])", 0, "OK"},
    };
    for (const Case& c : cases) {
        TemplateRun run(c.text, c.fields);
        EXPECT_EQ(run.code, c.code) << c.what;
        EXPECT_EQ(run.message, c.message) << c.what;
    }
}

std::string DescribeValues(const FieldNode& node) {
    std::string out = node.fieldName + "=" + node.rawValue + "/" + node.value + (node.noValue ? " none" : "") + "\n";
    for (const auto& child : node.children) out += DescribeValues(*child);
    return out;
}

// A run in two halves, its pre-processing before its template, ends as
// Extract does: codes, messages, the code-feature match and the tree, over a
// loaded specification and over one filled otherwise.
TEST(ExtractTest, PreProcessingBeforeTheTemplateEndsAsExtract) {
    const char* const fields = R"("Fields": [{"FieldName": "a", "Location": {"Options": [
        {"OffsetReference": [{"ReferenceField": "fullCodeString", "Offset": 0}], "LengthOfInterest": 2}]}},
        {"FieldName": "b", "Location": {"Options": [{"Separator": [{"Position": "Start", "Options": ["|"]}]}]}}])";
    const std::string binary = std::string(90, 'A') + std::string(10, '\xC3');
    const struct Case {
        const char* preProcess;
        std::string text;
    } cases[] = {
        {R"("PreProcess": [{"Trim": true}], "CodeFeaturePattern": "[A-Z|]+")", " AB|CD "},
        {R"("PreProcess": [{"Trim": true}], "CodeFeaturePattern": "[A-Z|]+")", " AB|1D "},
        {R"("PreProcess": [{"SearchRegEx": "[0-9|]+"}])", "AB12|34CD"},
        {R"("PreProcess": [{"SearchRegEx": "[0-9|]+"}])", "ABCD"},
        {R"("PreProcess": [{"Trim": true}])", "   "},
        {R"("CodeFeaturePattern": "x")", binary},
    };
    for (const Case& c : cases) {
        const std::string json = std::string(R"({"CodeType": "T", )") + fields + ", " + c.preProcess + "}";
        CCodeTemplateBase loaded;
        std::string message;
        ASSERT_EQ(LoadSpecification(loaded, json, message), 0) << message;
        CCodeTemplateBase filled;
        ASSERT_EQ(ReadSpecificationKeys(filled, ParseJson(json), message), 0) << message;
        ASSERT_FALSE(filled.preparedDeclarations);
        for (const CCodeTemplateBase* base : {&loaded, &filled}) {
            const std::string what = c.preProcess + std::string(" over ") + c.text.substr(0, 10) +
                                     (base == &loaded ? ", loaded" : ", filled");
            CCodeTemplate whole(*base, c.text);
            std::string wholeMessage = "before";
            const int code = whole.Extract(wholeMessage);

            PreProcessedText preProcessed;
            std::string halvesMessage = "before";
            int halvesCode = PreProcessForRun(*base, c.text, preProcessed, halvesMessage);
            CCodeTemplate halves(*base, c.text);
            if (halvesCode == 0) halvesCode = ExtractPreProcessed(halves, std::move(preProcessed), halvesMessage);
            EXPECT_EQ(halvesCode, code) << what;
            EXPECT_EQ(halvesMessage, wholeMessage) << what;
            EXPECT_EQ(halves.codeFeatureMatch, whole.codeFeatureMatch) << what;
            ASSERT_EQ(bool(halves.root), bool(whole.root)) << what;
            if (whole.root) {
                EXPECT_EQ(DescribeValues(*halves.root), DescribeValues(*whole.root)) << what;
            }
        }
    }
}

TEST(ExtractTest, JsonContentRenamesMembersInTheRootText) {
    TemplateRun run(R"({"k": "v", "other": [1, 2]})", R"([{"FieldName": "field", "Location": {"Options": [{"JSONKey": "k"}]}}])");
    ASSERT_EQ(run.code, 0);
    EXPECT_EQ(run.spec.root->rawValue, R"({"field":"v","other":[1,2]})");
    EXPECT_EQ(run.spec.root->value, run.spec.root->rawValue);
}

TEST(ExtractTest, SuccessfulRunLeavesATreeThatOutlivesItsTemplate) {
    std::unique_ptr<FieldNode> tree;
    {
        TemplateRun run(R"({"a":{"b":"c"}})", R"([{"FieldName": "a", "Location": {"Options": [{"JSONKey": "a"}]}}])");
        ASSERT_EQ(run.code, 0);
        std::function<void(const FieldNode&)> detached = [&](const FieldNode& node) {
            EXPECT_EQ(node.owner, nullptr) << node.fieldName;
            EXPECT_FALSE(node.hasVoteEntry) << node.fieldName;
            for (const auto& child : node.children) detached(*child);
        };
        detached(*run.spec.root);
        tree = std::move(run.spec.root);
    }
    EXPECT_EQ(tree->fieldName, "fullCodeString");
    EXPECT_EQ(tree->rawValue, R"({"a":{"b":"c"}})");
}

TEST(XmlAttributeTest, AttributesWithTheirPositions) {
    TemplateRun run(R"(a="1" b="2" <x c="3"/> b="2")", R"([{"FieldName": "f", "Location": {"Options": [{"XMLKey": "a"}]}}])");
    ASSERT_EQ(run.code, 0);
    struct Expected {
        int start;
        int end;
        const char* name;
        const char* value;
    };
    const Expected expected[] = {
        {0, 6, "a", "1"},
        {5, 11, "b", "2"},  // the blank before an attribute belongs to it
        {14, 20, "c", "3"},
        {5, 11, "b", "2"},  // an equal text takes the first one's position
    };
    ASSERT_EQ(run.spec.xmlAttributes.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const XmlAttribute& attribute = run.spec.xmlAttributes[i];
        EXPECT_EQ(attribute.start, expected[i].start) << i;
        EXPECT_EQ(attribute.end, expected[i].end) << i;
        EXPECT_EQ(attribute.name, expected[i].name) << i;
        EXPECT_EQ(attribute.value, expected[i].value) << i;
        EXPECT_EQ(attribute.rawValue, expected[i].value) << i;
    }
}

// The attribute scan must find exactly what the attribute pattern finds.
TEST(XmlAttributeTest, ScanAgreesWithThePattern) {
    // Few letters make equal attribute texts, and texts inside others,
    // frequent.
    const std::string alphabets[] = {"ab_9= \"<>", "ab=\" ", "a=\""};
    std::mt19937 random(7);
    for (int round = 0; round < 6000; ++round) {
        const std::string& alphabet = alphabets[round % 3];
        std::string text(random() % 40, ' ');
        for (char& byte : text) byte = alphabet[random() % alphabet.size()];
        CCodeTemplate spec;
        ReadXmlAttributes(spec, text);
        const std::vector<std::string> matches = RegexSearchAll(text, "[\\w]+?=\"[\\s\\S]*?\"");
        ASSERT_EQ(spec.xmlAttributes.size(), matches.size()) << text;
        for (size_t i = 0; i < matches.size(); ++i) {
            const XmlAttribute& attribute = spec.xmlAttributes[i];
            EXPECT_EQ(attribute.name + "=\"" + attribute.value + "\"", matches[i]) << text;
            const size_t first = text.find(matches[i]);
            const bool blankBefore = first > 0 && text[first - 1] == ' ';
            EXPECT_EQ(attribute.start, static_cast<int>(blankBefore ? first - 1 : first)) << text;
        }
    }
}

TEST(XmlAttributeTest, OnlySpecificationsThatNameXmlKeysReadAttributes) {
    TemplateRun run(R"(a="1")");
    ASSERT_EQ(run.code, 0);
    EXPECT_TRUE(run.spec.xmlAttributes.empty());
}

TEST(PreparedDeclarationsTest, KeysMentionedAnywhereInTheStyledFields) {
    struct Case {
        const char* what;
        const char* fields;
        bool xml;
        bool json;
    };
    const Case cases[] = {
        {"positions only", R"([{"FieldName": "f", "Location": {"Options": [{"LengthOfInterest": 2}]}}])", false, false},
        {"an XML option", R"([{"FieldName": "f", "Location": {"Options": [{"XMLKey": "k"}]}}])", true, false},
        {"a JSON option", R"({"f": {"FieldName": "f", "Location": {"Options": [{"JSONKey": "k"}]}}})", false, true},
        {"a name that holds both", R"([{"FieldName": "XMLKeyOrJSONKey"}])", true, true},
        {"a comment", "[{\"FieldName\": \"f\"} // JSONKey\n]", false, true},
    };
    for (const Case& c : cases) {
        Json::Value fields;
        ASSERT_TRUE(ParseJsonText(c.fields, fields)) << c.what;
        const PreparedDeclarations prepared(fields);
        EXPECT_EQ(prepared.mentionsXmlKey, c.xml) << c.what;
        EXPECT_EQ(prepared.mentionsJsonKey, c.json) << c.what;
        // Only JSON content shapes the tree from the text.
        EXPECT_EQ(prepared.tree == nullptr, c.json) << c.what;
    }
}

std::string DescribeSeparator(const OptionSeparator& separator) {
    std::ostringstream out;
    out << " sep=" << separator.isSet << separator.includedInField << '/';
    for (const std::string& text : separator.alternatives) out << text << '|';
    out << separator.regEx;
    return out.str();
}

// Everything the declarations and the reference check leave in a tree,
// walks in creation order included.
std::string DescribeTree(const FieldNode& node, const CCodeTemplate& spec) {
    std::ostringstream out;
    out << node.fieldName << " declared=" << node.isDeclared << " grouping=" << node.isGrouping
        << " optional=" << node.isOptional << " premise=" << node.premise << " map=" << node.mapTableName << '/'
        << node.mappingStatus << " separator=" << node.hasChildSeparator << node.childSeparator.isSet
        << int(node.childSeparator.position) << node.childSeparator.includedInField << '/'
        << node.childSeparator.separators.size() << node.childSeparator.regEx
        << " source=" << (node.childSeparator.sourceField ? node.childSeparator.sourceField->fieldName : "-")
        << " options=" << node.location.combinationType;
    for (const LocationOption& option : node.location.options)
        out << ' ' << option.kind << ':' << option.lengthOfInterest << ':'
            << option.declared().startReference.referenceField << ':' << option.declared().premise
            << DescribeSeparator(option.startSeparator) << DescribeSeparator(option.endSeparator);
    out << " steps=" << node.location.postProcess.size() << " rules=" << node.validationRules.size()
        << " votes=" << (node.hasVoteEntry && node.owner == &spec && spec.votes.HasEntry(&node)) << " refs=";
    for (const auto& ref : node.premiseRefs) out << ref.first->fieldName << '*' << ref.second << ',';
    out << " dependents=";
    for (const FieldNode* dependent : node.dependents) out << dependent->fieldName << ',';
    out << '\n';
    for (const auto& child : node.children) out << DescribeTree(*child, spec);
    return out.str();
}

TEST(PreparedDeclarationsTest, ARunCopiesTheTreeItWouldReadItself) {
    const char* const declarations[] = {
        // A second declaration of A adds y after B was made: C's references
        // come out in the order x, B, y.
        R"([{"FieldName": "A", "ChildFields": [{"FieldName": "x"}]},
            {"FieldName": "B", "IsFieldOptional": 1},
            {"FieldName": "A", "ChildFields": [{"FieldName": "y"}]},
            {"FieldName": "C", "PremiseOfField": "B=1", "Location": {"OptionCombinationType": "Voting", "Options": [
                {"PremiseOfOption": "y=1&&B=2", "OffsetReference": [{"ReferenceField": "x"}]},
                {"LengthOfInterest": 3, "OffsetReference": [{"ReferenceField": "C"}]}],
                "PostProcess": [{"Trim": true}]},
             "Validation": [{"Type": "Length", "RequiredFields": ["C"]}], "MapTableName": "T"}])",
        // Separators by texts and by pattern, and an option without any.
        R"([{"FieldName": "s", "Location": {"Options": [
                {"Separator": [{"Position": "Start", "Options": ["<", "<<"], "IncludedInField": true},
                               {"Position": "End", "RegEx": "[0-9]+"}]},
                {"LengthOfInterest": 2}]}}])",
        // Source fields: the root, an earlier field, a later one (none).
        R"([{"FieldName": "first"},
            {"FieldName": "g", "ChildFieldSeparator": {"Position": "Start", "DefaultSeparator": "/",
                                                       "SourceField": "fullCodeString", "IncludedInField": true},
             "ChildFields": [{"FieldName": "h", "ChildFieldSeparator": {"Position": "End", "SourceField": "FIRST"}},
                             {"FieldName": "i", "ChildFieldSeparator": {"Position": "End", "SourceField": "last"}}]},
            {"FieldName": "last", "ChildFieldSeparator": {"Position": "start"}, "IsItemArray": true}])",
        // A failing check leaves the references it recorded before the fault.
        R"([{"FieldName": "a"},
            {"FieldName": "b", "Location": {"Options": [{"OffsetReference": [{"ReferenceField": "a"}]}]}},
            {"FieldName": "c.d"}])",
    };
    for (const char* text : declarations) {
        const Json::Value fields = ParseJson(text);
        CCodeTemplate read;
        BuildFieldTree(*read.root, fields);
        const int readCode = CheckFieldReferences(read, *read.root);
        if (readCode == 0) DeleteUndeclaredChildren(read, *read.root);

        const PreparedDeclarations prepared(fields);
        ASSERT_TRUE(prepared.tree) << text;
        CCodeTemplate copied;
        prepared.tree->CopyChildrenTo(*copied.root);
        EXPECT_EQ(prepared.referenceCode, readCode) << text;
        EXPECT_EQ(DescribeTree(*copied.root, copied), DescribeTree(*read.root, read)) << text;
    }
}

// Rules read the field that a lookup by name would give; "x" is declared
// twice, so the one first in depth-first order counts.
TEST(PreparedDeclarationsTest, RulesKnowTheirFieldsAsLookupsFindThem) {
    const Json::Value fields = ParseJson(R"([
        {"FieldName": "A", "ChildFields": [{"FieldName": "x"}]},
        {"FieldName": "B", "Validation": [
            {"Type": "Length", "RequiredFields": ["X"]},
            {"Type": "Checksum", "RequiredFields": ["C.x", "A"]},
            {"Type": "Length", "RequiredFields": ["C"]},
            {"Type": "Length", "RequiredFields": ["fullCodeString"]},
            {"Type": "Length", "RequiredFields": ["missing"]},
            {"Type": "Length", "RequiredFields": ["A.missing"]}]},
        {"FieldName": "C", "ChildFields": [{"FieldName": "x"}]}])");
    const PreparedDeclarations prepared(fields);
    ASSERT_TRUE(prepared.tree);
    CCodeTemplate copied;
    const std::vector<FieldNode*> declared = prepared.tree->CopyChildrenTo(*copied.root);
    const FieldNode* b = FindField("B", copied.root.get());
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->validationRules.size(), 6u);
    for (const ValidationRule& rule : b->validationRules) {
        const std::string name(FirstRequiredName(rule));
        const FieldNode* byName = FindField(name, copied.root.get());
        if (byName == nullptr) {
            EXPECT_EQ(rule.firstFieldIndex, kNoSuchField) << name;
            continue;
        }
        ASSERT_GE(rule.firstFieldIndex, 0) << name;
        ASSERT_LT(static_cast<size_t>(rule.firstFieldIndex), declared.size()) << name;
        EXPECT_EQ(declared[static_cast<size_t>(rule.firstFieldIndex)], byName) << name;
    }
}

// Every run copies the prepared tree's step lists without owning them: a run
// that adds a step to its copy leaves the prepared tree and the other runs'
// copies as they were.
TEST(PreparedDeclarationsTest, RunsShareStepListsUntilOneAddsAStep) {
    const Json::Value fields = ParseJson(R"([{"FieldName": "a", "Location": {"PostProcess": [{"Trim": true}]}}])");
    const PreparedDeclarations prepared(fields);
    ASSERT_TRUE(prepared.tree);
    CCodeTemplate first;
    CCodeTemplate second;
    prepared.tree->CopyChildrenTo(*first.root);
    prepared.tree->CopyChildrenTo(*second.root);
    SharedList<ProcessingStep>& changed = FindField("a", first.root.get())->location.postProcess;
    const SharedList<ProcessingStep>& kept = FindField("a", second.root.get())->location.postProcess;
    EXPECT_EQ(changed.begin(), kept.begin());
    changed.push_back(ProcessingStep());
    EXPECT_EQ(changed.size(), 2u);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].type, PST_TRIM);
    CCodeTemplate third;
    prepared.tree->CopyChildrenTo(*third.root);
    EXPECT_EQ(FindField("a", third.root.get())->location.postProcess.size(), 1u);
}

// A field added ahead of the one a rule was prepared for takes its place,
// as in a lookup by name.
TEST(PreparedDeclarationsTest, ReshapedTreeLooksFieldsUpByName) {
    const Json::Value fields = ParseJson(R"([
        {"FieldName": "A"},
        {"FieldName": "B", "Validation": [{"Type": "Length", "RequiredFields": ["x"]}]},
        {"FieldName": "C", "ChildFields": [{"FieldName": "x"}]}])");
    const PreparedDeclarations prepared(fields);
    ASSERT_TRUE(prepared.tree);
    CCodeTemplate spec;
    spec.declaredFields = prepared.tree->CopyChildrenTo(*spec.root);
    FindField("C.x", spec.root.get())->rawValue = "3";
    const ValidationRule& rule = FindField("B", spec.root.get())->validationRules.front();
    const Candidate threeBytes("abc", "abc", 0, 3, 0, 3, 0);
    EXPECT_EQ(RunValidationRule(spec, threeBytes, rule), kStatusSucceeded);

    AddField(*FindField("A", spec.root.get()), "x")->rawValue = "2";
    EXPECT_TRUE(spec.declaredFields.empty());
    EXPECT_EQ(RunValidationRule(spec, threeBytes, rule), kStatusFailed);
    const Candidate twoBytes("ab", "ab", 0, 2, 0, 2, 0);
    EXPECT_EQ(RunValidationRule(spec, twoBytes, rule), kStatusSucceeded);
}

// A copy takes its nodes' creation numbers all at once; they must still
// follow the prepared order and lie between the nodes made before and after
// the copy, as when each node takes its own.
TEST(PreparedDeclarationsTest, CopiesAreNumberedInTheOrderTheyAreMade) {
    const PreparedDeclarations prepared(ParseJson(R"([
        {"FieldName": "A", "ChildFields": [{"FieldName": "x"}, {"FieldName": "y"}]},
        {"FieldName": "B"}])"));
    ASSERT_TRUE(prepared.tree);
    CCodeTemplate spec;
    const FieldNode before(nullptr);
    const std::vector<FieldNode*> copies = prepared.tree->CopyChildrenTo(*spec.root);
    const FieldNode after(nullptr);
    ASSERT_EQ(copies.size(), 5u);
    uint64_t previous = before.CreationNumber();
    for (size_t i = 1; i < copies.size(); ++i) {
        EXPECT_GT(copies[i]->CreationNumber(), previous) << copies[i]->fieldName;
        previous = copies[i]->CreationNumber();
    }
    EXPECT_GT(after.CreationNumber(), previous);
}

TEST(FieldReferenceTest, RejectsFieldsThatCannotBeLocated) {
    struct Case {
        const char* what;
        std::function<void(FieldNode& parent, FieldNode& child)> shape;
        int code;
    };
    const Case cases[] = {
        {"plain field", [](FieldNode&, FieldNode&) {}, 0},
        {"dotted name", [](FieldNode&, FieldNode& child) { child.fieldName = "a.b"; }, kFieldReferenceInvalid},
        {"length below 1",
         [](FieldNode&, FieldNode& child) { AddOption(child).lengthOfInterest = kInvalidLengthOfInterest; },
         kFieldReferenceInvalid},
        {"start counted from the parent's end",
         [](FieldNode&, FieldNode& child) { AddOption(child).Declare().startReference = {"parent", false, 0}; },
         kFieldReferenceInvalid},
        {"start before the parent's end",
         [](FieldNode&, FieldNode& child) { AddOption(child).Declare().startReference = {"parent", false, -1}; }, 0},
        {"end counted from the parent's start",
         [](FieldNode&, FieldNode& child) { AddOption(child).Declare().endReference = {"parent", true, 0}; },
         kFieldReferenceInvalid},
        {"end after the parent's start",
         [](FieldNode&, FieldNode& child) { AddOption(child).Declare().endReference = {"parent", true, 1}; }, 0},
        {"an XML option is not checked",
         [](FieldNode&, FieldNode& child) {
             LocationOption& option = AddOption(child, OPT_XML_KEY);
             option.lengthOfInterest = kInvalidLengthOfInterest;
             option.Declare().endReference = {"parent", true, 0};
         },
         0},
        {"separator on the side of the parent's child separator",
         [](FieldNode& parent, FieldNode& child) {
             parent.hasChildSeparator = true;
             parent.childSeparator.position = 1;
             AddOption(child).startSeparator.isSet = true;
         },
         kFieldReferenceInvalid},
        {"separator on the other side",
         [](FieldNode& parent, FieldNode& child) {
             parent.hasChildSeparator = true;
             parent.childSeparator.position = 0;
             AddOption(child).startSeparator.isSet = true;
         },
         0},
        {"a fault further down",
         [](FieldNode&, FieldNode& child) { AddField(child, "x.y"); }, kFieldReferenceInvalid},
    };
    for (const Case& c : cases) {
        CCodeTemplate spec;
        FieldNode* parent = AddField(*spec.root, "parent");
        FieldNode* child = AddField(*parent, "child");
        c.shape(*parent, *child);
        EXPECT_EQ(CheckFieldReferences(spec, *spec.root), c.code) << c.what;
    }
}

TEST(FieldReferenceTest, RecordsReferencedFieldsOnce) {
    CCodeTemplate spec;
    FieldNode* a = AddField(*spec.root, "a");
    FieldNode* b = AddField(*spec.root, "B");
    FieldNode* c = AddField(*spec.root, "c");
    LocationOption& first = AddOption(*c);
    first.Declare().startReference.referenceField = "a";
    first.Declare().endReference = {"fullCodeString", false, 0};  // the root is never recorded
    first.Declare().premise = "b=1&&A!=2&&missing=3";
    AddOption(*c).Declare().startReference.referenceField = "a";
    AddOption(*c, OPT_JSON_KEY).Declare().premise = "c=1";  // only position options refer
    ASSERT_EQ(CheckFieldReferences(spec, *spec.root), 0);
    ASSERT_EQ(c->premiseRefs.size(), 2u);
    EXPECT_EQ(c->premiseRefs.at(a), 1);
    EXPECT_EQ(c->premiseRefs.at(b), 1);
    EXPECT_EQ(a->dependents.count(c), 1u);
    EXPECT_EQ(b->dependents.count(c), 1u);
    EXPECT_TRUE(c->dependents.empty());
}

TEST(UndeclaredChildrenTest, OnlyDeclaredNodesStayInOrder) {
    CCodeTemplate spec;
    FieldNode* kept = AddField(*spec.root, "kept");
    AddField(*spec.root, "gone");
    FieldNode* second = AddField(*spec.root, "second");
    AddField(*kept, "gone too");
    FieldNode* inner = AddField(*kept, "inner");
    // A declared node below an undeclared one goes with its parent.
    FieldNode* orphan = AddField(*AddField(*second, "undeclared parent"), "declared child");
    for (FieldNode* node : {kept, second, inner, orphan}) node->isDeclared = true;
    DeleteUndeclaredChildren(spec, *spec.root);
    ASSERT_EQ(spec.root->children.size(), 2u);
    EXPECT_EQ(spec.root->children[0].get(), kept);
    EXPECT_EQ(spec.root->children[1].get(), second);
    ASSERT_EQ(kept->children.size(), 1u);
    EXPECT_EQ(kept->children[0].get(), inner);
    EXPECT_TRUE(second->children.empty());
}

TEST(UnitAnalysisTest, TextsOfWholeUnitsWithinTheCount) {
    struct Case {
        size_t length;
        bool applies;
        int units;
        bool fewerThanMax;
    };
    const Case cases[] = {
        {60, true, 2, true}, {90, true, 3, false}, {30, true, 1, true},
        {61, false, 0, false}, {120, false, 0, false},
    };
    for (const Case& c : cases) {
        CCodeTemplate spec;
        spec.codeFeaturePattern = "^(.{30}){1,3}$";
        spec.root->rawValue.assign(c.length, 'x');
        FieldNode* line = AddField(*spec.root, "line");
        AddOption(*line).lengthOfInterest = 10;
        AddOption(*line).lengthOfInterest = 30;
        FieldNode* other = AddField(*spec.root, "other");
        AddOption(*other).lengthOfInterest = 10;
        AnalyseUnits(spec);
        EXPECT_EQ(spec.featureCounts.patternApplies, c.applies) << c.length;
        EXPECT_EQ(spec.featureCounts.unitCount, c.units) << c.length;
        EXPECT_EQ(spec.featureCounts.unitLength, c.applies ? 30 : 0) << c.length;
        EXPECT_EQ(spec.featureCounts.fewerThanMax, c.fewerThanMax) << c.length;
        EXPECT_EQ(line->fitsPatternUnit, c.applies) << c.length;
        EXPECT_FALSE(other->fitsPatternUnit) << c.length;
    }
}

// A loaded specification's runs read the analysis made at load, and are
// charged the pattern steps that making it in the run would cost: with any
// steps left they come out as runs over a template filled otherwise.
TEST(UnitAnalysisTest, LoadedAnalysisCostsARunWhatMakingItThereWould) {
    CCodeTemplateBase loaded;
    std::string message;
    ASSERT_EQ(LoadSpecification(loaded, R"({"CodeType":"A","Fields":[{}],"CodeFeaturePattern":"^(.{30}){1,3}$"})",
                                message),
              0);
    ASSERT_TRUE(loaded.featureUnits);
    const long long steps = loaded.featureUnits->patternSteps;
    ASSERT_GT(steps, 0);
    for (const long long left : {kPatternStepsPerParse, steps, steps - 1, 1LL, 0LL}) {
        CCodeTemplate filled;
        filled.codeFeaturePattern = loaded.codeFeaturePattern;
        CCodeTemplate run(loaded);
        struct Outcome {
            bool applies;
            long long spent;
            bool exhausted;
        };
        std::vector<Outcome> outcomes;
        for (CCodeTemplate* spec : {&filled, &run}) {
            spec->root->rawValue.assign(60, 'x');
            PatternWorkBudget budget(left);
            AnalyseUnits(*spec);
            outcomes.push_back({spec->featureCounts.patternApplies, budget.Spent(), budget.Exhausted()});
        }
        EXPECT_EQ(outcomes[1].applies, outcomes[0].applies) << left << " steps left";
        EXPECT_EQ(outcomes[1].spent, outcomes[0].spent) << left << " steps left";
        EXPECT_EQ(outcomes[1].exhausted, outcomes[0].exhausted) << left << " steps left";
        EXPECT_EQ(outcomes[1].applies, left >= steps) << left << " steps left";
    }
}

TEST(UnitAnalysisTest, PatternWithoutUnitsChangesNothing) {
    CCodeTemplate spec;
    spec.codeFeaturePattern = "^P<.*$";
    spec.root->rawValue.assign(60, 'x');
    AnalyseUnits(spec);
    EXPECT_FALSE(spec.featureCounts.patternApplies);
    EXPECT_EQ(spec.featureCounts.unitLength, 0);
}

}  // namespace
}  // namespace sft
}  // namespace korvanto
