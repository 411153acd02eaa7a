// The host program's command line.
#pragma once

#include <string>
#include <vector>

namespace sifteron {

enum class InputKind { kFile, kStandardInput, kText };

struct Input {
    std::string label;   // how messages and labelled results name it
    std::string source;  // file path, or the text itself
    InputKind kind = InputKind::kFile;
};

struct Options {
    std::string settingsFile;
    std::string taskName;
    std::vector<std::string> fields;
    std::vector<Input> inputs;
    bool help = false;
    bool version = false;
    bool list = false;
    bool failOnInvalid = false;
};

struct UsageError {
    std::string message;
};

// The usage lines, the rest of --help, and the hint after a usage error.
extern const char kSynopsis[];
extern const char kDetails[];
extern const char kHelpHint[];

// Throws UsageError for a command line that names nothing to do.
Options ParseArguments(int argc, char** argv);

}  // namespace sifteron
