// Filling task settings with the code specifications of a resource folder.
#pragma once

#include "parser/settings/setting.h"

namespace korvanto {
namespace sft {

int LoadSettingResources(CSetting& setting, char* errBuf, int errBufLen);

}  // namespace sft
}  // namespace korvanto
