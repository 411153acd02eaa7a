#include "tools/sifteron/host_options.h"

#include <string>

namespace sifteron {

const char kSynopsis[] =
    "usage: sifteron [--settings FILE] [--task NAME] [--field PATH]... [--fail-on-invalid] INPUT...\n"
    "       sifteron [--settings FILE] --list\n"
    "       sifteron --help | --version\n";

const char kHelpHint[] = "Run \"sifteron --help\" for the options.\n";

const char kDetails[] =
    "\n"
    "Parses decoded code texts (a barcode's or an MRZ's text, not an image) with\n"
    "KorvantoSifteron and prints each result's JSON text.\n"
    "\n"
    "INPUT is a file (its bytes as they are), \"-\" for standard input, or --text TEXT.\n"
    "With several inputs each result is one JSON document of its own,\n"
    "{\"Input\" : LABEL, \"Result\" : RESULT}, in the order of the inputs.\n"
    "\n"
    "  --settings FILE    task settings JSON (\"SifteronTaskSettingOptions\"); without it the\n"
    "                     default setting parses: every specification in ParserResources/\n"
    "                     beside the library\n"
    "  --task NAME        parse with the task setting of that name (default: the first)\n"
    "  --field PATH       print this field's value, raw value and statuses instead of the\n"
    "                     JSON; dotted paths, any letter case; may be repeated\n"
    "  --list             print the task settings and the specifications they load, with\n"
    "                     each one's CodeType\n"
    "  --fail-on-invalid  exit 3 when a field of a result failed validation\n"
    "  --help             print this text\n"
    "  --version          print the library's version\n"
    "\n"
    "Exit status: 0 every input has a result; 1 an input could not be read or no\n"
    "specification matched it; 2 a usage error; 3 (with --fail-on-invalid) every input\n"
    "has a result and some field failed validation.\n"
    "Specifications are packed with sftres-pack; see docs/authoring.md.\n";

namespace {

// Several texts are told apart by their order on the command line.
void NumberTextInputs(std::vector<Input>& inputs) {
    int texts = 0;
    for (const Input& input : inputs) texts += input.kind == InputKind::kText;
    if (texts < 2) return;
    int n = 0;
    for (Input& input : inputs)
        if (input.kind == InputKind::kText) input.label = "--text " + std::to_string(++n);
}

}  // namespace

Options ParseArguments(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw UsageError{arg + " needs a value"};
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--list") {
            options.list = true;
        } else if (arg == "--fail-on-invalid") {
            options.failOnInvalid = true;
        } else if (arg == "--settings") {
            options.settingsFile = value();
        } else if (arg == "--task") {
            options.taskName = value();
        } else if (arg == "--field") {
            options.fields.push_back(value());
        } else if (arg == "--text") {
            options.inputs.push_back({"--text", value(), InputKind::kText});
        } else if (arg == "-") {
            options.inputs.push_back({"standard input", arg, InputKind::kStandardInput});
        } else if (arg.size() > 1 && arg[0] == '-') {
            throw UsageError{"unknown option " + arg};
        } else {
            options.inputs.push_back({arg, arg, InputKind::kFile});
        }
    }
    if (options.help || options.version) return options;
    if (options.list && !options.inputs.empty()) throw UsageError{"--list takes no INPUT"};
    if (!options.list && options.inputs.empty()) throw UsageError{"no input given"};
    NumberTextInputs(options.inputs);
    return options;
}

}  // namespace sifteron
