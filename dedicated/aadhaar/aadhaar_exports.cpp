#include "KorvantoSifteronVestrel.h"

#include "dedicated/aadhaar/aadhaar_qr.h"
#include "dedicated/common/export_call.h"

#include <algorithm>
#include <string>
#include <string_view>

using namespace korvanto::sftv;

namespace {

bool IsDecimalNumberText(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int ConvertAadhaarText(std::string_view input, std::string& output) {
    // Text that is no number (a record converted before, another code) is
    // passed on unchanged for the next steps to read.
    if (!IsDecimalNumberText(input)) {
        output = input;
        return 0;
    }
    return ConvertAadhaarQr(std::string(input), output);
}

}  // namespace

extern "C" {

SFTV_API void SFTV_AADHAAR_PVC_ConvertToString(const char* input, int inputLength, char** output,
                                               int* outputLength, int* result) {
    RunConversion(input, inputLength, output, outputLength, result, ConvertAadhaarText);
}

}  // extern "C"
