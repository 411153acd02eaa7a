#include "KorvantoSifteronVestrel.h"

#include "dedicated/common/export_call.h"
#include "dedicated/common/output.h"
#include "dedicated/south_africa/licence_conversion.h"
#include "dedicated/south_africa/licence_decrypt.h"
#include "dedicated/south_africa/licence_record.h"

#include <string>
#include <string_view>

using namespace korvanto::sftv;

namespace {

int WalkDecryptedRecord(std::string_view input, std::string& output) {
    output = ParseSaLicenceRecord(std::string(input), 0);
    return 0;
}

}  // namespace

extern "C" {

SFTV_API void SFTV_SOUTH_AFRICA_DL_ConvertToString(const char* input, int inputLength, char** output,
                                                   int* outputLength, int* result) {
    // Anything but a whole barcode is not ours to answer: the caller's preset stays.
    if (inputLength != static_cast<int>(kSaBarcodeSize) || !result) return;
    try {
        std::string barcode;
        if (!output || !outputLength || !CopyInput(input, inputLength, barcode)) {
            *result = kInvalid;
            return;
        }
        // Refusals come with an empty text, so the output is written for every code.
        std::string record;
        const int code = ConvertSaLicenceBarcode(barcode, kSaLicenceKeyText, record);
        *result = WriteOutput(record, output, outputLength) ? code : kInvalid;
    } catch (...) {
        *result = kInvalid;
    }
}

SFTV_API void SFTV_SOUTH_AFRICA_DL_Test(const char* input, int inputLength, char** output,
                                       int* outputLength, int* result) {
    RunConversion(input, inputLength, output, outputLength, result, WalkDecryptedRecord);
}

}  // extern "C"
