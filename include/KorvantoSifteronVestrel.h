// KorvantoSifteronVestrel: checks and conversions that code specifications
// call by name.
//
// Ownership: every text a conversion function returns through its output
// pointer is allocated by this library and must be released with
// SFTV_freeString, which also sets the pointer to null. KV_GetLibVersion
// returns static text. Results go only through the int* result argument:
// 0 valid or converted, -1 invalid, other negative values per function.
#pragma once

#include "sifteron_export.h"

#ifdef __cplusplus
extern "C" {
#endif

SFTV_API const char* KV_GetLibVersion(void);
SFTV_API void SFTV_freeString(char** text);

#ifdef __cplusplus
}
#endif
