// The host program is built with the library from one source tree, so it may
// read the instance's private state, where the loaded settings are; the
// library's interface has no call that lists them.
#include "tools/sifteron/host_parser.h"

#include "parser/api/sifteron_imp.h"
#include "parser/spec/code_template_base.h"

namespace sifteron {

namespace {

using korvanto::sft::CCodeTemplateBase;
using korvanto::sft::CSetting;

LoadedSetting ViewSetting(const CSetting& setting) {
    LoadedSetting view{setting.name, setting.resourcesPath, {}};
    for (const CCodeTemplateBase* tpl : setting.templates)
        view.specifications.push_back({tpl->templateName, tpl->codeType});
    return view;
}

// The name is only how the list shows it: a setting needs a non-empty one.
constexpr char kDefaultSettingJson[] = "{\"SifteronTaskSettingOptions\":[{\"Name\":\"default setting\"}]}";

}  // namespace

std::vector<LoadedSetting> HostParser::TaskSettings() const {
    std::vector<LoadedSetting> views;
    for (const CSetting* setting : state->taskSettings) views.push_back(ViewSetting(*setting));
    return views;
}

bool HostParser::SettingForTask(const std::string& taskName, LoadedSetting& out) const {
    const std::vector<CSetting*>& settings = state->taskSettings;
    if (settings.empty()) return false;
    if (taskName.empty()) {
        out = ViewSetting(*settings.front());
        return true;
    }
    // A parse takes the last setting of that name.
    for (auto it = settings.rbegin(); it != settings.rend(); ++it) {
        if ((*it)->name == taskName) {
            out = ViewSetting(**it);
            return true;
        }
    }
    return false;
}

bool ViewDefaultSetting(LoadedSetting& out, std::string& message) {
    HostParser parser;
    char buffer[1024] = "";
    if (parser.InitSettings(kDefaultSettingJson, buffer, sizeof buffer) != 0) {
        message = buffer;
        return false;
    }
    return parser.SettingForTask("", out);
}

}  // namespace sifteron
