// sifteron: parses decoded code texts with KorvantoSifteron and prints each
// result's JSON text, or chosen fields of it; lists the loaded specifications.
#include "tools/sifteron/host_inputs.h"
#include "tools/sifteron/host_options.h"
#include "tools/sifteron/host_parser.h"
#include "tools/sifteron/result_output.h"

#include "KorvantoSifteron.h"
#include "KorvantoSifteronResult.h"

#include <cstdio>
#include <memory>
#include <string>

namespace sifteron {

namespace {

using korvanto::sft::CParsedResultItem;

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr int kExitInvalidField = 3;
constexpr int kMessageBufferSize = 1024;
constexpr int kTaskNotFound = -10036;

struct ItemRelease {
    void operator()(CParsedResultItem* item) const { item->Release(); }
};
using ItemPtr = std::unique_ptr<CParsedResultItem, ItemRelease>;

enum class Outcome { kResult, kInvalidField, kFailure };

// A resource that does not decrypt was, as a rule, packed with another
// build's key (or not packed at all).
void HintAtKey(const std::string& message) {
    if (message.find("Specification is invalid:") == std::string::npos) return;
    std::fputs("sifteron: hint: every build tree makes its own resource key, and a library reads only what was\n"
               "  packed with its own: pack with that build's build/resource_key/private.pem, or build every\n"
               "  tree with -DSFT_KEY_DIR=FOLDER (FOLDER/private.pem) to share one key\n",
               stderr);
}

bool LoadSettings(HostParser& parser, const std::string& path) {
    char message[kMessageBufferSize] = "";
    const int code = parser.InitSettingsFromFile(path.c_str(), message, kMessageBufferSize);
    if (code == 0) return true;
    std::fprintf(stderr, "sifteron: %s: %d %s\n", path.c_str(), code, *message ? message : QX_GetErrorString(code));
    HintAtKey(message);
    return false;
}

// The setting a parse with the options' task ran: the instance's own, or
// the default setting when the instance has none.
bool SettingTried(const HostParser& parser, const Options& options, LoadedSetting& setting, std::string& message) {
    if (parser.SettingForTask(options.taskName, setting)) return true;
    return ViewDefaultSetting(setting, message);
}

// A text that no specification of the setting took; code is the first
// failing specification's, 0 when every one ran and none scored enough.
void ReportNoMatch(const Input& input, const LoadedSetting& setting, int code) {
    std::string tried;
    for (const LoadedSpecification& spec : setting.specifications) tried += (tried.empty() ? "" : ", ") + spec.name;
    if (tried.empty()) tried = "the task setting has no specifications";
    else tried = "tried: " + tried;
    if (code != 0) tried += "; code " + std::to_string(code);
    std::fprintf(stderr, "sifteron: %s: no specification matched the text (%s)\n", input.label.c_str(),
                 tried.c_str());
}

void ReportNoResult(const HostParser& parser, const Options& options, const Input& input, bool emptyText, int code) {
    LoadedSetting setting;
    std::string message;
    // An empty text, an unknown task and a default setting that does not
    // load end the parse before any specification runs.
    if (!emptyText && code != kTaskNotFound && SettingTried(parser, options, setting, message)) {
        ReportNoMatch(input, setting, code);
        return;
    }
    std::fprintf(stderr, "sifteron: %s: %d %s%s%s\n", input.label.c_str(), code, QX_GetErrorString(code),
                 message.empty() ? "" : " ", message.c_str());
    HintAtKey(message);
}

Outcome ParseOne(HostParser& parser, const Options& options, const Input& input) {
    std::string bytes, reason;
    if (!ReadInput(input, bytes, reason)) {
        std::fprintf(stderr, "sifteron: cannot read %s: %s\n", input.label.c_str(), reason.c_str());
        return Outcome::kFailure;
    }
    int code = 0;
    const char* task = options.taskName.empty() ? nullptr : options.taskName.c_str();
    const auto* text = reinterpret_cast<const unsigned char*>(bytes.data());
    const ItemPtr item(parser.Parse(text, static_cast<int>(bytes.size()), task, &code));
    if (!item) {
        ReportNoResult(parser, options, input, bytes.empty(), code);
        return Outcome::kFailure;
    }
    if (!options.fields.empty()) {
        if (options.inputs.size() > 1) std::printf("== %s\n", input.label.c_str());
        if (!PrintFields(*item, options.fields)) return Outcome::kFailure;
    } else if (options.inputs.size() > 1) {
        PrintLabelledJson(input.label, *item);
    } else {
        PrintJson(*item);
    }
    return options.failOnInvalid && HasFailedField(*item) ? Outcome::kInvalidField : Outcome::kResult;
}

void PrintSetting(const LoadedSetting& setting, bool isDefault) {
    if (isDefault)
        std::printf("default setting, resources in %s\n", setting.resourcesPath.c_str());
    else
        std::printf("task setting \"%s\", resources in %s\n", setting.name.c_str(), setting.resourcesPath.c_str());
    for (const LoadedSpecification& spec : setting.specifications)
        std::printf("  %s: CodeType \"%s\"\n", spec.name.c_str(), spec.codeType.c_str());
}

int List(const HostParser& parser) {
    const std::vector<LoadedSetting> settings = parser.TaskSettings();
    for (const LoadedSetting& setting : settings) PrintSetting(setting, false);
    if (!settings.empty()) return 0;
    LoadedSetting setting;
    std::string message;
    if (!ViewDefaultSetting(setting, message)) {
        std::fprintf(stderr, "sifteron: the default setting does not load: %s\n", message.c_str());
        HintAtKey(message);
        return kExitFailure;
    }
    PrintSetting(setting, true);
    return 0;
}

int Run(const Options& options) {
    if (options.help) {
        std::fputs(kSynopsis, stdout);
        std::fputs(kDetails, stdout);
        return 0;
    }
    if (options.version) {
        std::printf("%s\n", SFT_GetVersion());
        return 0;
    }
    HostParser parser;
    if (!options.settingsFile.empty() && !LoadSettings(parser, options.settingsFile)) return kExitFailure;
    if (options.list) return List(parser);
    bool failed = false, invalid = false;
    for (const Input& input : options.inputs) {
        const Outcome outcome = ParseOne(parser, options, input);
        failed |= outcome == Outcome::kFailure;
        invalid |= outcome == Outcome::kInvalidField;
    }
    return failed ? kExitFailure : invalid ? kExitInvalidField : 0;
}

}  // namespace

}  // namespace sifteron

int main(int argc, char** argv) {
    sifteron::Options options;
    try {
        options = sifteron::ParseArguments(argc, argv);
    } catch (const sifteron::UsageError& error) {
        std::fprintf(stderr, "sifteron: %s\n%s%s", error.message.c_str(), sifteron::kSynopsis, sifteron::kHelpHint);
        return sifteron::kExitUsage;
    }
    return sifteron::Run(options);
}
