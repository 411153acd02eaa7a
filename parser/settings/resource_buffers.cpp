// The host's ways of working with specification content in memory: adding a
// specification to the default setting and asking which map file it needs.
#include "KorvantoSifteron.h"
#include "parser/api/process_state.h"
#include "parser/settings/resource_decryption.h"
#include "parser/settings/resource_loading.h"
#include "parser/spec/code_template_base.h"
#include "parser/spec/json_reader.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr int kBadInput = -90004;

// A length-counted buffer that can be read: a negative length, or no data
// behind a positive one, cannot.
bool ReadableBuffer(const char* data, int length) { return length >= 0 && (data || length == 0); }

std::string CopyBuffer(const char* data, int length) {
    return length > 0 ? std::string(data, static_cast<size_t>(length)) : std::string();
}

}  // namespace

using namespace korvanto::sft;

SFT_API int SFT_AppendResourceBuffer(const char* name, const char* specData, int specLen, const char* mapData,
                                     int mapLen) {
    if (!name || !ReadableBuffer(specData, specLen) || !ReadableBuffer(mapData, mapLen)) return kBadInput;
    std::unique_ptr<CCodeTemplateBase> tpl(new CCodeTemplateBase);
    const std::string spec = CopyBuffer(specData, specLen);
    const std::string map = CopyBuffer(mapData, mapLen);

    const std::string plain = DecodeResource(spec, resourceKeyPem.c_str());
    if (plain.empty()) return kBadInput;
    std::string message;
    const int code = LoadSpecification(*tpl, plain, message);
    if (code != 0) return code;
    tpl->templateName = name;
    ParseMapFile(*tpl, map);
    // Keeps the update clear of the first instance's default load.
    std::lock_guard<std::mutex> guard(defaultSettingMutex);
    AppendToDefaultSetting(std::move(tpl));
    return 0;
}

SFT_API char* SFT_GetMapNameBySpecification(const char* data, int len) {
    if (!ReadableBuffer(data, len)) return nullptr;
    const std::string plain = DecodeResource(CopyBuffer(data, len), resourceKeyPem.c_str());
    if (plain.empty()) return nullptr;
    Json::Value root;
    if (!ParseJsonText(plain, root) || !root.isObject()) return nullptr;
    const Json::Value* mapFile = FindMember(root, "MapFile");
    if (!mapFile || !mapFile->isString()) return nullptr;
    const std::string fileName = mapFile->asString() + ".txt";
    // Released by the caller with SFT_FreeString, which frees with free().
    char* text = static_cast<char*>(std::malloc(fileName.size() + 1));
    if (text) std::memcpy(text, fileName.c_str(), fileName.size() + 1);
    return text;
}
