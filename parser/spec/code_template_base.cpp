#include "parser/spec/code_template_base.h"

#include "parser/engine/dedicated_registry.h"
#include "parser/engine/processing_steps.h"
#include "parser/engine/template_run.h"
#include "parser/engine/text_utils.h"
#include "parser/settings/file_status.h"
#include "parser/spec/json_reader.h"

#include <algorithm>
#include <cstdlib>

namespace korvanto {
namespace sft {

namespace {

constexpr char kMapTableMarker[] = "MapTableName:";
constexpr char kMapFileSuffix[] = ".txt";
// A trailing repetition {..} of a group that ends in a unit count {n}, anchored
// at the end of the pattern.
constexpr char kFeatureTailPattern[] = "\\([\\s\\S]*\\{[\\d]*\\}\\)\\{[\\d,]*\\}\\$";
constexpr char kCountRangePattern[] = "1,[\\d]*";

// Decimal value of a digits-only text, saturating rather than overflowing.
int DecimalValue(const std::string& digits) {
    long long value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') break;
        value = std::min<long long>(value * 10 + (c - '0'), 0x7fffffff);
    }
    return static_cast<int>(value);
}

// The text between the last '{' and the last '}' of s; false when either is
// missing or they are out of order.
bool LastBraces(const std::string& s, std::string& inner, size_t& open) {
    open = s.rfind('{');
    const size_t close = s.rfind('}');
    if (open == std::string::npos || close == std::string::npos || close < open) return false;
    inner = s.substr(open + 1, close - open - 1);
    return true;
}

int AcquireDedicatedLibrary(CCodeTemplateBase& tpl, const Json::Value& root, std::string& message) {
    const Json::Value* library = FindMember(root, "DedicatedLibrary");
    if (!library || !library->isString()) return 0;
    tpl.dedicatedLibrary = library->asString();
    if (GetDedicatedLibraryRegistry().AcquireLibrary(tpl.dedicatedLibrary) != 0) {
        message = "Load dedicated library failed.";
        return -90002;
    }
    tpl.holdsLibrary = true;
    return 0;
}

int ReadMapFile(CCodeTemplateBase& tpl, const Json::Value& root, std::string& message) {
    const Json::Value* mapFile = FindMember(root, "MapFile");
    if (!mapFile || !mapFile->isString()) return 0;
    tpl.mapFile = mapFile->asString();
    const std::string path = tpl.resourceFolder + tpl.mapFile + kMapFileSuffix;
    if (!PathExists(path)) {
        message = "Map file is not exist.";
        return -10005;
    }
    std::string text;
    // A file that exists but cannot be read leaves the tables empty.
    ReadWholeFile(path, text);
    ParseMapFile(tpl, text);
    return 0;
}

}  // namespace

CCodeTemplateBase::CCodeTemplateBase() = default;

CCodeTemplateBase::~CCodeTemplateBase() {
    if (holdsLibrary) {
        GetDedicatedLibraryRegistry().ReleaseLibrary(dedicatedLibrary);
        holdsLibrary = false;
    }
}

int LoadSpecification(CCodeTemplateBase& tpl, const std::string& text, std::string& message) {
    Json::Value root;
    if (!ParseJsonText(text, root)) {
        message = "Json parse failed while getting specification info.";
        return -10030;
    }
    if (!root.isObject()) {
        message = "Json type for specification info is invalid.";
        return -10031;
    }
    const int code = ReadSpecificationKeys(tpl, root, message);
    if (code != 0) return code;
    // The functions first: the prepared declarations and pre-processing keep
    // their entries.
    if (tpl.holdsLibrary) {
        tpl.dedicatedFunctions =
            std::make_unique<const DedicatedFunctions>(tpl.dedicatedLibrary, tpl.fields, tpl.preProcess);
    }
    const DedicatedFunctions* functions = tpl.dedicatedFunctions.get();
    tpl.preparedDeclarations = std::make_unique<const PreparedDeclarations>(tpl.fields, functions);
    tpl.preparedPreProcess = std::make_unique<const PreProcessPlan>(tpl.preProcess, functions);
    // On a budget of its own, which tells what the runs are charged for it.
    PatternWorkBudget analysisWork;
    tpl.featureUnits = AnalyseCodeFeatureUnits(tpl);
    tpl.featureUnits->patternSteps = analysisWork.Spent();
    return 0;
}

int ReadSpecificationKeys(CCodeTemplateBase& tpl, const Json::Value& root, std::string& message) {
    const Json::Value* codeType = FindMember(root, "CodeType");
    if (!codeType || !codeType->isString()) {
        message = "No code type in specification";
        return -10032;
    }
    tpl.codeType = codeType->asString();

    int code = AcquireDedicatedLibrary(tpl, root, message);
    if (code != 0) return code;
    code = ReadMapFile(tpl, root, message);
    if (code != 0) return code;

    const Json::Value* fields = FindMember(root, "Fields");
    if (!fields || !(fields->isArray() || fields->isObject()) || fields->empty()) {
        message = "Json key \"Fields\" is missing in specification";
        return -10032;
    }
    tpl.fields = *fields;

    if (const Json::Value* preProcess = FindMember(root, "PreProcess")) {
        tpl.preProcess["PreProcess"] = *preProcess;
    }
    if (const Json::Value* pattern = FindMember(root, "CodeFeaturePattern")) {
        if (pattern->isString()) tpl.codeFeaturePattern = pattern->asString();
        tpl.preProcess["CodeFeaturePattern"] = *pattern;
    }
    return 0;
}

void ParseMapFile(CCodeTemplateBase& tpl, const std::string& text) {
    if (text.empty()) return;
    std::string plain;
    plain.reserve(text.size());
    std::copy_if(text.begin(), text.end(), std::back_inserter(plain), [](char c) { return c != '\r'; });

    tpl.mapTables.clear();
    for (const std::string& block : SplitByString(plain, kMapTableMarker)) {
        std::vector<std::string> lines = SplitByChar(block, '\n');
        if (lines.size() < 2) continue;
        std::string name = lines.front();
        name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
        // The first table of a name wins.
        if (tpl.mapTables.count(name)) continue;
        lines.erase(lines.begin());
        tpl.mapTables.emplace(std::move(name), std::move(lines));
    }
    tpl.mapIndex.Build(tpl.mapTables);
}

bool AnalyseCodeFeaturePattern(const CCodeTemplateBase& tpl, int& unitLength, int& minCount, int& maxCount) {
    if (tpl.codeFeaturePattern.empty()) return false;
    const std::vector<std::string> matches = RegexSearchAll(tpl.codeFeaturePattern, kFeatureTailPattern);
    if (matches.empty()) return false;
    const std::string& tail = matches.front();

    std::string countText;
    size_t countOpen = 0;
    if (!LastBraces(tail, countText, countOpen) || !RegexFullMatch(countText, kCountRangePattern)) return false;

    std::string unitText;
    size_t unitOpen = 0;
    if (!LastBraces(tail.substr(0, countOpen), unitText, unitOpen)) return false;
    const int unit = DecimalValue(unitText);
    if (unit == 0) return false;

    const size_t comma = countText.find(',');
    unitLength = unit;
    minCount = DecimalValue(countText.substr(0, comma));
    maxCount = DecimalValue(countText.substr(comma + 1));
    return true;
}

CodeFeatureUnits AnalyseCodeFeatureUnits(const CCodeTemplateBase& tpl) {
    CodeFeatureUnits units;
    units.found = AnalyseCodeFeaturePattern(tpl, units.unitLength, units.minCount, units.maxCount);
    return units;
}

}  // namespace sft
}  // namespace korvanto
