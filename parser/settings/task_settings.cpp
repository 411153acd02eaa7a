#include "parser/settings/task_settings.h"

#include "parser/api/error_output.h"

namespace korvanto {
namespace sft {

// Settings loading is not available yet: refuse rather than pretend.
int InitSettings(std::vector<CSetting*>&, const char*, char* errBuf, int errBufLen) {
    WriteError({nullptr, errBuf, errBufLen}, "Task settings are not supported yet.", -90001);
    return -90001;
}

int InitSettingsFromFile(std::vector<CSetting*>& taskSettings, const char* path, char* errBuf, int errBufLen) {
    return InitSettings(taskSettings, path, errBuf, errBufLen);
}

}  // namespace sft
}  // namespace korvanto
