// The code specification text itself: loaded straight into a template (no
// resource packing per input), then run over a few code texts by the parse
// road. An input is the specification JSON, optionally followed by a zero
// byte and a code text of its own, and by another zero byte and a map text
// (as SFT_AppendResourceBuffer takes one).
#include "parse_support.h"

#include "parser/api/sifteron_imp.h"
#include "parser/engine/parse_road.h"
#include "parser/result/parsed_result_inner.h"
#include "parser/spec/code_template_base.h"
#include "parser/spec/json_reader.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace {

using namespace korvanto::sft;

// Map files and the authority certificate that specifications may name.
const std::string kSpecificationFolder = SFT_FUZZ_DATA_DIR "maps/";
// A certificate path is tried as it is before it is tried in the folder.
const char kCertificate[] = "authority.cer";

std::vector<std::string> samples;

// Specifications name files and libraries; a fuzzed one must only reach our
// dedicated library and the files of the test folder.
bool NamesOnlyTestData(const Json::Value& root) {
    bool inside = true;
    const Json::Value* library = FindMember(root, "DedicatedLibrary");
    if (library && library->isString() && library->asString() != kOurDedicatedLibrary) inside = false;
    sftfuzz::ForEachStringMember(root, "MapFile", [&inside](const std::string& name) {
        if (name.find('/') != std::string::npos) inside = false;
    });
    sftfuzz::ForEachStringMember(root, "CertificatePath", [&inside](const std::string& path) {
        if (path != kCertificate) inside = false;
    });
    return inside;
}

// The first count - 1 zero bytes cut the input; missing parts are empty.
std::vector<std::string> SplitAtZeroBytes(const std::string& input, size_t count) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (parts.size() + 1 < count) {
        const size_t zero = input.find('\0', start);
        if (zero == std::string::npos) break;
        parts.push_back(input.substr(start, zero - start));
        start = zero + 1;
    }
    parts.push_back(input.substr(std::min(start, input.size())));
    parts.resize(count);
    return parts;
}

void ParseWith(CSifteronImp& state, const std::string& text) {
    if (text.empty()) return;
    CParsedResultInner* result = nullptr;
    RunParse(state, sftfuzz::Bytes(text), static_cast<int>(text.size()), &result, nullptr, true);
    sftfuzz::ConsumeResult(result);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    samples = sftfuzz::PrepareParses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> parts = SplitAtZeroBytes(sftfuzz::AsText(data, size), 3);
    const std::string& specification = parts[0];

    Json::Value root;
    if (ParseJsonText(specification, root) && !NamesOnlyTestData(root)) return -1;

    auto tpl = std::make_unique<CCodeTemplateBase>();
    tpl->resourceFolder = kSpecificationFolder;
    std::string message;
    if (LoadSpecification(*tpl, specification, message) != 0) return 0;
    tpl->templateName = "Fuzzed";
    ParseMapFile(*tpl, parts[2]);

    CSifteronImp state;
    state.taskSettings.push_back(new CSetting);
    state.taskSettings.back()->templates.push_back(tpl.release());
    ParseWith(state, parts[1]);
    ParseWith(state, samples[size % samples.size()]);
    return 0;
}
