// Code texts through SFT_Parse with the shipped default setting: every
// specification of the ParserResources folder beside the target, the
// dedicated library loaded from there as a host would have it.
#include "parse_support.h"

#include "parser/api/process_state.h"

#include <cstdint>

namespace {

void* instance = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    instance = SFT_CreateInstance();
    // An instance without settings parses with the default setting; a failed
    // default load would make every parse report its code and fuzz nothing.
    const int status = korvanto::sft::defaultLoadStatus;
    sftfuzz::Require(status == 0 && !korvanto::sft::defaultSetting->templates.empty(),
                     "no default resources beside the target (code " + std::to_string(status) + ")");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int code = 0;
    sftfuzz::ConsumeRecord(SFT_Parse(instance, data, static_cast<int>(size), nullptr, &code));
    return 0;
}
