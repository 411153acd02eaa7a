// One loaded code specification: its top-level keys, map tables and the
// "Fields" and "PreProcess" values kept for the per-parse readers. Read-only
// once loaded; any number of parses may read it at once.
#pragma once

#include <json/value.h>

#include <map>
#include <string>
#include <vector>

namespace korvanto {
namespace sft {

class CCodeTemplateBase {
public:
    CCodeTemplateBase();
    CCodeTemplateBase(const CCodeTemplateBase&) = default;
    CCodeTemplateBase& operator=(const CCodeTemplateBase&) = default;
    // Gives a held dedicated-library reference back.
    virtual ~CCodeTemplateBase();

    std::string mapFile;
    std::string codeFeaturePattern;
    std::string codeType;
    std::string dedicatedLibrary;
    std::string resourceFolder;
    std::map<std::string, std::vector<std::string>> mapTables;
    bool holdsLibrary = false;
    Json::Value fields;
    Json::Value preProcess;
    std::string templateName;
};

}  // namespace sft
}  // namespace korvanto
