#include "parser/engine/dedicated_registry.h"

#include "parser/engine/dedicated_function_kinds.h"
#include "parser/engine/json_access.h"
#include "parser/engine/records.h"

namespace korvanto {
namespace sft {

namespace {

// The main library's own base name: dedicated libraries are looked for in
// its folder first.
constexpr char kReferenceModule[] = "KorvantoSifteron";

void CollectFunctionNames(const Json::Value& value, std::vector<std::string>& names) {
    std::string name;
    if (ReadString(value, "FunctionName", name)) names.push_back(std::move(name));
    for (const Json::Value* element : ElementsOf(value)) CollectFunctionNames(*element, names);
}

// What the specification of a run looked up at load about functionName;
// null when it did not (a template filled otherwise, or a name it lacks).
const DedicatedFunctions::Function* LookedUpAtLoad(const CCodeTemplateBase& loaded, const std::string& functionName) {
    const DedicatedFunctions* functions = loaded.dedicatedFunctions.get();
    return functions ? functions->Find(functionName) : nullptr;
}

// Calls convert when there is one and hands a reply back through release.
int Convert(ConversionFunction convert, FreeStringFunction release, const char* input, int inputLength,
            std::string& output) {
    if (!convert) return 0;
    char* reply = nullptr;
    int replyLength = 0;
    int result = -1;
    convert(input, inputLength, &reply, &replyLength, &result);
    // A reply outside the contract (negative length, or a length without a
    // buffer) is not copied.
    if (replyLength > 0 && reply) output.assign(reply, static_cast<size_t>(replyLength));
    if (reply && release) release(&reply);
    return result;
}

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

DedicatedFunctions::DedicatedFunctions(const std::string& libraryName, const Json::Value& fields,
                                       const Json::Value& preProcess) {
    std::vector<std::string> names;
    CollectFunctionNames(fields, names);
    CollectFunctionNames(preProcess, names);
    for (const std::string& name : names) {
        if (functions_.count(name) != 0) continue;
        functions_[name] = Function{FindCheckFunction(libraryName, name), FindConversionFunction(libraryName, name)};
    }
    release_ = reinterpret_cast<FreeStringFunction>(
        GetDedicatedLibraryRegistry().FindFunction(libraryName, kFreeStringExport));
}

const DedicatedFunctions::Function* DedicatedFunctions::Find(const std::string& functionName) const {
    auto found = functions_.find(functionName);
    return found == functions_.end() ? nullptr : &found->second;
}

VerificationFunction FindCheckFunction(const CCodeTemplate& spec, const std::string& functionName,
                                       const DedicatedFunction* known) {
    if (!known) known = LookedUpAtLoad(spec.specification, functionName);
    return known ? known->check : FindCheckFunction(spec.specification.dedicatedLibrary, functionName);
}

int CallConversionFunction(const std::string& libraryName, const char* input, int inputLength,
                           const std::string& functionName, std::string& output) {
    const ConversionFunction convert = FindConversionFunction(libraryName, functionName);
    if (!convert) return 0;
    return Convert(convert,
                   reinterpret_cast<FreeStringFunction>(
                       GetDedicatedLibraryRegistry().FindFunction(libraryName, kFreeStringExport)),
                   input, inputLength, output);
}

int CallConversionFunction(const CCodeTemplateBase& loaded, const char* input, int inputLength,
                           const std::string& functionName, std::string& output, const DedicatedFunction* known) {
    if (!known) known = LookedUpAtLoad(loaded, functionName);
    if (!known) return CallConversionFunction(loaded.dedicatedLibrary, input, inputLength, functionName, output);
    return Convert(known->conversion, loaded.dedicatedFunctions->Release(), input, inputLength, output);
}

int CallConversionFunction(const CCodeTemplate& spec, const char* input, int inputLength,
                           const std::string& functionName, std::string& output, const DedicatedFunction* known) {
    return CallConversionFunction(spec.specification, input, inputLength, functionName, output, known);
}

}  // namespace sft
}  // namespace korvanto
