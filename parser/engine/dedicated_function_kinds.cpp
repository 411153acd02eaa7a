#include "parser/engine/dedicated_function_kinds.h"

namespace korvanto {
namespace sft {

const char kOurDedicatedLibrary[] = "KorvantoSifteronVestrel";
const char kFreeStringExport[] = "SFTV_freeString";

namespace {

struct FunctionKind {
    const char* name;
    DedicatedFunctionKind kind;
};

// Every check and conversion of our dedicated library (the test suite checks
// its list of exports against this table).
constexpr FunctionKind kOurFunctions[] = {
    {"SFTV_MRZ_verification", DedicatedFunctionKind::kCheck},
    {"SFTV_MRZ_TD2_compositeVerification", DedicatedFunctionKind::kCheck},
    {"SFTV_MRZ_TD3_compositeVerification", DedicatedFunctionKind::kCheck},
    {"SFTV_VIN_verification", DedicatedFunctionKind::kCheck},
    {"SFTV_LRC_verification", DedicatedFunctionKind::kCheck},
    {"SFTV_VDSNC_verification", DedicatedFunctionKind::kCheck},
    {"SFTV_MRZ_TD1_getFieldForCompositeCheck", DedicatedFunctionKind::kConversion},
    {"SFTV_VIN_getModelYear", DedicatedFunctionKind::kConversion},
    {"SFTV_AADHAAR_PVC_ConvertToString", DedicatedFunctionKind::kConversion},
    {"SFTV_SOUTH_AFRICA_DL_ConvertToString", DedicatedFunctionKind::kConversion},
    {"SFTV_SOUTH_AFRICA_DL_Test", DedicatedFunctionKind::kConversion},
};

// The library's base name without a folder: a specification may name it by a
// path, which the loader takes as it is.
std::string BaseName(const std::string& libraryName) {
    const size_t slash = libraryName.find_last_of("/\\");
    return slash == std::string::npos ? libraryName : libraryName.substr(slash + 1);
}

// The string release and the version text.
bool FixedShapeInEveryLibrary(const std::string& functionName) {
    return functionName == kFreeStringExport || functionName == "KV_GetLibVersion";
}

}  // namespace

DedicatedFunctionKind DedicatedFunctionKindOf(const std::string& libraryName, const std::string& functionName) {
    if (FixedShapeInEveryLibrary(functionName)) return DedicatedFunctionKind::kNotCallable;
    if (BaseName(libraryName) != kOurDedicatedLibrary) return DedicatedFunctionKind::kUnknown;
    for (const FunctionKind& entry : kOurFunctions) {
        if (functionName == entry.name) return entry.kind;
    }
    return DedicatedFunctionKind::kNotCallable;
}

bool MayCallAs(DedicatedFunctionKind wanted, const std::string& libraryName, const std::string& functionName) {
    const DedicatedFunctionKind kind = DedicatedFunctionKindOf(libraryName, functionName);
    return kind == wanted || kind == DedicatedFunctionKind::kUnknown;
}

}  // namespace sft
}  // namespace korvanto
