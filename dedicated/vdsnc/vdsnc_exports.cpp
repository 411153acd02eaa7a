#include "KorvantoSifteronVestrel.h"

#include "dedicated/common/export_call.h"
#include "dedicated/vdsnc/seal_verification.h"

using namespace korvanto::sftv;

extern "C" {

SFTV_API void SFTV_VDSNC_verification(const char* text, int textLength, const char* check,
                                      int checkLength, int* result) {
    RunCheck(text, textLength, check, checkLength, result, VerifySeal);
}

}  // extern "C"
