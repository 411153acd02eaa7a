// KorvantoSifteron: turns the decoded text of machine-readable codes into a
// tree of named, validated fields and a JSON text.
//
// Ownership:
// - SFT_CreateInstance returns a handle that SFT_DestroyInstance ends.
// - SFT_Parse returns a result item (the core library's KTRItemBase) that the
//   caller owns; it is released through the core library's reference count
//   (one release() ends it). Results outlive the instance that made them.
// - Texts this library allocates for the caller are released with
//   SFT_FreeString. Version texts are static and never freed.
#pragma once

#include "sifteron_export.h"

#ifdef __cplusplus
extern "C" {
#endif

SFT_API void* SFT_CreateInstance(void);
SFT_API void SFT_DestroyInstance(void* handle);
SFT_API int SFT_InitSettings(void* handle, const char* settings, char* errorBuffer, int errorBufferLength);
SFT_API int SFT_InitSettingsFromFile(void* handle, const char* path, char* errorBuffer, int errorBufferLength);
SFT_API int SFT_ResetSettings(void* handle);
SFT_API void* SFT_Parse(void* handle, const unsigned char* bytes, int length, const char* taskName, int* errorCode);
SFT_API void SFT_FreeString(char** text);
SFT_API const char* SFT_GetVersion(void);
SFT_API const char* KV_GetLibVersion(void);

#ifdef __cplusplus
}
#endif
