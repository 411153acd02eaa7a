// Hosts parse on several threads at once, each with an instance of its own,
// while the instances share the default setting's specifications, their
// compiled patterns and dedicated functions: every sample must still give
// its golden JSON on every thread (the sanitizer build with threads reports
// any race on what they share).
#include "shipped_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace sftshipped {
namespace {

namespace fs = std::filesystem;

struct Sample {
    std::string name;
    std::string text;
    std::string golden;
};

std::vector<Sample> SamplesWithGoldenJson() {
    std::vector<Sample> samples;
    for (const auto& entry : fs::directory_iterator(SFT_SAMPLES_DIR)) {
        const fs::path golden = fs::path(SFT_GOLDEN_DIR) / (entry.path().stem().string() + ".json");
        if (!entry.is_regular_file() || !fs::exists(golden)) continue;
        samples.push_back({entry.path().stem().string(), ReadFile(entry.path().string()), ReadFile(golden.string())});
    }
    std::sort(samples.begin(), samples.end(), [](const Sample& a, const Sample& b) { return a.name < b.name; });
    return samples;
}

TEST(Threads, InstancesOnSeveralThreadsGiveTheGoldenJson) {
    const std::vector<Sample> samples = SamplesWithGoldenJson();
    ASSERT_FALSE(samples.empty());
    constexpr int kThreads = 4;
    constexpr int kRounds = 2;
    // What each thread got differently from the golden JSON, by sample name.
    std::vector<std::vector<std::string>> mismatches(kThreads);
    std::atomic<int> waiting{kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            Instance instance = DefaultInstance();
            for (--waiting; waiting > 0;) std::this_thread::yield();
            for (int round = 0; round < kRounds; ++round) {
                // Each thread starts at another sample, so that different
                // specifications run at the same moment.
                for (size_t i = 0; i < samples.size(); ++i) {
                    const Sample& sample = samples[(i + static_cast<size_t>(t)) % samples.size()];
                    int code = 1;
                    Result result = ParseDefault(instance.get(), sample.text, &code);
                    const char* json = result ? result->GetJsonString() : nullptr;
                    if (!json || sample.golden != json) mismatches[t].push_back(sample.name);
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_TRUE(mismatches[t].empty()) << "thread " << t << ": " << mismatches[t][0];
}

}  // namespace
}  // namespace sftshipped
