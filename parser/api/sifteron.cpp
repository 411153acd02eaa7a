#include "KorvantoSifteron.h"

#include "parser/api/process_state.h"
#include "parser/api/sifteron_imp.h"
#include "parser/engine/parse_road.h"
#include "parser/result/parsed_result_inner.h"
#include "parser/settings/resource_loading.h"
#include "parser/settings/task_settings.h"

#include <openssl/crypto.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace korvanto {
namespace sft {

namespace {

constexpr char kVersion[] = "2.4.30.2755";
constexpr int kEmptyInput = -90004;

// First instances may be created on several threads at once.
std::once_flag cryptoInitialised;

void InitialiseCryptoOnce() {
    std::call_once(cryptoInitialised, [] {
        OPENSSL_init_crypto(OPENSSL_INIT_ADD_ALL_CIPHERS | OPENSSL_INIT_ADD_ALL_DIGESTS, nullptr);
    });
}

// The first instance loads the default setting; the mark is set before the
// load so that a failed load is not tried again.
void LoadDefaultSettingOnce() {
    std::lock_guard<std::mutex> guard(defaultSettingMutex);
    if (defaultSetting->loaded) return;
    defaultSetting->loaded = true;
    defaultLoadStatus = LoadSettingResources(*defaultSetting, nullptr, 0);
}

// A negative length is refused like an empty input.
bool IsEmptyInput(const unsigned char* bytes, int length) { return !bytes || length <= 0; }

CParsedResultInner* ParseWith(CSifteronImp& state, const unsigned char* bytes, int length, const char* taskName,
                              int* errorCode, bool inner) {
    if (IsEmptyInput(bytes, length)) {
        if (errorCode) *errorCode = kEmptyInput;
        return nullptr;
    }
    CParsedResultInner* result = nullptr;
    const int code = RunParse(state, bytes, length, &result, taskName, inner);
    if (errorCode) *errorCode = code;
    return result;
}

}  // namespace

CSifteron::CSifteron() : state(nullptr) {
    CSifteronImp* created = new CSifteronImp;
    InitialiseCryptoOnce();
    LoadDefaultSettingOnce();
    state = created;
}

CSifteron::~CSifteron() { delete state; }

int CSifteron::InitSettings(const char* json, char* const errBuf, int errBufLen) {
    return sft::InitSettings(state->taskSettings, json, errBuf, errBufLen);
}

int CSifteron::InitSettingsFromFile(const char* path, char* const errBuf, int errBufLen) {
    return sft::InitSettingsFromFile(state->taskSettings, path, errBuf, errBufLen);
}

int CSifteron::ResetSettings() {
    state->DestroyTaskSettings();
    return 0;
}

CParsedResultItem* CSifteron::Parse(const unsigned char* bytes, int length, const char* taskName, int* errorCode) {
    return ParseWith(*state, bytes, length, taskName, errorCode, false);
}

CSifteronEx::CSifteronEx() = default;

CSifteronEx::~CSifteronEx() = default;

CParsedResultInner* CSifteronEx::parseInner(const unsigned char* bytes, int length, const char* taskName,
                                            int* errorCode) {
    return ParseWith(*state, bytes, length, taskName, errorCode, true);
}

int CSifteronEx::LoadTemplate(char** names, int count) {
    loadedTemplateNames.clear();
    if (!names) return 0;
    for (int i = 0; i < count; ++i)
        if (names[i]) loadedTemplateNames.emplace_back(names[i]);
    return 0;
}

int CSifteronEx::LoadCodeMap(char**, int) { return 0; }

void CSifteronEx::SetCertificate(const unsigned char* data, int length) {
    if (!data || length <= 0) return;
    state->certificate.assign(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
}

const char* CSifteronModule::GetVersion() { return kVersion; }

}  // namespace sft
}  // namespace korvanto

using korvanto::sft::CSifteronEx;

extern "C" {

SFT_API void* SFT_CreateInstance(void) { return new CSifteronEx; }

SFT_API void SFT_DestroyInstance(void* handle) { delete static_cast<CSifteronEx*>(handle); }

SFT_API int SFT_InitSettings(void* handle, const char* settings, char* errorBuffer, int errorBufferLength) {
    if (!handle) return -10002;
    return static_cast<CSifteronEx*>(handle)->InitSettings(settings, errorBuffer, errorBufferLength);
}

SFT_API int SFT_InitSettingsFromFile(void* handle, const char* path, char* errorBuffer, int errorBufferLength) {
    if (!handle) return -10002;
    return static_cast<CSifteronEx*>(handle)->InitSettingsFromFile(path, errorBuffer, errorBufferLength);
}

SFT_API int SFT_ResetSettings(void* handle) {
    if (!handle) return -10002;
    return static_cast<CSifteronEx*>(handle)->ResetSettings();
}

SFT_API void* SFT_Parse(void* handle, const unsigned char* bytes, int length, const char* taskName, int* errorCode) {
    if (!handle) return nullptr;
    CSifteronEx* instance = static_cast<CSifteronEx*>(handle);
    korvanto::sft::CParsedResultInner* result = instance->parseInner(bytes, length, taskName, errorCode);
    // Hosts get the core library's record of the item.
    return result ? static_cast<korvanto::basic_structures::KTRItemBase*>(result) : nullptr;
}

SFT_API void SFT_FreeString(char** text) {
    if (!text || !*text) return;
    std::free(*text);
    *text = nullptr;
}

SFT_API const char* SFT_GetVersion(void) { return korvanto::sft::CSifteronModule::GetVersion(); }

SFT_API const char* KV_GetLibVersion(void) { return korvanto::sft::CSifteronModule::GetVersion(); }

}  // extern "C"
