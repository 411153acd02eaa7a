// Every sample in samples/ parses through the default setting into the result
// JSON kept beside this test in golden/<sample name>.json, byte for byte.
// Set SFT_UPDATE_GOLDEN=1 to write the golden files anew, then review the diff.
#include "shipped_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace sftshipped {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> Samples() {
    std::vector<fs::path> samples;
    for (const auto& entry : fs::directory_iterator(SFT_SAMPLES_DIR))
        if (entry.is_regular_file()) samples.push_back(entry.path());
    std::sort(samples.begin(), samples.end());
    return samples;
}

class GoldenTest : public ::testing::TestWithParam<fs::path> {};

TEST_P(GoldenTest, SampleGivesItsGoldenJson) {
    const fs::path& sample = GetParam();
    Instance instance = DefaultInstance();
    int code = 1;
    Result result = ParseDefault(instance.get(), ReadFile(sample.string()), &code);
    ASSERT_TRUE(result) << sample << ": code " << code;
    EXPECT_EQ(code, 0);

    const std::string json = result->GetJsonString();
    const fs::path golden = fs::path(SFT_GOLDEN_DIR) / (sample.stem().string() + ".json");
    const char* update = std::getenv("SFT_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        std::ofstream(golden, std::ios::binary) << json;
        return;
    }
    ASSERT_TRUE(fs::exists(golden)) << "no golden file " << golden << "; run the test with SFT_UPDATE_GOLDEN=1";
    EXPECT_EQ(json, ReadFile(golden.string())) << sample;
}

std::string SampleName(const ::testing::TestParamInfo<fs::path>& info) {
    std::string name = info.param.stem().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Samples, GoldenTest, ::testing::ValuesIn(Samples()), SampleName);

}  // namespace
}  // namespace sftshipped
