// Any bytes, of any length, parse to a result or a failure code, and results
// are released cleanly; a parse that runs away meets the test's CTest timeout.
#include "KorvantoSifteron.h"
#include "KorvantoSifteronResult.h"

#include <gtest/gtest.h>

#include <json/reader.h>

#include <dirent.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using korvanto::basic_structures::KTRItemBase;
using korvanto::sft::CParsedResultItem;

struct InstanceCloser {
    void operator()(void* handle) const { SFT_DestroyInstance(handle); }
};
using Instance = std::unique_ptr<void, InstanceCloser>;

std::vector<std::string> ReadSamples() {
    std::vector<std::string> samples;
    DIR* dir = opendir(SFT_SAMPLES_DIR);
    if (!dir) return samples;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() < 4 || name.compare(name.size() - 4, 4, ".txt") != 0) continue;
        std::ifstream file(std::string(SFT_SAMPLES_DIR) + "/" + name, std::ios::binary);
        samples.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    closedir(dir);
    return samples;
}

// Parses text and checks that the outcome is whole: a result with a JSON
// document, or no result with a failure code (0 when nothing scored enough).
void ParseAndCheck(void* handle, const std::string& text, const std::string& label) {
    int code = 12345;
    void* record = SFT_Parse(handle, reinterpret_cast<const unsigned char*>(text.data()),
                             static_cast<int>(text.size()), nullptr, &code);
    if (!record) {
        EXPECT_LE(code, 0) << label;
        return;
    }
    EXPECT_EQ(code, 0) << label;
    auto* base = static_cast<KTRItemBase*>(record);
    const auto* item = dynamic_cast<const CParsedResultItem*>(base->GetCapturedItem());
    ASSERT_NE(item, nullptr) << label;
    const std::string json = item->GetJsonString();
    Json::Value document;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    EXPECT_TRUE(reader->parse(json.data(), json.data() + json.size(), &document, nullptr)) << label;
    EXPECT_TRUE(document.isMember("CodeType")) << label;
    base->release();
}

TEST(ParseRobustness, RandomBytes) {
    Instance handle(SFT_CreateInstance());
    std::mt19937 random(20261212);
    for (int round = 0; round < 200; ++round) {
        std::string text(1 + random() % 300, '\0');
        for (char& c : text) c = static_cast<char>(random() % 256);
        ParseAndCheck(handle.get(), text, "random bytes, round " + std::to_string(round));
    }
}

TEST(ParseRobustness, CodeLikeTexts) {
    Instance handle(SFT_CreateInstance());
    std::mt19937 random(7);
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789<<<<<<\n";
    for (int round = 0; round < 200; ++round) {
        std::string text(1 + random() % 120, '<');
        for (char& c : text) c = alphabet[random() % alphabet.size()];
        ParseAndCheck(handle.get(), text, "code-like text, round " + std::to_string(round));
    }
}

TEST(ParseRobustness, TruncatedAndDamagedSamples) {
    Instance handle(SFT_CreateInstance());
    for (const std::string& sample : ReadSamples()) {
        for (size_t length = 1; length < sample.size(); ++length)
            ParseAndCheck(handle.get(), sample.substr(0, length), "prefix of " + std::to_string(length));
        for (size_t at = 0; at < sample.size(); at += 3) {
            std::string damaged = sample;
            damaged[at] = static_cast<char>(damaged[at] ^ 0x5a);
            ParseAndCheck(handle.get(), damaged, "damaged at " + std::to_string(at));
        }
    }
}

TEST(ParseRobustness, OversizedTexts) {
    Instance handle(SFT_CreateInstance());
    constexpr size_t kMiB = 1 << 20;
    ParseAndCheck(handle.get(), std::string(kMiB, '<'), "1 MiB of fillers");
    std::string lines;
    for (const std::string& sample : ReadSamples())
        while (lines.size() < kMiB) lines += sample;
    if (lines.empty()) lines.assign(kMiB, 'A');
    ParseAndCheck(handle.get(), lines, "samples repeated to 1 MiB");
    std::mt19937 random(99);
    std::string text(kMiB, '\0');
    for (char& c : text) c = static_cast<char>('0' + random() % 43);
    ParseAndCheck(handle.get(), text, "1 MiB of code characters");
}

}  // namespace
