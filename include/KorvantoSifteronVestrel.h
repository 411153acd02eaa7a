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

// Checks: read textLength bytes of text and checkLength bytes of check (no
// zero byte needed) and write 0 (valid), -1 (invalid) or a code of their own
// to *result. A null result pointer makes the call do nothing.

// MRZ check digit (7-3-1 weights) of text against the number in check.
SFTV_API void SFTV_MRZ_verification(const char* text, int textLength, const char* check,
                                    int checkLength, int* result);
// Composite check digit of line 2 of a TD2 or TD3 document.
SFTV_API void SFTV_MRZ_TD2_compositeVerification(const char* text, int textLength,
                                                 const char* check, int checkLength,
                                                 int* result);
SFTV_API void SFTV_MRZ_TD3_compositeVerification(const char* text, int textLength,
                                                 const char* check, int checkLength,
                                                 int* result);
// VIN check digit; -20 when text is not 17 bytes of '0'-'9' and 'A'-'Z'.
SFTV_API void SFTV_VIN_verification(const char* text, int textLength, const char* check,
                                    int checkLength, int* result);
// Exclusive or of all bytes of text against the first byte of check.
SFTV_API void SFTV_LRC_verification(const char* text, int textLength, const char* check,
                                    int checkLength, int* result);

// VDS-NC seal: text is the field's text, the signer certificate (base64url
// DER), the signature (base64url r then s) and the signed data, each followed
// by "fieldsplit"; check is the path of the authority's DER certificate.
// 0 valid; -1 no such file or a bad signature; -100 a part missing; -101 the
// authority file is no DER certificate; -102 the signer certificate is
// unreadable or has no EC key; -103 the signer is not from that authority.
SFTV_API void SFTV_VDSNC_verification(const char* text, int textLength, const char* check,
                                      int checkLength, int* result);

// MRZ and VIN conversions: read inputLength bytes of input; with result 0
// they store a new zero-terminated text (release it with SFTV_freeString) and
// its length without the zero byte; otherwise output and outputLength stay as
// they were.

// The text the TD1 composite check digit covers, from lines 1 and 2 joined
// (at least 60 bytes, else -1).
SFTV_API void SFTV_MRZ_TD1_getFieldForCompositeCheck(const char* input, int inputLength,
                                                     char** output, int* outputLength,
                                                     int* result);
// The model years ("1980,2010") up to the current year that the VIN
// model-year code in the first byte of input stands for; -1 for no code.
SFTV_API void SFTV_VIN_getModelYear(const char* input, int inputLength, char** output,
                                    int* outputLength, int* result);

/* The PVC XML record of an AADHAAR secure QR number; -200 when the number
 * does not hold a complete, well-formed payload. Input that is not all
 * decimal digits comes back unchanged with 0. */
SFTV_API void SFTV_AADHAAR_PVC_ConvertToString(const char* input, int inputLength, char** output,
                                               int* outputLength, int* result);
/* The JSON record of a 720-byte South African driving-licence barcode. Any
 * other length is not answered: result and output stay as they were. -300
 * (not encrypted) and -1 (does not decrypt to a licence record) come with an
 * empty output text. */
SFTV_API void SFTV_SOUTH_AFRICA_DL_ConvertToString(const char* input, int inputLength, char** output,
                                                   int* outputLength, int* result);
/* The same JSON record from bytes that are already decrypted; always 0. */
SFTV_API void SFTV_SOUTH_AFRICA_DL_Test(const char* input, int inputLength, char** output,
                                       int* outputLength, int* result);

#ifdef __cplusplus
}
#endif
