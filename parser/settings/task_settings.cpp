#include "parser/settings/task_settings.h"

#include "KorvantoCore.h"
#include "parser/api/error_output.h"
#include "parser/api/process_state.h"
#include "parser/engine/text_utils.h"
#include "parser/settings/file_status.h"
#include "parser/settings/resource_loading.h"
#include "parser/spec/json_reader.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace korvanto {
namespace sft {

namespace {

using SettingPtr = std::unique_ptr<CSetting>;

// A failure of one settings element: its code and the message to deliver
// (none when the resource loading has delivered its own already).
struct SettingFailure {
    int code = 0;
    const char* message = nullptr;
};

constexpr char kMissingOptions[] = "The mandatory key \"SifteronTaskSettingOptions\" is missing.";
constexpr char kMissingName[] = "The mandatory key \"Name\" is missing.";
constexpr char kEmptyName[] = "Json key: \"Name\" has an empty value.";
constexpr char kMissingPath[] = "The resource path does not exist.";
constexpr char kInvalidSpecificationName[] = "Json key: \"CodeSpecifications\" has an invalid value.";

// The buffer reads as an empty text until a message is written.
void ClearErrorBuffer(char* errBuf, int errBufLen) {
    if (errBuf && errBufLen > 0) std::memset(errBuf, 0, static_cast<size_t>(std::min(errBufLen, 8)));
}

SettingFailure ReadName(const Json::Value& element, CSetting& setting) {
    const Json::Value* name = FindMember(element, "Name");
    if (!name || !name->isString()) return {-10034, kMissingName};
    setting.name = name->asString();
    if (setting.name.empty()) return {-10033, kEmptyName};
    return {};
}

SettingFailure ReadResourcesPath(const Json::Value& element, CSetting& setting) {
    const Json::Value* path = FindMember(element, "ResourcesPath");
    if (!path || !path->isString()) return {};
    setting.resourcesPath = path->asString();
    if (setting.resourcesPath.empty()) return {};
    if (!PathExists(setting.resourcesPath)) return {-90001, kMissingPath};
    if (setting.resourcesPath.back() != '/') setting.resourcesPath += '/';
    return {};
}

SettingFailure ReadCodeSpecifications(const Json::Value& element, CSetting& setting) {
    const Json::Value* names = FindMember(element, "CodeSpecifications");
    if (!names || !names->isArray()) return {};
    for (const Json::Value& name : *names) {
        // Scalars are taken in their text form; a nested value has none.
        if (name.isArray() || name.isObject()) return {-10033, kInvalidSpecificationName};
        setting.codeSpecifications.push_back(name.isNull() ? std::string() : name.asString());
    }
    return {};
}

SettingFailure BuildSetting(const Json::Value& element, CSetting& setting, char* errBuf, int errBufLen) {
    if (!element.isObject() && !element.isNull()) return {-10034, kMissingName};
    SettingFailure failure = ReadName(element, setting);
    if (failure.code == 0) failure = ReadResourcesPath(element, setting);
    if (failure.code == 0) failure = ReadCodeSpecifications(element, setting);
    if (failure.code != 0) return failure;
    // "Test" is accepted and has no effect.
    const int code = LoadSettingResources(setting, errBuf, errBufLen);
    return {code, nullptr};
}

// Each new setting replaces the first one of its name and joins at the end.
void MergeSettings(std::vector<CSetting*>& taskSettings, std::vector<SettingPtr>& newSettings) {
    for (SettingPtr& setting : newSettings) {
        auto same = std::find_if(taskSettings.begin(), taskSettings.end(),
                                 [&](const CSetting* old) { return old->name == setting->name; });
        if (same != taskSettings.end()) {
            delete *same;
            taskSettings.erase(same);
        }
        taskSettings.push_back(nullptr);
        taskSettings.back() = setting.release();
    }
}

}  // namespace

int InitSettings(std::vector<CSetting*>& taskSettings, const char* json, char* errBuf, int errBufLen) {
    const ErrorOutput out{nullptr, errBuf, errBufLen};
    ClearErrorBuffer(errBuf, errBufLen);

    Json::Value root;
    if (!json || !ParseJsonText(json, root)) {
        WriteError(out, QX_GetErrorString(-10030), -10030);
        return -10030;
    }
    const Json::Value* options = FindMember(root, "SifteronTaskSettingOptions");
    if (!options || !options->isArray()) {
        WriteError(out, kMissingOptions, -10032);
        return -10032;
    }

    std::vector<SettingPtr> newSettings;
    newSettings.reserve(options->size());
    for (const Json::Value& element : *options) {
        SettingPtr setting(new CSetting);
        const SettingFailure failure = BuildSetting(element, *setting, errBuf, errBufLen);
        if (failure.code != 0) {
            if (failure.message) WriteError(out, failure.message, failure.code);
            return failure.code;
        }
        newSettings.push_back(std::move(setting));
    }

    taskSettings.reserve(taskSettings.size() + newSettings.size());
    MergeSettings(taskSettings, newSettings);
    WriteError(out, "OK.", 0);
    defaultLoadStatus = 0;
    return 0;
}

int InitSettingsFromFile(std::vector<CSetting*>& taskSettings, const char* path, char* errBuf, int errBufLen) {
    std::string text;
    if (!path || ReadWholeFile(path, text) != 0) {
        WriteError({nullptr, errBuf, errBufLen}, QX_GetErrorString(-10005), -10005);
        return -10005;
    }
    return InitSettings(taskSettings, text.c_str(), errBuf, errBufLen);
}

}  // namespace sft
}  // namespace korvanto
