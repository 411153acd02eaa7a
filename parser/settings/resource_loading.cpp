#include "parser/settings/resource_loading.h"

#include "common/arch_suffix.h"
#include "common/path_helper.h"
#include "parser/api/error_output.h"
#include "parser/api/process_state.h"
#include "parser/engine/text_utils.h"
#include "parser/settings/file_status.h"
#include "parser/settings/resource_decryption.h"
#include "parser/spec/code_template_base.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace korvanto {
namespace sft {

namespace {

using TemplatePtr = std::unique_ptr<CCodeTemplateBase>;
using FoundFiles = std::map<std::string, std::string>;

constexpr char kResourceExtension[] = ".sftres";
constexpr size_t kResourceExtensionLength = sizeof(kResourceExtension) - 1;
constexpr char kMainModule[] = "KorvantoSifteron" SFT_ARCH_SUFFIX;
constexpr char kDefaultFolder[] = "ParserResources";

struct DirClose {
    void operator()(DIR* dir) const { closedir(dir); }
};

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (!folder.empty() && IsSeparator(folder.back())) return folder + name;
    return folder + '/' + name;
}

// The folder of a file path, ending in a separator; a root stays a root.
std::string ParentFolder(const std::string& path) {
    size_t end = path.size();
    while (end > 1 && IsSeparator(path[end - 1])) --end;
    size_t cut = end;
    while (cut > 0 && !IsSeparator(path[cut - 1])) --cut;
    while (cut > 1 && IsSeparator(path[cut - 2])) --cut;
    std::string folder = path.substr(0, cut);
    if (folder.empty() || !IsSeparator(folder.back())) folder += '/';
    return folder;
}

// "ParserResources" beside the main library, else beside the executable.
std::string DefaultResourceFolder() {
    std::string moduleFolder;
    if (!PathHelper::GetDLLDirectory(kMainModule, moduleFolder)) moduleFolder.clear();
    std::string folder = moduleFolder + kDefaultFolder;
    if (PathExists(folder)) return folder;
    std::string exeFolder;
    if (!PathHelper::GetEXEDirectory(exeFolder)) exeFolder.clear();
    return exeFolder + kDefaultFolder;
}

void WalkFolder(const std::string& folder, const std::string& pattern, FoundFiles& out) {
    std::unique_ptr<DIR, DirClose> dir(opendir(folder.c_str()));
    // A folder that cannot be read is skipped; the rest of the walk goes on.
    if (!dir) return;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = JoinPath(folder, name);
        if (name.find(pattern) != std::string::npos) out.emplace(name, path);
        // lstat: a link to a folder is recorded but not followed.
        struct stat status;
        if (::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) WalkFolder(path, pattern, out);
    }
}

int Fail(const ErrorOutput& out, const std::string& message, int code) {
    WriteError(out, message, code);
    return code;
}

// The plaintext of a resource. Loading the default setting records it in
// record; any other load first looks for the same content among the default
// setting's.
std::string Plaintext(const std::string& content, DecryptedResources* record) {
    if (!record) {
        // The default setting may be loading on another thread.
        std::lock_guard<std::mutex> guard(defaultSettingMutex);
        if (const std::string* known = defaultSetting->decrypted.Find(content)) return *known;
    }
    std::string plain = DecodeResource(content, resourceKeyPem.c_str());
    if (record && !plain.empty()) record->Add(content, plain);
    return plain;
}

// One named specification of the setting, decrypted and loaded; 0 or the
// code whose message has been delivered.
int LoadNamedSpecification(const std::string& listedName, const FoundFiles& found, const ErrorOutput& out,
                           DecryptedResources* record, TemplatePtr& loaded) {
    std::string name = listedName;
    if (name.find(kResourceExtension) == std::string::npos) name += kResourceExtension;
    const auto file = found.find(name);
    std::string content;
    if (file == found.end() || ReadWholeFile(file->second, content) != 0) {
        return Fail(out, "Specification " + name + " is not found.", -90003);
    }
    const std::string plain = Plaintext(content, record);
    if (plain.empty()) return Fail(out, "Specification is invalid:" + file->second, -90002);

    TemplatePtr tpl(new CCodeTemplateBase);
    tpl->resourceFolder = ParentFolder(file->second);
    std::string message;
    const int code = LoadSpecification(*tpl, plain, message);
    // The name less its last 7 characters: a file named just ".sftres" has
    // the empty name.
    tpl->templateName = name.size() >= kResourceExtensionLength
                            ? name.substr(0, name.size() - kResourceExtensionLength)
                            : name;
    WriteError(out, message, code);
    if (code != 0) return code;
    loaded = std::move(tpl);
    return 0;
}

}  // namespace

int LoadSettingResources(CSetting& setting, char* errBuf, int errBufLen) {
    const ErrorOutput out{nullptr, errBuf, errBufLen};
    if (setting.resourcesPath.empty()) setting.resourcesPath = DefaultResourceFolder();
    if (!IsFolder(setting.resourcesPath)) {
        return Fail(out, "Failed to load resource:" + setting.resourcesPath, -90002);
    }
    FoundFiles found;
    ScanResourceFolder(setting.resourcesPath, kResourceExtension, found);
    if (found.empty()) return Fail(out, "No specification in resource path:" + setting.resourcesPath, -90002);
    if (setting.codeSpecifications.empty()) {
        for (const auto& file : found) setting.codeSpecifications.push_back(file.first);
    }

    const bool isDefaultSetting = &setting == defaultSetting.get();
    DecryptedResources decrypted;
    std::vector<TemplatePtr> templates;
    for (const std::string& listedName : setting.codeSpecifications) {
        TemplatePtr tpl;
        const int code =
            LoadNamedSpecification(listedName, found, out, isDefaultSetting ? &decrypted : nullptr, tpl);
        if (code != 0) return code;
        templates.push_back(std::move(tpl));
    }

    for (CCodeTemplateBase* old : setting.templates) delete old;
    setting.templates.clear();
    setting.templates.reserve(templates.size());
    for (TemplatePtr& tpl : templates) setting.templates.push_back(tpl.release());
    if (isDefaultSetting) setting.decrypted = std::move(decrypted);
    WriteError(out, "OK.", 0);
    setting.loaded = true;
    return 0;
}

int ScanResourceFolder(const std::string& folder, const std::string& pattern, FoundFiles& out) {
    struct stat status;
    if (::stat(folder.c_str(), &status) != 0) return -1;
    if (!S_ISDIR(status.st_mode)) return 0;
    WalkFolder(folder, pattern, out);
    return 0;
}

void AppendToDefaultSetting(std::unique_ptr<CCodeTemplateBase> tpl) {
    if (!tpl) return;
    CSetting& setting = *defaultSetting;
    const auto& names = setting.codeSpecifications;
    if (std::find(names.begin(), names.end(), tpl->templateName) != names.end()) return;
    setting.codeSpecifications.push_back(tpl->templateName);
    setting.templates.push_back(nullptr);
    setting.templates.back() = tpl.release();
    setting.loaded = true;
}

}  // namespace sft
}  // namespace korvanto
