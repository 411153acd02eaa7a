// KorvantoSifteron: turns the decoded text of machine-readable codes into a
// tree of named, validated fields and a JSON text.
//
// Ownership:
// - SFT_CreateInstance returns a handle that SFT_DestroyInstance ends.
// - SFT_Parse returns a result item (the core library's KTRItemBase) that the
//   caller owns; it is released through the core library's reference count
//   (one release() ends it). Results outlive the instance that made them.
// - CSifteron::Parse returns a result carrying one reference for the caller;
//   CSifteronEx::parseInner one without (a single release ends either).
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
// Adds one code specification (".sftres" content) and its map tables (plain
// text) to the process-wide default setting; a name already listed there is
// dropped. 0, or -90004 when the buffer does not decrypt, or the loading code.
SFT_API int SFT_AppendResourceBuffer(const char* name, const char* specData, int specLen, const char* mapData,
                                     int mapLen);
// The map file name ("MapFile" + ".txt") that a ".sftres" content needs, or
// null; released with SFT_FreeString.
SFT_API char* SFT_GetMapNameBySpecification(const char* data, int len);
SFT_API const char* SFT_GetVersion(void);
SFT_API const char* KV_GetLibVersion(void);

#ifdef __cplusplus
}  // extern "C"

namespace korvanto {
namespace sft {

class CParsedResultItem;
class CParsedResultInner;
class CSifteronImp;

class SFT_API CSifteron {
public:
    CSifteron();
    ~CSifteron();

    int InitSettings(const char* json, char* const errBuf, int errBufLen);
    int InitSettingsFromFile(const char* path, char* const errBuf, int errBufLen);
    int ResetSettings();
    // The best result, carrying one reference for the caller, or null with
    // the reason in *errorCode.
    CParsedResultItem* Parse(const unsigned char* bytes, int length, const char* taskName = nullptr,
                             int* errorCode = nullptr);

protected:
    CSifteronImp* state;

private:
    CSifteron(const CSifteron&);
    CSifteron& operator=(const CSifteron&);
};

class SFT_API CSifteronEx : public CSifteron {
public:
    CSifteronEx();
    virtual ~CSifteronEx();

    // As Parse, without taking a reference for the caller.
    CParsedResultInner* parseInner(const unsigned char* bytes, int length, const char* taskName = nullptr,
                                   int* errorCode = nullptr);
    int LoadTemplate(char** names, int count);
    int LoadCodeMap(char** names, int count);
    void SetCertificate(const unsigned char* data, int length);
};

class SFT_API CSifteronModule {
public:
    static const char* GetVersion();
};

}  // namespace sft
}  // namespace korvanto
#endif
