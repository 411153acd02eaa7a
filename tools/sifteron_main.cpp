// sifteron: parses decoded code texts with KorvantoSifteron and prints each
// result's JSON text, or chosen fields of it.
#include "KorvantoSifteron.h"
#include "KorvantoSifteronResult.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using korvanto::basic_structures::KTRItemBase;
using korvanto::sft::CParsedResultItem;

constexpr int kExitNoResult = 1;
constexpr int kExitUsage = 2;
constexpr int kMessageBufferSize = 1024;

const char kUsage[] =
    "usage: sifteron [--settings FILE] [--task NAME] [--field PATH]... INPUT...\n"
    "       sifteron --version\n"
    "INPUT is a file (its bytes as they are), \"-\" for standard input, or --text TEXT.\n";

struct Input {
    std::string label;   // how messages name it
    std::string source;  // file path, "-", or the text itself
    bool isText = false;
};

struct Options {
    std::string settingsFile;
    std::string taskName;
    std::vector<std::string> fields;
    std::vector<Input> inputs;
    bool version = false;
};

struct UsageError {
    std::string message;
};

Options ParseArguments(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw UsageError{arg + " needs a value"};
            return argv[++i];
        };
        if (arg == "--version") {
            options.version = true;
        } else if (arg == "--settings") {
            options.settingsFile = value();
        } else if (arg == "--task") {
            options.taskName = value();
        } else if (arg == "--field") {
            options.fields.push_back(value());
        } else if (arg == "--text") {
            options.inputs.push_back({"--text", value(), true});
        } else if (arg == "-") {
            options.inputs.push_back({"standard input", arg, false});
        } else if (arg.size() > 1 && arg[0] == '-') {
            throw UsageError{"unknown option " + arg};
        } else {
            options.inputs.push_back({arg, arg, false});
        }
    }
    if (!options.version && options.inputs.empty()) throw UsageError{"no input given"};
    return options;
}

bool ReadInput(const Input& input, std::string& bytes) {
    if (input.isText) {
        bytes = input.source;
        return true;
    }
    if (input.source == "-") {
        std::ostringstream all;
        all << std::cin.rdbuf();
        bytes = all.str();
        return !std::cin.bad();
    }
    std::ifstream file(input.source, std::ios::binary);
    if (!file) return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

const char* OrNone(const char* text) { return text ? text : "(none)"; }

// Prints the chosen fields; false when one of them has no value.
bool PrintFields(const CParsedResultItem& item, const std::vector<std::string>& paths) {
    bool allFound = true;
    for (const std::string& path : paths) {
        const char* value = item.GetFieldValue(path.c_str());
        if (!value) {
            std::fprintf(stderr, "sifteron: field %s has no value\n", path.c_str());
            allFound = false;
            continue;
        }
        std::printf("%s\n\tValue: %s\n\tRawValue: %s\n\tMappingStatus: %d\n\tValidationStatus: %d\n",
                    path.c_str(), value, OrNone(item.GetFieldRawValue(path.c_str())),
                    item.GetFieldMappingStatus(path.c_str()), item.GetFieldValidationStatus(path.c_str()));
    }
    return allFound;
}

// Parses one input and prints its outcome; false when there is no result.
bool ParseOne(void* handle, const Options& options, const Input& input) {
    std::string bytes;
    if (!ReadInput(input, bytes)) {
        std::fprintf(stderr, "sifteron: cannot read %s\n", input.label.c_str());
        return false;
    }
    if (bytes.size() > static_cast<size_t>(INT_MAX)) {
        std::fprintf(stderr, "sifteron: %s is too large\n", input.label.c_str());
        return false;
    }
    int code = 0;
    const char* task = options.taskName.empty() ? nullptr : options.taskName.c_str();
    auto* record = static_cast<KTRItemBase*>(SFT_Parse(handle, reinterpret_cast<const unsigned char*>(bytes.data()),
                                                       static_cast<int>(bytes.size()), task, &code));
    if (!record) {
        std::fprintf(stderr, "sifteron: %s: %d %s\n", input.label.c_str(), code, QX_GetErrorString(code));
        return false;
    }
    const auto* item = dynamic_cast<const CParsedResultItem*>(record->GetCapturedItem());
    bool printed = item != nullptr;
    if (item && options.fields.empty())
        std::fputs(item->GetJsonString(), stdout);
    else if (item)
        printed = PrintFields(*item, options.fields);
    record->release();
    return printed;
}

struct InstanceCloser {
    void operator()(void* handle) const { SFT_DestroyInstance(handle); }
};

int Run(const Options& options) {
    if (options.version) {
        std::printf("%s\n", SFT_GetVersion());
        return 0;
    }
    std::unique_ptr<void, InstanceCloser> handle(SFT_CreateInstance());
    if (!options.settingsFile.empty()) {
        char message[kMessageBufferSize] = "";
        const int code = SFT_InitSettingsFromFile(handle.get(), options.settingsFile.c_str(), message,
                                                  kMessageBufferSize);
        if (code != 0) {
            std::fprintf(stderr, "sifteron: %s: %d %s\n", options.settingsFile.c_str(), code,
                         *message ? message : QX_GetErrorString(code));
            return kExitNoResult;
        }
    }
    int status = 0;
    for (const Input& input : options.inputs)
        if (!ParseOne(handle.get(), options, input)) status = kExitNoResult;
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    try {
        options = ParseArguments(argc, argv);
    } catch (const UsageError& error) {
        std::fprintf(stderr, "sifteron: %s\n%s", error.message.c_str(), kUsage);
        return kExitUsage;
    }
    return Run(options);
}
