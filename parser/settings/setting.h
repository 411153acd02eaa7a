// One task setting: a named group of code specifications.
#pragma once

#include "parser/settings/resource_decryption.h"

#include <string>
#include <vector>

namespace korvanto {
namespace sft {

class CCodeTemplateBase;

class CSetting {
public:
    CSetting() = default;
    CSetting(const CSetting&) = delete;
    CSetting& operator=(const CSetting&) = delete;
    // Destroys the templates in list order.
    ~CSetting();

    std::string name;
    std::vector<std::string> codeSpecifications;  // empty: every specification found
    std::string resourcesPath;                    // empty: the default folder
    std::vector<CCodeTemplateBase*> templates;    // owned
    bool loaded = false;
    // The plaintexts of the templates' resources; kept for the default
    // setting only, whose specifications other settings often name again.
    DecryptedResources decrypted;
};

}  // namespace sft
}  // namespace korvanto
