// Every SFTV_ export of the dedicated library, called as the main library
// calls it. An input is one byte that picks the export, one byte that gives
// the length of the check text taken from the end, and the text between. For
// the seal check the check text names a file of the test folder.
#include "KorvantoSifteronVestrel.h"

#include "fuzz_support.h"

#include <cstdint>

namespace {

using CheckFunction = void (*)(const char*, int, const char*, int, int*);
using ConversionFunction = void (*)(const char*, int, char**, int*, int*);

const std::string kCertificateFolder = SFT_FUZZ_DATA_DIR "maps/";

struct Export {
    CheckFunction check;
    ConversionFunction conversion;
};

const Export kExports[] = {
    {SFTV_MRZ_verification, nullptr},
    {SFTV_MRZ_TD2_compositeVerification, nullptr},
    {SFTV_MRZ_TD3_compositeVerification, nullptr},
    {SFTV_VIN_verification, nullptr},
    {SFTV_LRC_verification, nullptr},
    {SFTV_VDSNC_verification, nullptr},
    {nullptr, SFTV_MRZ_TD1_getFieldForCompositeCheck},
    {nullptr, SFTV_VIN_getModelYear},
    {nullptr, SFTV_AADHAAR_PVC_ConvertToString},
    {nullptr, SFTV_SOUTH_AFRICA_DL_ConvertToString},
    {nullptr, SFTV_SOUTH_AFRICA_DL_Test},
};
constexpr size_t kExportCount = sizeof kExports / sizeof kExports[0];

void RunCheck(CheckFunction check, const std::string& text, std::string checkText) {
    if (check == SFTV_VDSNC_verification) {
        if (checkText.find('/') != std::string::npos) return;
        checkText = kCertificateFolder + checkText;
    }
    int result = -1;
    check(text.data(), static_cast<int>(text.size()), checkText.data(), static_cast<int>(checkText.size()), &result);
}

// A returned text must end with its zero byte; SFTV_freeString releases it
// and clears the pointer.
void RunConversion(ConversionFunction conversion, const std::string& input) {
    char* output = nullptr;
    int outputLength = 0;
    int result = -1;
    conversion(input.data(), static_cast<int>(input.size()), &output, &outputLength, &result);
    if (!output) return;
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
        RunConversion(chosen.conversion, rest);
        return 0;
    }
    const size_t checkLength = std::min<size_t>(data[1], rest.size());
    const size_t textLength = rest.size() - checkLength;
    RunCheck(chosen.check, rest.substr(0, textLength), rest.substr(textLength));
    return 0;
}
