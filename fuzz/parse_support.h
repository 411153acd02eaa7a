// Pieces shared by the fuzz targets of the main library: taking a result
// apart the way a host does, and the checks that keep a target from reading
// or loading anything outside its test data.
#pragma once

#include "KorvantoSifteron.h"
#include "KorvantoSifteronResult.h"
#include "fuzz_support.h"
#include "parser/engine/dedicated_function_kinds.h"
#include "parser/engine/dedicated_registry.h"
#include "parser/spec/json_reader.h"

#include <json/value.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace sftfuzz {

// libFuzzer reads the coverage counters of every instrumented library it has
// seen until the process ends; the dedicated library, unloaded when its last
// specification goes, would leave them unmapped. One reference held for good
// keeps it loaded.
inline void KeepDedicatedLibraryLoaded() {
    const int code = korvanto::sft::GetDedicatedLibraryRegistry().AcquireLibrary(korvanto::sft::kOurDedicatedLibrary);
    Require(code == 0, "the dedicated library beside the target does not load");
}

// For targets that parse with what a fuzzed input set up: the dedicated
// library kept loaded, and the code texts of samples/ returned.
inline std::vector<std::string> PrepareParses() {
    KeepDedicatedLibraryLoaded();
    std::vector<std::string> samples = ReadFolder(SFT_SAMPLES_DIR);
    Require(!samples.empty(), "no code texts in " SFT_SAMPLES_DIR);
    return samples;
}

// Reads a result as a host would (its JSON text, code type and the root
// field by path) and releases it. The texts must be whole C strings, and the
// JSON text a JSON object.
inline void ConsumeResult(korvanto::sft::CParsedResultItem* result) {
    if (!result) return;
    for (const char* text : {result->GetCodeType(), result->GetFieldValue("fullCodeString"),
                             result->GetFieldRawValue("fullCodeString")}) {
        if (text) static_cast<void>(std::strlen(text));
    }
    Json::Value document;
    Require(korvanto::sft::ParseJsonText(result->GetJsonString(), document) && document.isObject(),
            "a result JSON text that is not a JSON object");
    result->GetFieldValidationStatus("fullCodeString");
    result->GetFieldMappingStatus("fullCodeString");
    result->Release();
}

// SFT_Parse hands out the result's core-library record.
inline void ConsumeRecord(void* record) {
    if (!record) return;
    auto* base = static_cast<korvanto::basic_structures::KTRItemBase*>(record);
    auto* result = dynamic_cast<korvanto::sft::CParsedResultItem*>(base->GetCapturedItem());
    Require(result != nullptr, "a result record without its parsed item");
    ConsumeResult(result);
}

// Calls visit with every string value stored under key, at any depth.
inline void ForEachStringMember(const Json::Value& value, const char* key,
                                const std::function<void(const std::string&)>& visit) {
    if (value.isObject()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (it.name() == key && it->isString()) visit(it->asString());
            ForEachStringMember(*it, key, visit);
        }
    } else if (value.isArray()) {
        for (const Json::Value& element : value) ForEachStringMember(element, key, visit);
    }
}

// A path that a target may hand to the library: inside folder (which ends in
// '/') and never climbing out of it.
inline bool StaysInside(const std::string& path, const std::string& folder) {
    if (path.compare(0, folder.size(), folder) != 0) return false;
    return ("/" + path + "/").find("/../") == std::string::npos;
}

}  // namespace sftfuzz
