// sftres-pack: packs a code specification into ".sftres" content with the
// build's private resource key, and checks specifications before they are
// packed.
#include "tools/sftres_pack/resource_packing.h"
#include "tools/sftres_pack/spec_check.h"

#include <json/value.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
// Far above any specification; keeps a wrong file from filling the memory.
constexpr size_t kMaxInputSize = 0x10000000;

const char kSynopsis[] =
    "usage: sftres-pack [--raw] PRIVATE_KEY INPUT OUTPUT\n"
    "       sftres-pack --check FILE...\n"
    "       sftres-pack --help\n";

const char kDetails[] =
    "\n"
    "Packs the code specification INPUT (JSON) into the \".sftres\" file OUTPUT, which\n"
    "the libraries built with the same key decrypt. Put OUTPUT, and the specification's\n"
    "map file (\"MapFile\" + \".txt\") beside it, into a resource folder.\n"
    "\n"
    "  PRIVATE_KEY  the build's key: build/resource_key/private.pem, or private.pem in\n"
    "               the folder given as -DSFT_KEY_DIR; every build tree makes its own\n"
    "  --raw        pack INPUT's bytes as they are, JSON or not\n"
    "  --check      read each specification FILE and report, one line each with its\n"
    "               JSON path, what the library would ignore, reject or never find;\n"
    "               the map file is read from FILE's folder; exit 1 when it reports\n"
    "  --help       print this text\n"
    "\n"
    "Example: sftres-pack --check ticket.json &&\n"
    "         sftres-pack build/resource_key/private.pem ticket.json my-resources/ticket.sftres\n"
    "docs/authoring.md explains how a specification is written.\n";

const char kHelpHint[] = "Run \"sftres-pack --help\" for more.\n";

bool ReadFile(const std::string& path, std::string& out, std::string& reason) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        reason = std::strerror(errno);
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        reason = "read error";
        return false;
    }
    if (out.size() > kMaxInputSize) {
        reason = "larger than 256 MiB";
        return false;
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

int Check(const std::vector<std::string>& files) {
    bool reported = false;
    for (const std::string& file : files) {
        std::string text, reason;
        if (!ReadFile(file, text, reason)) {
            std::fprintf(stderr, "%s: cannot read: %s\n", file.c_str(), reason.c_str());
            reported = true;
            continue;
        }
        for (const sftres_pack::Finding& finding : sftres_pack::CheckSpecification(text, FolderOf(file))) {
            std::printf("%s: %s: %s\n", file.c_str(), finding.path.c_str(), finding.message.c_str());
            reported = true;
        }
    }
    return reported ? kExitFailure : 0;
}

// A specification that the library could never read is not packed.
bool IsSpecificationJson(const std::string& input, const std::string& text) {
    Json::Value root;
    std::string error;
    if (sftres_pack::ReadSpecificationJson(text, root, error)) return true;
    std::fprintf(stderr, "sftres-pack: %s: %s\n(give --raw to pack its bytes as they are)\n", input.c_str(),
                 error.c_str());
    return false;
}

int Pack(const std::string& key, const std::string& input, const std::string& output, bool raw) {
    std::string plain, reason;
    if (!ReadFile(input, plain, reason)) {
        std::fprintf(stderr, "sftres-pack: cannot read %s: %s\n", input.c_str(), reason.c_str());
        return kExitFailure;
    }
    if (!raw && !IsSpecificationJson(input, plain)) return kExitFailure;
    std::string content, error;
    if (!sftres_pack::PackResource(key, plain, content, error)) {
        std::fprintf(stderr, "sftres-pack: %s\n", error.c_str());
        return kExitFailure;
    }
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out << content;
    out.close();
    if (!out) {
        std::fprintf(stderr, "sftres-pack: cannot write %s\n", output.c_str());
        return kExitFailure;
    }
    return 0;
}

int Usage(const char* message) {
    std::fprintf(stderr, "sftres-pack: %s\n%s%s", message, kSynopsis, kHelpHint);
    return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (!arguments.empty() && (arguments[0] == "--help" || arguments[0] == "-h")) {
        std::fputs(kSynopsis, stdout);
        std::fputs(kDetails, stdout);
        return 0;
    }
    if (!arguments.empty() && arguments[0] == "--check") {
        if (arguments.size() < 2) return Usage("--check needs a FILE");
        return Check({arguments.begin() + 1, arguments.end()});
    }
    const bool raw = !arguments.empty() && arguments[0] == "--raw";
    if (raw) arguments.erase(arguments.begin());
    if (arguments.size() != 3) return Usage("PRIVATE_KEY, INPUT and OUTPUT are needed");
    for (const std::string& argument : arguments)
        if (argument.size() > 1 && argument[0] == '-') return Usage(("unknown option " + argument).c_str());
    return Pack(arguments[0], arguments[1], arguments[2], raw);
}
