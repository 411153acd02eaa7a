// The process-wide registry of dedicated libraries: loaded once per name,
// counted per loaded code specification, functions looked up by name on
// every call.
#pragma once

#include "common/module_loader.h"

#include <map>
#include <mutex>
#include <string>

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

// The export as a check or as a conversion; null as well when the function is
// known to be of another kind, so that it is never called through the wrong
// shape.
VerificationFunction FindCheckFunction(const std::string& libraryName, const std::string& functionName);
ConversionFunction FindConversionFunction(const std::string& libraryName, const std::string& functionName);

// Calls a conversion export; returns its result, or 0 when there was nothing
// to call. output receives a copy of a non-empty reply and keeps its content
// otherwise.
int CallConversionFunction(const std::string& libraryName, const char* input, int inputLength,
                           const std::string& functionName, std::string& output);

}  // namespace sft
}  // namespace korvanto
