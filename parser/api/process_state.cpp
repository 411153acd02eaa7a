#include "parser/api/process_state.h"

#include "parser/spec/code_template_base.h"

#if __has_include("resource_key.h")
#include "resource_key.h"
#else
static constexpr char kResourceKeyPem[] = "";
#endif

namespace korvanto {
namespace sft {

// Defined in load order; unloading destroys them in the opposite order.
const std::string resourceKeyPem = kResourceKeyPem;
std::vector<std::string> loadedTemplateNames;
std::unique_ptr<CSetting, DefaultSettingDeleter> defaultSetting(new CSetting);
std::mutex defaultSettingMutex;
std::atomic<int> defaultLoadStatus{0};

void DefaultSettingDeleter::operator()(CSetting* setting) const {
    if (!setting) return;
    // The registry is gone by now and has dropped every library itself.
    for (CCodeTemplateBase* t : setting->templates) t->holdsLibrary = false;
    delete setting;
}

}  // namespace sft
}  // namespace korvanto
