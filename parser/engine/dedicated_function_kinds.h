// What a function that a code specification names by text may be called as.
// Calling an export through the shape of another kind is undefined behaviour
// (a typo in a specification would crash the host), so every call of a check
// or a conversion asks here first; the resource packer asks the same question
// when it checks specifications. Compiled into the main library and the
// packer; it needs nothing but the standard library.
#pragma once

#include <string>

namespace korvanto {
namespace sft {

enum class DedicatedFunctionKind {
    kUnknown,      // a function of a library other than ours: called as its code specification uses it
    kCheck,        // the VerificationFunction shape
    kConversion,   // the ConversionFunction shape
    kNotCallable,  // neither: the string release, the version text, or no export of ours
};

// The base name under which specifications name our dedicated library.
extern const char kOurDedicatedLibrary[];
// The export that releases a conversion's output, in every dedicated library.
extern const char kFreeStringExport[];

// The kind of functionName in the library that a specification's
// "DedicatedLibrary" value names. "SFTV_freeString" and "KV_GetLibVersion"
// have fixed shapes in every dedicated library, so they are never a check or
// a conversion, whatever the library.
DedicatedFunctionKind DedicatedFunctionKindOf(const std::string& libraryName, const std::string& functionName);

// True when a rule (wanted kCheck) or a step or pre-processing entry (wanted
// kConversion) may call functionName: its kind is wanted, or unknown.
bool MayCallAs(DedicatedFunctionKind wanted, const std::string& libraryName, const std::string& functionName);

}  // namespace sft
}  // namespace korvanto
