// Loads optional libraries by base name from a fixed sequence of places and
// finds their exports by name.
//
// Ownership: a handle written into a caller's variable (LoadModule, the base
// DynamicLoadDllFunc, the static loadModuleFunc) belongs to the caller, who
// releases it with FreeLibrary or releaseModule. Handles kept in moduleMap
// belong to the loader and are released by its destructor.
#pragma once

#include "common/sync_object.h"
#include "include/sifteron_export.h"
#include "platform/windows_compat.h"

#include <map>
#include <string>

namespace korvanto {

class SFT_API KVModuleLoaderBase : public SyncObject {
public:
    KVModuleLoaderBase();
    // A copy shares the caches but none of the loaded libraries: each loader
    // releases only what it loaded itself.
    KVModuleLoaderBase(const KVModuleLoaderBase& other);
    KVModuleLoaderBase& operator=(const KVModuleLoaderBase& other);
    virtual ~KVModuleLoaderBase();

    // 0 when loaded (module receives the handle), -1 when every place failed
    // (module is null). refModule must not be null.
    int LoadModule(const std::string& name, HINSTANCE& module, DWORD flags, bool exactName,
                   const char* refModule);

    // funcName in module, loading the library into module first when it is null.
    void* DynamicLoadDllFunc(HINSTANCE& module, const char* moduleName, const char* funcName,
                             DWORD flags, bool exactName, const char* refModule);

    // funcName in the library file, loaded once per file name into moduleMap.
    void* loadModuleFunc(const char* file, const char* funcName);
    static void* loadModuleFunc(const char* file, const char* funcName, HINSTANCE& module);
    static void releaseModule(HINSTANCE& module);

protected:
    std::string dllDirCache;
    std::string exeDirCache;
    std::map<std::string, HINSTANCE> moduleMap;
};

class SFT_API KVModuleLoaderBaseAuto : public KVModuleLoaderBase {
public:
    KVModuleLoaderBaseAuto() = default;
    KVModuleLoaderBaseAuto(const KVModuleLoaderBaseAuto&) = default;
    KVModuleLoaderBaseAuto& operator=(const KVModuleLoaderBaseAuto&) = default;
    ~KVModuleLoaderBaseAuto() override;

    using KVModuleLoaderBase::DynamicLoadDllFunc;
    // funcName in the library of base name moduleName, loaded once per name.
    void* DynamicLoadDllFunc(const char* moduleName, const char* funcName, DWORD flags,
                             bool exactName, const char* refModule);
};

}  // namespace korvanto
