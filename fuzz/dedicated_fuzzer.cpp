// Every SFTV_ export of the dedicated library, called as the main library
// calls it. An input is one byte that picks the export, one byte that gives
// the length of the check text taken from the end, and the text between. For
// the seal check the check text names a file of the test folder.
#include "KorvantoSifteronVestrel.h"

#include "fuzz_support.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using CheckFunction = void (*)(const char*, int, const char*, int, int*);
using ConversionFunction = void (*)(const char*, int, char**, int*, int*);

const std::string kCertificateFolder = SFT_FUZZ_DATA_DIR "maps/";

// An export and the results it may write besides the caller's preset -1.
struct Export {
    CheckFunction check;
    ConversionFunction conversion;
    std::vector<int> results;
    bool outputOnlyWithZero;  // else an output may come with a failure too
};

const Export kExports[] = {
    {SFTV_MRZ_verification, nullptr, {0}, true},
    {SFTV_MRZ_TD2_compositeVerification, nullptr, {0}, true},
    {SFTV_MRZ_TD3_compositeVerification, nullptr, {0}, true},
    {SFTV_VIN_verification, nullptr, {0, -20}, true},
    {SFTV_LRC_verification, nullptr, {0}, true},
    {SFTV_VDSNC_verification, nullptr, {0, -100, -101, -102, -103}, true},
    {nullptr, SFTV_MRZ_TD1_getFieldForCompositeCheck, {0}, true},
    {nullptr, SFTV_VIN_getModelYear, {0}, true},
    {nullptr, SFTV_AADHAAR_PVC_ConvertToString, {0, -200}, true},
    {nullptr, SFTV_SOUTH_AFRICA_DL_ConvertToString, {0, -300}, false},
    {nullptr, SFTV_SOUTH_AFRICA_DL_Test, {0}, true},
};
constexpr size_t kExportCount = sizeof kExports / sizeof kExports[0];

void RequireKnownResult(const Export& called, int result) {
    const bool known = result == -1 || std::count(called.results.begin(), called.results.end(), result) > 0;
    sftfuzz::Require(known, "an export wrote a result it does not have: " + std::to_string(result));
}

void RunCheck(const Export& called, const std::string& text, std::string checkText) {
    if (called.check == SFTV_VDSNC_verification) {
        if (checkText.find('/') != std::string::npos) return;
        checkText = kCertificateFolder + checkText;
    }
    int result = -1;
    called.check(text.data(), static_cast<int>(text.size()), checkText.data(), static_cast<int>(checkText.size()),
                 &result);
    RequireKnownResult(called, result);
}

// A returned text must end with its zero byte; SFTV_freeString releases it
// and clears the pointer.
void RunConversion(const Export& called, const std::string& input) {
    char* output = nullptr;
    int outputLength = 0;
    int result = -1;
    called.conversion(input.data(), static_cast<int>(input.size()), &output, &outputLength, &result);
    RequireKnownResult(called, result);
    if (!output) return;
    sftfuzz::Require(result == 0 || !called.outputOnlyWithZero, "an output that came with a failure");
    sftfuzz::Require(outputLength >= 0 && output[outputLength] == '\0', "a conversion output without its zero byte");
    SFTV_freeString(&output);
    sftfuzz::Require(output == nullptr, "SFTV_freeString left the pointer set");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return -1;
    const Export& chosen = kExports[data[0] % kExportCount];
    const std::string rest = sftfuzz::AsText(data + 2, size - 2);
    if (chosen.conversion) {
        RunConversion(chosen, rest);
        return 0;
    }
    const size_t checkLength = std::min<size_t>(data[1], rest.size());
    const size_t textLength = rest.size() - checkLength;
    RunCheck(chosen, rest.substr(0, textLength), rest.substr(textLength));
    return 0;
}
