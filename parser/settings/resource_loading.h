// Filling task settings with the code specifications of a resource folder,
// and the process-wide default setting that buffers are appended to.
#pragma once

#include "parser/settings/setting.h"

#include <map>
#include <memory>
#include <string>

namespace korvanto {
namespace sft {

class CCodeTemplateBase;

// Loads every specification that the setting names (all found ones when it
// names none) from its resource folder, the default folder when it has none.
// All or nothing: on failure the setting's templates stay as they were.
int LoadSettingResources(CSetting& setting, char* errBuf, int errBufLen);

// Records every entry below folder whose file name contains pattern, file
// name to full path; the first one met of a name wins. -1 when the folder
// does not exist, else 0 (a plain file yields nothing).
int ScanResourceFolder(const std::string& folder, const std::string& pattern,
                       std::map<std::string, std::string>& out);

// Adds the template to the default setting unless a specification of its
// name is listed there already (then it is destroyed).
void AppendToDefaultSetting(std::unique_ptr<CCodeTemplateBase> tpl);

}  // namespace sft
}  // namespace korvanto
