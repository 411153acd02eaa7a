// Code texts through SFT_Parse with specifications of JSON-coded content
// ("JSONKey", item arrays, map tables) and of XML attributes ("XMLKey").
#include "parse_support.h"

#include <cstdint>

namespace {

void* instance = nullptr;

const char kSettings[] =
    "{\"SifteronTaskSettingOptions\":["
    "{\"Name\":\"json\",\"ResourcesPath\":\"" SFT_FUZZ_DATA_DIR "structured\",\"CodeSpecifications\":[\"LicenceJson\"]},"
    "{\"Name\":\"xml\",\"ResourcesPath\":\"" SFT_FUZZ_DATA_DIR "structured\",\"CodeSpecifications\":[\"PvcXml\"]}]}";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    instance = SFT_CreateInstance();
    char message[512] = "";
    const int code = SFT_InitSettings(instance, kSettings, message, sizeof message);
    sftfuzz::Require(code == 0, "the structured-content specifications did not load: " + std::string(message));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const char* task : {"json", "xml"}) {
        int code = 0;
        sftfuzz::ConsumeRecord(SFT_Parse(instance, data, static_cast<int>(size), task, &code));
    }
    return 0;
}
