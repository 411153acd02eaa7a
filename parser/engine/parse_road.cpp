#include "parser/engine/parse_road.h"

#include "parser/api/process_state.h"

#include <cstring>

namespace korvanto {
namespace sft {

namespace {

constexpr int kTaskSettingNotFound = -10036;
constexpr int kSpecificationNotFound = -90003;

// The setting a parse uses, or null with the code that says why.
CSetting* ChooseTaskSetting(CSifteronImp& state, const char* taskName, int& code) {
    const bool named = taskName && *taskName;
    if (state.taskSettings.empty()) {
        if (named) {
            code = kTaskSettingNotFound;
            return nullptr;
        }
        if (defaultLoadStatus != 0) {
            code = defaultLoadStatus;
            return nullptr;
        }
        return defaultSetting.get();
    }
    if (!named) return state.taskSettings.front();
    CSetting* chosen = nullptr;
    for (CSetting* setting : state.taskSettings)
        if (setting->name == taskName) chosen = setting;  // the last of that name wins
    if (!chosen) code = kTaskSettingNotFound;
    return chosen;
}

}  // namespace

int RunParse(CSifteronImp& state, const unsigned char*, int, CParsedResultInner** out, const char* taskName,
             bool) {
    *out = nullptr;
    int code = 0;
    CSetting* setting = ChooseTaskSetting(state, taskName, code);
    if (!setting) return code;
    // Running templates is not available yet: no template means no result.
    return setting->templates.empty() ? 0 : kSpecificationNotFound;
}

}  // namespace sft
}  // namespace korvanto
