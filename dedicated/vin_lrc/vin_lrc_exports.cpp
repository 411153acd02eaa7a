#include "KorvantoSifteronVestrel.h"

#include "dedicated/common/export_call.h"
#include "dedicated/vin_lrc/lrc_check.h"
#include "dedicated/vin_lrc/vin_check.h"

using namespace korvanto::sftv;

extern "C" {

SFTV_API void SFTV_VIN_verification(const char* text, int textLength, const char* check,
                                    int checkLength, int* result) {
    RunCheck(text, textLength, check, checkLength, result, VerifyVinCheckDigit);
}

SFTV_API void SFTV_VIN_getModelYear(const char* input, int inputLength, char** output,
                                    int* outputLength, int* result) {
    RunConversion(input, inputLength, output, outputLength, result, ModelYears);
}

SFTV_API void SFTV_LRC_verification(const char* text, int textLength, const char* check,
                                    int checkLength, int* result) {
    RunCheck(text, textLength, check, checkLength, result, VerifyLrc);
}

}  // extern "C"
