// The stages of a parse, each through an entry point that stays while the
// engine's inner workings change: a whole parse, a whole template run of the
// shipped TD3 specification cut down to what one stage needs, one result's
// JSON, one resource's decryption and one dedicated call. Stage costs are
// differences between template runs:
//   td3_locate      fields placed by their offsets only (no steps, rules or maps)
//   td3_two_options every field found by two options that must agree: locate
//                   twice and combine
//   td3_process     + the fields' PostProcess steps and map tables
//   td3_validate    + the validation rules (check digits in the dedicated library)
//   td3_full        the specification as shipped, with its pre-processing, on the sample
// The first four parse the sample as pre-processing leaves it (line ends
// dropped), so that they need none.
#include "KorvantoSifteron.h"
#include "parser/api/process_state.h"
#include "parser/api/sifteron_imp.h"
#include "parser/engine/dedicated_registry.h"
#include "parser/engine/parse_road.h"
#include "parser/result/parsed_result_inner.h"
#include "parser/result/result_json.h"
#include "parser/settings/resource_decryption.h"
#include "parser/spec/code_template_base.h"
#include "parser/spec/json_reader.h"

#include <benchmark/benchmark.h>
#include <json/writer.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using korvanto::sft::CParsedResultInner;
using korvanto::sft::CSifteronEx;

const std::string kResourceFolder = std::string(SFT_BIN_DIR) + "/ParserResources";

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Files of a folder whose names pass the test, in name order.
std::vector<fs::path> FilesOf(const std::string& folder, const std::function<bool(const fs::path&)>& wanted) {
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.is_regular_file() && wanted(entry.path())) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The TD3 sample; its file name may change, its "td3" stays.
fs::path Td3Sample() {
    const auto samples = FilesOf(SFT_SAMPLES_DIR, [](const fs::path& path) {
        std::string name = path.filename().string();
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        return name.find("td3") != std::string::npos;
    });
    if (samples.empty()) throw std::runtime_error("no TD3 sample in " SFT_SAMPLES_DIR);
    return samples.front();
}

struct ResultRelease {
    void operator()(CParsedResultInner* result) const { result->Release(); }
};
using Result = std::unique_ptr<CParsedResultInner, ResultRelease>;

Result ParseWith(CSifteronEx& parser, const std::string& text, const char* task) {
    int code = 0;
    Result result(parser.parseInner(reinterpret_cast<const unsigned char*>(text.data()),
                                    static_cast<int>(text.size()), task, &code));
    if (!result) throw std::runtime_error("no result (code " + std::to_string(code) + ")");
    return result;
}

// An instance whose one task setting holds only that specification.
std::unique_ptr<CSifteronEx> OneSpecificationParser(const std::string& spec) {
    auto parser = std::make_unique<CSifteronEx>();
    const std::string settings = "{\"SifteronTaskSettingOptions\":[{\"Name\":\"bench\",\"ResourcesPath\":\"" +
                                 kResourceFolder + "\",\"CodeSpecifications\":[\"" + spec + "\"]}]}";
    char message[512] = "";
    if (parser->InitSettings(settings.c_str(), message, sizeof message) != 0)
        throw std::runtime_error("cannot load " + spec + ": " + message);
    return parser;
}

// ---- whole parses, as a host makes them ----------------------------------

// A sample through its own specification alone ("task") or through the
// default setting; the difference is what the other shipped specifications
// add by giving up on a text that is not theirs.
void ParseSample(benchmark::State& state, const fs::path& sample, bool oneSpecification) {
    const std::string text = ReadFile(sample);
    CSifteronEx defaultParser;
    const std::string codeType = ParseWith(defaultParser, text, nullptr)->GetCodeType();
    std::unique_ptr<CSifteronEx> own = oneSpecification ? OneSpecificationParser(codeType) : nullptr;
    CSifteronEx& parser = own ? *own : defaultParser;
    for (auto _ : state) benchmark::DoNotOptimize(ParseWith(parser, text, nullptr).get());
    state.SetLabel(codeType);
}

// ---- template runs of the TD3 specification cut down to a stage ----------

// Removes the keys from every field declaration below fields, and from its
// Location.
void RemoveFromDeclarations(Json::Value& fields, const std::vector<const char*>& keys,
                            const std::vector<const char*>& locationKeys) {
    if (!fields.isArray() && !fields.isObject()) return;
    for (Json::Value& declaration : fields) {
        if (!declaration.isObject()) continue;
        for (const char* key : keys) declaration.removeMember(key);
        if (declaration["Location"].isObject())
            for (const char* key : locationKeys) declaration["Location"].removeMember(key);
        RemoveFromDeclarations(declaration["ChildFields"], keys, locationKeys);
    }
}

// Every field's first option twice, and both must find the same text.
void DoubleOptions(Json::Value& fields) {
    if (!fields.isArray() && !fields.isObject()) return;
    for (Json::Value& declaration : fields) {
        if (!declaration.isObject()) continue;
        Json::Value& location = declaration["Location"];
        if (location.isObject() && location["Options"].isArray() && !location["Options"].empty()) {
            location["Options"].append(Json::Value(location["Options"][0]));
            location["OptionCombinationType"] = "MutualVerification";
        }
        DoubleOptions(declaration["ChildFields"]);
    }
}

enum class Td3Stage { kLocate, kTwoOptions, kProcess, kValidate, kFull };

std::string Td3Specification(Td3Stage stage) {
    Json::Value spec;
    if (!korvanto::sft::ParseJsonText(ReadFile(std::string(SFT_SPEC_SOURCE_DIR) + "/MRZ_TD3.json"), spec))
        throw std::runtime_error("MRZ_TD3.json is not JSON");
    if (stage != Td3Stage::kFull) spec.removeMember("PreProcess");
    if (stage == Td3Stage::kLocate || stage == Td3Stage::kTwoOptions)
        RemoveFromDeclarations(spec["Fields"], {"Validation", "MapTableName"}, {"PostProcess"});
    if (stage == Td3Stage::kProcess) RemoveFromDeclarations(spec["Fields"], {"Validation"}, {});
    if (stage == Td3Stage::kTwoOptions) DoubleOptions(spec["Fields"]);
    return Json::FastWriter().write(spec);
}

// A parser state whose one task setting holds one template; a parse takes the
// whole parse road: the template run, its result and the choice of the best.
class OneTemplate {
public:
    explicit OneTemplate(const std::string& specification) {
        auto tpl = std::make_unique<korvanto::sft::CCodeTemplateBase>();
        tpl->resourceFolder = std::string(SFT_SPEC_SOURCE_DIR) + "/";  // for the map file
        std::string message;
        if (korvanto::sft::LoadSpecification(*tpl, specification, message) != 0)
            throw std::runtime_error("cannot load the specification: " + message);
        auto setting = std::make_unique<korvanto::sft::CSetting>();
        setting->templates.reserve(1);  // so that pushing the owned pointer cannot throw
        setting->templates.push_back(tpl.release());
        state.taskSettings.reserve(1);
        state.taskSettings.push_back(setting.release());
    }

    Result Parse(const std::string& text) {
        CParsedResultInner* out = nullptr;
        const int code = korvanto::sft::RunParse(state, reinterpret_cast<const unsigned char*>(text.data()),
                                                 static_cast<int>(text.size()), &out, nullptr, true);
        if (!out) throw std::runtime_error("no result (code " + std::to_string(code) + ")");
        return Result(out);
    }

private:
    korvanto::sft::CSifteronImp state;
};

// The text as the TD3 pre-processing leaves it.
std::string WithoutLineEnds(std::string text) {
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }), text.end());
    return text;
}

void TemplateRun(benchmark::State& state, Td3Stage stage) {
    const std::string sample = ReadFile(Td3Sample());
    const std::string text = stage == Td3Stage::kFull ? sample : WithoutLineEnds(sample);
    OneTemplate run(Td3Specification(stage));
    run.Parse(text);
    for (auto _ : state) benchmark::DoNotOptimize(run.Parse(text).get());
}

// ---- one result's JSON, one resource's decryption, settings --------------

void ResultJson(benchmark::State& state, const fs::path& sample) {
    CSifteronEx parser;
    const Result result = ParseWith(parser, ReadFile(sample), nullptr);
    for (auto _ : state) benchmark::DoNotOptimize(korvanto::sft::BuildResultJson(*result));
    state.SetLabel(result->GetCodeType());
}

void DecodeResource(benchmark::State& state, const fs::path& resource) {
    const std::string content = ReadFile(resource);
    for (auto _ : state)
        benchmark::DoNotOptimize(korvanto::sft::DecodeResource(content, korvanto::sft::resourceKeyPem.c_str()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(content.size()));
}

// A settings call that loads one specification: read, decrypt, load.
void InitSettingsTd3(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(OneSpecificationParser("MRZ_TD3"));
}

// ---- one dedicated call ---------------------------------------------------

// Holds the dedicated library for the benchmark, as a loaded specification does.
class DedicatedLibrary {
public:
    DedicatedLibrary() {
        if (korvanto::sft::GetDedicatedLibraryRegistry().AcquireLibrary(kName) != 0)
            throw std::runtime_error("cannot load the dedicated library beside " SFT_BIN_DIR);
    }
    ~DedicatedLibrary() { korvanto::sft::GetDedicatedLibraryRegistry().ReleaseLibrary(kName); }
    DedicatedLibrary(const DedicatedLibrary&) = delete;
    DedicatedLibrary& operator=(const DedicatedLibrary&) = delete;
    static constexpr char kName[] = "KorvantoSifteronVestrel";
};

// A check digit as a validation rule makes it: looked up by name, then called.
void DedicatedCheck(benchmark::State& state, bool lookUpEachCall) {
    DedicatedLibrary library;
    const std::string number = "L898902C3";
    const std::string checkDigit = "6";
    auto check = korvanto::sft::FindCheckFunction(DedicatedLibrary::kName, "SFTV_MRZ_verification");
    if (!check) throw std::runtime_error("no SFTV_MRZ_verification");
    for (auto _ : state) {
        if (lookUpEachCall) check = korvanto::sft::FindCheckFunction(DedicatedLibrary::kName, "SFTV_MRZ_verification");
        int result = -1;
        check(number.data(), static_cast<int>(number.size()), checkDigit.data(), static_cast<int>(checkDigit.size()),
              &result);
        benchmark::DoNotOptimize(result);
    }
}

// A conversion as a processing step makes it: look-up, call, copy, release.
void DedicatedConversion(benchmark::State& state) {
    DedicatedLibrary library;
    const std::string vin = "1M8GDM9AXKP042788";
    for (auto _ : state) {
        std::string years;
        benchmark::DoNotOptimize(korvanto::sft::CallConversionFunction(
            DedicatedLibrary::kName, vin.data(), static_cast<int>(vin.size()), "SFTV_VIN_getModelYear", years));
        benchmark::DoNotOptimize(years);
    }
}

// ---- registration ---------------------------------------------------------

std::string Stem(const fs::path& path) { return path.stem().string(); }

// A fixture that cannot be read ends its case with the reason, not the run.
template <class Bench, class... Args>
void Register(const std::string& name, Bench bench, Args... args) {
    benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
        try {
            bench(state, args...);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
        }
    });
}

// Cases over the samples and resources are registered by name, so that a new
// sample or specification adds its own.
int RegisterStages() {
    const auto samples = FilesOf(SFT_SAMPLES_DIR, [](const fs::path&) { return true; });
    for (const fs::path& sample : samples) {
        Register("BM_Parse/" + Stem(sample) + "/task", ParseSample, sample, true);
        Register("BM_Parse/" + Stem(sample) + "/default", ParseSample, sample, false);
    }
    const std::pair<const char*, Td3Stage> stages[] = {{"td3_locate", Td3Stage::kLocate},
                                                       {"td3_two_options", Td3Stage::kTwoOptions},
                                                       {"td3_process", Td3Stage::kProcess},
                                                       {"td3_validate", Td3Stage::kValidate},
                                                       {"td3_full", Td3Stage::kFull}};
    for (const auto& [name, stage] : stages) Register(std::string("BM_TemplateRun/") + name, TemplateRun, stage);
    for (const fs::path& sample : samples) Register("BM_ResultJson/" + Stem(sample), ResultJson, sample);
    const auto resources = FilesOf(kResourceFolder, [](const fs::path& path) { return path.extension() == ".sftres"; });
    for (const fs::path& resource : resources) Register("BM_DecodeResource/" + Stem(resource), DecodeResource, resource);
    Register("BM_InitSettings/MRZ_TD3", InitSettingsTd3);
    Register("BM_DedicatedCheck/look_up_and_call", DedicatedCheck, true);
    Register("BM_DedicatedCheck/call_only", DedicatedCheck, false);
    Register("BM_DedicatedConversion/vin_model_year", DedicatedConversion);
    return 0;
}

const int registered = RegisterStages();

}  // namespace
