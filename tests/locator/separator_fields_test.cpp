// Fields cut between separators, run through a whole template: every start
// separator of a long text must still pair, however many come before it.
#include "parser/engine/field_tree.h"
#include "parser/engine/records.h"
#include "parser/engine/validation.h"
#include "tests/support/json_text.h"

#include <gtest/gtest.h>

#include <string>

namespace korvanto {
namespace sft {
namespace {

// "All" covers the whole text; "F" lies between two "|" and must be "ZZ".
const char kBarFields[] = R"([
    {"FieldName": "All", "Location": {"Options": [{"OffsetReference": [{"ReferenceField": "fullCodeString", "Offset": 0}]}]}},
    {"FieldName": "F", "Location": {"Options": [{"Separator": [{"Position": "Start", "Options": ["|"]},
                                                             {"Position": "End", "Options": ["|"]}]}]},
     "Validation": [{"Type": "RegEx", "RegEx": "ZZ"}]}
])";

// count fields joined by "|", each "x" but the one before the last, "ZZ".
std::string BarText(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i) text += "|";
        text += i == count - 2 ? "ZZ" : "x";
    }
    return text;
}

TEST(SeparatorFieldsTest, ALateFieldBetweenManySeparatorsIsFound) {
    for (int count : {85, 95, 400}) {
        const std::string text = BarText(count);
        CCodeTemplate spec;
        spec.inputText = &text;
        std::string message;
        ASSERT_EQ(spec.Extract(test_support::ParseJson(kBarFields), Json::Value(), message), 0) << message;
        const FieldNode* field = FindField("F", spec.root.get());
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->value, "ZZ") << count << " fields";
        EXPECT_EQ(FieldValidationSummary(*field), kStatusSucceeded) << count << " fields";
    }
}

}  // namespace
}  // namespace sft
}  // namespace korvanto
