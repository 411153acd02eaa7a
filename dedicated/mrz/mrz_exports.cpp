#include "KorvantoSifteronVestrel.h"

#include "dedicated/common/export_call.h"
#include "dedicated/mrz/mrz_check.h"

using namespace korvanto::sftv;

extern "C" {

SFTV_API void SFTV_MRZ_verification(const char* text, int textLength, const char* check,
                                    int checkLength, int* result) {
    RunCheck(text, textLength, check, checkLength, result, VerifyMrzCheckDigit);
}

SFTV_API void SFTV_MRZ_TD2_compositeVerification(const char* text, int textLength,
                                                 const char* check, int checkLength,
                                                 int* result) {
    RunCheck(text, textLength, check, checkLength, result, VerifyTd2Composite);
}

SFTV_API void SFTV_MRZ_TD3_compositeVerification(const char* text, int textLength,
                                                 const char* check, int checkLength,
                                                 int* result) {
    RunCheck(text, textLength, check, checkLength, result, VerifyTd3Composite);
}

SFTV_API void SFTV_MRZ_TD1_getFieldForCompositeCheck(const char* input, int inputLength,
                                                     char** output, int* outputLength,
                                                     int* result) {
    RunConversion(input, inputLength, output, outputLength, result, Td1CompositeText);
}

}  // extern "C"
