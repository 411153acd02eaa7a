// Settings texts through SFT_InitSettings on a new instance, then a parse
// with the first task setting. Every "ResourcesPath" must name a folder
// inside the test data: the library walks and reads what settings name.
// Inputs write that folder as "@data/", which the target turns into its
// path, so that saved inputs hold in every checkout.
#include "parse_support.h"

#include "parser/spec/json_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

using korvanto::sft::FindMember;

const std::string kDataFolder = SFT_FUZZ_DATA_DIR;
const std::string kDataMarker = "@data/";
// Message buffers of every size up to this, allocated to their exact size so
// that a write past one is caught.
constexpr size_t kLargestMessageBuffer = 160;

// The parse only shows that the loaded settings work: the shortest sample
// does that at the least cost.
std::string sample;

struct InstanceCloser {
    void operator()(void* handle) const { SFT_DestroyInstance(handle); }
};

// Each task setting must give its folder: an absent or empty one is the
// default folder, which is looked for beside the process as well.
bool ResourcesStayInside(const Json::Value& root) {
    const Json::Value* options = FindMember(root, "SifteronTaskSettingOptions");
    if (!options || !options->isArray()) return true;
    for (const Json::Value& element : *options) {
        if (!element.isObject()) continue;
        const Json::Value* path = FindMember(element, "ResourcesPath");
        if (!path || !path->isString() || !sftfuzz::StaysInside(path->asString(), kDataFolder)) return false;
    }
    return true;
}

std::string WithDataFolder(std::string text) {
    for (size_t at = text.find(kDataMarker); at != std::string::npos;
         at = text.find(kDataMarker, at + kDataFolder.size())) {
        text.replace(at, kDataMarker.size(), kDataFolder);
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::vector<std::string> samples = sftfuzz::PrepareParses();
    sample = *std::min_element(samples.begin(), samples.end(),
                               [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The settings text ends at its first zero byte, as a C string does.
    const std::string settings = WithDataFolder(sftfuzz::AsText(data, size).c_str());
    Json::Value root;
    if (korvanto::sft::ParseJsonText(settings, root) && !ResourcesStayInside(root)) return -1;

    std::unique_ptr<void, InstanceCloser> instance(SFT_CreateInstance());
    std::vector<char> message(size % (kLargestMessageBuffer + 1));
    const int code = SFT_InitSettings(instance.get(), settings.c_str(), message.empty() ? nullptr : message.data(),
                                      static_cast<int>(message.size()));
    // A message either fits with its zero byte or is not written at all.
    sftfuzz::Require(message.empty() || std::memchr(message.data(), '\0', message.size()),
                     "a message buffer left without a zero byte");
    if (code != 0) return 0;
    int parseCode = 0;
    sftfuzz::ConsumeRecord(SFT_Parse(instance.get(), sftfuzz::Bytes(sample), static_cast<int>(sample.size()), nullptr,
                                     &parseCode));
    return 0;
}
