#include "parser/engine/dedicated_registry.h"

#include "parser/engine/dedicated_function_kinds.h"

namespace korvanto {
namespace sft {

namespace {

// The main library's own base name: dedicated libraries are looked for in
// its folder first.
constexpr char kReferenceModule[] = "KorvantoSifteron";

}  // namespace

DedicatedLibraryRegistry::~DedicatedLibraryRegistry() {
    for (auto& entry : entries) FreeLibrary(entry.second.handle);
}

int DedicatedLibraryRegistry::AcquireLibrary(const std::string& name) {
    std::lock_guard<std::mutex> guard(mutex);
    auto found = entries.find(name);
    if (found != entries.end()) {
        ++found->second.refCount;
        return 0;
    }
    HINSTANCE handle = nullptr;
    if (loader.LoadModule(name, handle, 0, false, kReferenceModule) != 0 || !handle) return -1;
    entries.emplace(name, DedicatedLibraryEntry{1, handle});
    return 0;
}

void DedicatedLibraryRegistry::ReleaseLibrary(const std::string& name) {
    std::lock_guard<std::mutex> guard(mutex);
    auto found = entries.find(name);
    if (found == entries.end()) return;
    if (--found->second.refCount > 0) return;
    FreeLibrary(found->second.handle);
    entries.erase(found);
}

void* DedicatedLibraryRegistry::FindFunction(const std::string& libraryName, const char* functionName) {
    HINSTANCE handle = nullptr;
    {
        std::lock_guard<std::mutex> guard(mutex);
        auto found = entries.find(libraryName);
        if (found != entries.end()) handle = found->second.handle;
    }
    if (!handle || !functionName) return nullptr;
    // The template that named the library holds a reference, so it stays
    // loaded without the lock.
    return loader.DynamicLoadDllFunc(handle, "", functionName, 0, false, "");
}

int DedicatedLibraryRegistry::ReferenceCount(const std::string& name) {
    std::lock_guard<std::mutex> guard(mutex);
    auto found = entries.find(name);
    return found == entries.end() ? 0 : found->second.refCount;
}

DedicatedLibraryRegistry& GetDedicatedLibraryRegistry() {
    static DedicatedLibraryRegistry registry;
    return registry;
}

VerificationFunction FindCheckFunction(const std::string& libraryName, const std::string& functionName) {
    if (!MayCallAs(DedicatedFunctionKind::kCheck, libraryName, functionName)) return nullptr;
    return reinterpret_cast<VerificationFunction>(
        GetDedicatedLibraryRegistry().FindFunction(libraryName, functionName.c_str()));
}

ConversionFunction FindConversionFunction(const std::string& libraryName, const std::string& functionName) {
    if (!MayCallAs(DedicatedFunctionKind::kConversion, libraryName, functionName)) return nullptr;
    return reinterpret_cast<ConversionFunction>(
        GetDedicatedLibraryRegistry().FindFunction(libraryName, functionName.c_str()));
}

int CallConversionFunction(const std::string& libraryName, const char* input, int inputLength,
                           const std::string& functionName, std::string& output) {
    char* reply = nullptr;
    int replyLength = 0;
    int result = -1;
    const ConversionFunction convert = FindConversionFunction(libraryName, functionName);
    if (!convert) return 0;
    convert(input, inputLength, &reply, &replyLength, &result);
    // A reply outside the contract (negative length, or a length without a
    // buffer) is not copied.
    if (replyLength > 0 && reply) output.assign(reply, static_cast<size_t>(replyLength));
    if (reply) {
        auto release = reinterpret_cast<FreeStringFunction>(
            GetDedicatedLibraryRegistry().FindFunction(libraryName, kFreeStringExport));
        if (release) release(&reply);
    }
    return result;
}

}  // namespace sft
}  // namespace korvanto
