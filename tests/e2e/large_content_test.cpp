// JSON-coded content with a long item array: every item adds fields to the
// tree, and the candidate search must stay close to linear in them.
#include "e2e_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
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

double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The shortest of three parses, in seconds of this thread's processor time:
// the least disturbed by the load of the machine.
double ShortestParse(CSifteron& instance, int items) {
    const std::string record = RecordWithCategories(items);
    double shortest = 1e9;
    for (int round = 0; round < 3; ++round) {
        const double start = ThreadSeconds();
        int code = 1;
        Result result = Parse(instance, record, "json", &code);
        shortest = std::min(shortest, ThreadSeconds() - start);
        EXPECT_TRUE(result) << code;
        if (result) {
            EXPECT_STREQ(result->GetFieldValue("Licence.Number"), "D123");
        }
    }
    return shortest;
}

TEST(LargeContentTest, LongItemArrayParsesInTimeLinearInItsLength) {
    auto instance = MakeInstance();
    const double small = ShortestParse(*instance, 500);
    const double large = ShortestParse(*instance, 2000);
    // Four times the items: linear work takes about 4 times as long,
    // quadratic work 16 times. No absolute time: that depends on the machine.
    EXPECT_LT(large, 9 * small) << small << " s for 500 items, " << large << " s for 2000";
}

}  // namespace
}  // namespace sfte2e
