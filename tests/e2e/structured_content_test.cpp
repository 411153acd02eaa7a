// Code content that is a JSON record or XML attributes, read through
// "JSONKey" and "XMLKey" options of test specifications.
#include "e2e_support.h"

#include <gtest/gtest.h>

#include <string>

namespace sfte2e {
namespace {

constexpr int kJsonContentInvalid = -10030;

struct Expected {
    const char* path;
    const char* value;  // null: the field has no value
    int validation;
    int mapping;
};

void ExpectFields(const CParsedResultItem& result, std::initializer_list<Expected> fields) {
    for (const Expected& f : fields) {
        const char* value = result.GetFieldValue(f.path);
        if (f.value) {
            ASSERT_NE(value, nullptr) << f.path;
            EXPECT_STREQ(value, f.value) << f.path;
        } else {
            EXPECT_EQ(value, nullptr) << f.path;
        }
        EXPECT_EQ(result.GetFieldValidationStatus(f.path), f.validation) << f.path;
        EXPECT_EQ(result.GetFieldMappingStatus(f.path), f.mapping) << f.path;
    }
}

class StructuredContentTest : public ::testing::Test {
protected:
    std::unique_ptr<CSifteron> instance = MakeInstance();
};

TEST_F(StructuredContentTest, JsonRecordWithAnItemArray) {
    // Member names are the record's short keys; the specification renames
    // them to its field names.
    const std::string record =
        R"({"lic": {"no": "D123", "name": "Jane \"JR\" Roe", "sx": "F", "extra": 1},)"
        R"( "cat": [{"c": "B", "exp": "2030-01-01"}, {"c": "Z", "exp": "2031-02-02"}, {"c": "C1"}],)"
        R"( "other": "x"})";
    int code = 1;
    Result result = Parse(*instance, record, "json", &code);
    ASSERT_TRUE(result) << code;
    EXPECT_STREQ(result->GetCodeType(), "LicenceJson");
    ExpectFields(*result, {
                              {"Licence.Number", "D123", kNone, kNone},
                              {"Holder", "Jane \"JR\" Roe", kNone, kNone},
                              {"Sex", "Female", kNone, kSucceeded},
                              {"Categories.Code1", "B", kSucceeded, kNone},
                              {"Expiry1", "2030-01-01", kNone, kNone},
                              {"Categories.Code2", "Z", kFailed, kNone},
                              {"Code3", "C1", kSucceeded, kNone},
                              {"extra", nullptr, kNone, kNone},  // not declared
                              {"other", nullptr, kNone, kNone},
                          });
    EXPECT_STREQ(result->GetFieldRawValue("Licence"),
                 R"({"Holder":"Jane \"JR\" Roe","Number":"D123","Sex":"F","extra":1})");
    const std::string json = result->GetJsonString();
    EXPECT_NE(json.find("\"FieldName\" : \"Code3\""), std::string::npos);
    EXPECT_EQ(json.find("\"lic\""), std::string::npos);
}

TEST_F(StructuredContentTest, JsonRecordThatIsNoJsonGivesItsCode) {
    ExpectNoResult(*instance, {R"({"lic": {"no": "D123")", R"(["cat", )", "lic: no"}, "json", kJsonContentInvalid);
}

TEST_F(StructuredContentTest, XmlAttributesByTheirNames) {
    struct Case {
        const char* text;
        const char* birthDate;
        int birthDateStatus;
    };
    const Case cases[] = {
        {R"(<?xml version="1.0"?><PVC dob="12-05-1990" gender="F" n="Asha Rao" pc="560001"/>)", "12-05-1990",
         kSucceeded},
        {R"(<PVC n="Asha Rao" pc="560001" gender="F" dob="1990"/>)", "1990", kFailed},
    };
    for (const Case& c : cases) {
        int code = 1;
        Result result = Parse(*instance, c.text, "xml", &code);
        ASSERT_TRUE(result) << c.text << ": " << code;
        EXPECT_STREQ(result->GetCodeType(), "PvcXml");
        ExpectFields(*result, {
                                  {"Name", "Asha Rao", kNone, kNone},
                                  {"BirthDate", c.birthDate, c.birthDateStatus, kNone},
                                  {"Gender", "F", kNone, kNone},
                                  {"Pincode", "560001", kNone, kNone},
                              });
    }
}

}  // namespace
}  // namespace sfte2e
