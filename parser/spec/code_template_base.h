// One loaded code specification: its top-level keys, map tables and the
// "Fields" and "PreProcess" values kept for the per-parse readers. Read-only
// once loaded; any number of parses may read it at once.
#pragma once

#include "parser/spec/map_table_index.h"

#include <json/value.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvanto {
namespace sft {

class DedicatedFunctions;
struct PreparedDeclarations;
struct PreProcessPlan;

// The unit analysis of a code-feature pattern (AnalyseCodeFeaturePattern).
struct CodeFeatureUnits {
    bool found = false;  // the pattern ends with a repetition of a fixed-length unit
    int unitLength = 0;
    int minCount = 0;
    int maxCount = 0;
    // The pattern steps (text_utils.h) that making the analysis spent, which
    // a run that reads it is charged.
    long long patternSteps = 0;
};

class CCodeTemplateBase {
public:
    CCodeTemplateBase();
    // A loaded specification is shared, never copied: a per-parse template
    // reads it in place.
    CCodeTemplateBase(const CCodeTemplateBase&) = delete;
    CCodeTemplateBase& operator=(const CCodeTemplateBase&) = delete;
    // Gives a held dedicated-library reference back.
    virtual ~CCodeTemplateBase();

    std::string mapFile;
    std::string codeFeaturePattern;
    std::string codeType;
    std::string dedicatedLibrary;
    std::string resourceFolder;
    std::map<std::string, std::vector<std::string>> mapTables;
    // The lookups into mapTables; ParseMapFile keeps it in step with them.
    MapTableIndex mapIndex;
    bool holdsLibrary = false;
    Json::Value fields;
    Json::Value preProcess;
    std::string templateName;
    // The functions of the held dedicated library that the specification
    // names, looked up when it loads; null without a library. What is
    // prepared below keeps entries of it, so it is declared first and
    // destroyed last.
    std::unique_ptr<const DedicatedFunctions> dedicatedFunctions;
    // What the runs read from "Fields" and "PreProcess" that no code text
    // changes; made when the specification loads (a template filled
    // otherwise has neither, and each run then reads the JSON itself).
    std::unique_ptr<const PreparedDeclarations> preparedDeclarations;
    std::unique_ptr<const PreProcessPlan> preparedPreProcess;
    // The unit analysis of codeFeaturePattern, made when the specification
    // loads; unset in a template filled otherwise, whose runs analyse the
    // pattern themselves.
    std::optional<CodeFeatureUnits> featureUnits;
};

// Reads the specification JSON text into the template; 0, or an error code
// with its message written to message (left as it was on success).
int LoadSpecification(CCodeTemplateBase& tpl, const std::string& text, std::string& message);
int ReadSpecificationKeys(CCodeTemplateBase& tpl, const Json::Value& root, std::string& message);

// Replaces the template's map tables by those of a non-empty map text.
void ParseMapFile(CCodeTemplateBase& tpl, const std::string& text);

// The unit analysis of the code-feature pattern: a final repetition {1,max}
// of a group that ends with a unit of fixed length {n}.
bool AnalyseCodeFeaturePattern(const CCodeTemplateBase& tpl, int& unitLength, int& minCount, int& maxCount);
// The same analysis as one record (patternSteps left at 0).
CodeFeatureUnits AnalyseCodeFeatureUnits(const CCodeTemplateBase& tpl);

}  // namespace sft
}  // namespace korvanto
