// The process-wide registry of dedicated libraries: loaded once per name,
// counted per loaded code specification. A loaded specification looks its
// functions up once (DedicatedFunctions); anything else looks them up by
// name on every call.
#pragma once

#include "common/module_loader.h"

#include <json/value.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace korvanto {
namespace sft {

using VerificationFunction = void (*)(const char* text, int textLength, const char* check, int checkLength,
                                      int* result);
using ConversionFunction = void (*)(const char* input, int inputLength, char** output, int* outputLength,
                                    int* result);
using FreeStringFunction = void (*)(char** text);

struct DedicatedLibraryEntry {
    int refCount = 0;
    HINSTANCE handle = nullptr;
};

class DedicatedLibraryRegistry {
public:
    DedicatedLibraryRegistry() = default;
    DedicatedLibraryRegistry(const DedicatedLibraryRegistry&) = delete;
    DedicatedLibraryRegistry& operator=(const DedicatedLibraryRegistry&) = delete;
    // Releases every library still loaded, once each.
    ~DedicatedLibraryRegistry();

    // 0 when the library is (now) held once more, -1 when it cannot be loaded.
    int AcquireLibrary(const std::string& name);
    void ReleaseLibrary(const std::string& name);
    // Null when the library is not registered or has no such export.
    void* FindFunction(const std::string& libraryName, const char* functionName);
    // Reference count of a registered library, 0 when absent.
    int ReferenceCount(const std::string& name);

private:
    std::map<std::string, DedicatedLibraryEntry> entries;
    KVModuleLoaderBase loader;
    std::mutex mutex;
};

DedicatedLibraryRegistry& GetDedicatedLibraryRegistry();

class CCodeTemplate;
class CCodeTemplateBase;

// The addresses of one function that a loaded code specification names.
struct DedicatedFunction {
    VerificationFunction check = nullptr;     // null when missing or not callable as a check
    ConversionFunction conversion = nullptr;  // null when missing or not callable as a conversion
};

// The addresses of the functions that one loaded code specification names,
// looked up with their kinds when it loads. Its template holds a reference on
// the library, so they stay valid for its life, and runs on any number of
// threads read them without the registry's lock or the loader's.
class DedicatedFunctions {
public:
    using Function = DedicatedFunction;

    // Every "FunctionName" text at any depth of the declarations and the
    // pre-processing object, looked up in the registered library.
    DedicatedFunctions(const std::string& libraryName, const Json::Value& fields, const Json::Value& preProcess);

    // Null when the specification does not name the function. The entry
    // lives as long as this object: what the specification prepares may
    // keep it.
    const Function* Find(const std::string& functionName) const;
    FreeStringFunction Release() const { return release_; }

private:
    std::map<std::string, Function> functions_;
    FreeStringFunction release_ = nullptr;
};

// The export as a check or as a conversion; null as well when the function is
// known to be of another kind, so that it is never called through the wrong
// shape.
VerificationFunction FindCheckFunction(const std::string& libraryName, const std::string& functionName);
ConversionFunction FindConversionFunction(const std::string& libraryName, const std::string& functionName);

// The same for a run: through the functions its specification looked up at
// load, or by name when the specification did not name the function. known:
// the entry of functionName that the specification found as it prepared its
// declarations, when the caller keeps one; null: look it up here.
VerificationFunction FindCheckFunction(const CCodeTemplate& spec, const std::string& functionName,
                                       const DedicatedFunction* known = nullptr);

// Calls a conversion export; returns its result, or 0 when there was nothing
// to call. output receives a copy of a non-empty reply and keeps its content
// otherwise.
int CallConversionFunction(const std::string& libraryName, const char* input, int inputLength,
                           const std::string& functionName, std::string& output);
// The same through what a loaded specification looked up; a run calls it
// through its own specification.
int CallConversionFunction(const CCodeTemplateBase& loaded, const char* input, int inputLength,
                           const std::string& functionName, std::string& output,
                           const DedicatedFunction* known = nullptr);
int CallConversionFunction(const CCodeTemplate& spec, const char* input, int inputLength,
                           const std::string& functionName, std::string& output,
                           const DedicatedFunction* known = nullptr);

}  // namespace sft
}  // namespace korvanto
