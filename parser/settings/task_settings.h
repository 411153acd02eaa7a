// Task settings from a settings JSON text or file, merged into an instance's
// list all or nothing.
#pragma once

#include "parser/settings/setting.h"

#include <vector>

namespace korvanto {
namespace sft {

int InitSettings(std::vector<CSetting*>& taskSettings, const char* json, char* errBuf, int errBufLen);
int InitSettingsFromFile(std::vector<CSetting*>& taskSettings, const char* path, char* errBuf, int errBufLen);

}  // namespace sft
}  // namespace korvanto
