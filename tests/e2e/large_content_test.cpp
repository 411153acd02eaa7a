// JSON-coded content with a long item array: every item adds fields to the
// tree, and the candidate search must stay close to linear in them.
#include "e2e_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace sfte2e {
namespace {

std::string RecordWithCategories(int count) {
    std::string record = R"({"lic": {"no": "D123", "name": "Jane Roe", "sx": "F"}, "cat": [)";
    for (int i = 0; i < count; ++i) {
        if (i) record += ", ";
        record += R"({"c": "B", "exp": "2030-01-01"})";
    }
    return record + "]}";
}

TEST(LargeContentTest, LongItemArrayParsesInBoundedTime) {
    auto instance = MakeInstance();
    const auto start = std::chrono::steady_clock::now();
    int code = 1;
    Result result = Parse(*instance, RecordWithCategories(10000), "json", &code);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(result) << code;
    EXPECT_STREQ(result->GetFieldValue("Licence.Number"), "D123");
    EXPECT_LT(seconds, 10.0);
}

}  // namespace
}  // namespace sfte2e
