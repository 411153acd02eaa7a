#include "common/module_loader.h"

#include "common/arch_suffix.h"
#include "common/path_helper.h"

#include <atomic>
#include <cstring>

namespace korvanto {

namespace {

// The shared-object suffix that stands for the ".dll" of the original names.
constexpr char kLibrarySuffix[] = ".so";
constexpr char kArchSuffix[] = SFT_ARCH_SUFFIX;

std::string LibraryFileName(const std::string& name, bool exactName) {
    if (exactName) return name;
    if (name == "Classification") return name + kLibrarySuffix;
    return name + kArchSuffix + kLibrarySuffix;
}

// Reads the caller's handle variable atomically: another thread may be
// writing it under the loader's lock.
HINSTANCE LoadHandle(HINSTANCE& module) {
    return __atomic_load_n(&module, __ATOMIC_ACQUIRE);
}

}  // namespace

KVModuleLoaderBase::KVModuleLoaderBase() = default;

KVModuleLoaderBase::KVModuleLoaderBase(const KVModuleLoaderBase& other)
    : SyncObject(other), dllDirCache(other.dllDirCache), exeDirCache(other.exeDirCache) {}

KVModuleLoaderBase& KVModuleLoaderBase::operator=(const KVModuleLoaderBase& other) {
    if (this != &other) {
        dllDirCache = other.dllDirCache;
        exeDirCache = other.exeDirCache;
    }
    return *this;
}

KVModuleLoaderBase::~KVModuleLoaderBase() {
    for (auto& entry : moduleMap) FreeLibrary(entry.second);
}

int KVModuleLoaderBase::LoadModule(const std::string& name, HINSTANCE& module, DWORD flags,
                                   bool exactName, const char* refModule) {
    const std::string file = LibraryFileName(name, exactName);
    // Without a reference module the first place has nothing to look in.
    if (dllDirCache.empty() && refModule)
        PathHelper::GetDLLDirectory(std::string(refModule) + kArchSuffix, dllDirCache);
    if (!dllDirCache.empty()) {
        module = LoadLibraryExA((dllDirCache + file).c_str(), nullptr, flags);
        if (module) return 0;
    }
    if (exeDirCache.empty()) PathHelper::GetEXEDirectory(exeDirCache);
    if (!exeDirCache.empty()) {
        module = LoadLibraryExA((exeDirCache + file).c_str(), nullptr, flags);
        if (module) return 0;
    }
    module = LoadLibraryExA(file.c_str(), nullptr, flags);
    return module ? 0 : -1;
}

void* KVModuleLoaderBase::DynamicLoadDllFunc(HINSTANCE& module, const char* moduleName,
                                             const char* funcName, DWORD flags, bool exactName,
                                             const char* refModule) {
    HINSTANCE handle = LoadHandle(module);
    if (handle) return GetProcAddress(handle, funcName);
    if (!moduleName) return nullptr;
    lock();
    if (!LoadHandle(module)) {
        HINSTANCE loaded = nullptr;
        LoadModule(moduleName, loaded, flags, exactName, refModule);
        __atomic_store_n(&module, loaded, __ATOMIC_RELEASE);
    }
    handle = LoadHandle(module);
    unlock();
    return handle ? GetProcAddress(handle, funcName) : nullptr;
}

void* KVModuleLoaderBase::loadModuleFunc(const char* file, const char* funcName) {
    if (!file) return nullptr;
    lock();
    HINSTANCE handle = nullptr;
    auto found = moduleMap.find(file);
    if (found != moduleMap.end()) {
        handle = found->second;
    } else {
        handle = LoadLibraryA(file);
        if (handle) moduleMap.emplace(file, handle);
    }
    unlock();
    return handle ? GetProcAddress(handle, funcName) : nullptr;
}

void* KVModuleLoaderBase::loadModuleFunc(const char* file, const char* funcName, HINSTANCE& module) {
    if (!module) module = LoadLibraryA(file);
    return module ? GetProcAddress(module, funcName) : nullptr;
}

void KVModuleLoaderBase::releaseModule(HINSTANCE& module) {
    if (module) FreeLibrary(module);
}

KVModuleLoaderBaseAuto::~KVModuleLoaderBaseAuto() = default;

void* KVModuleLoaderBaseAuto::DynamicLoadDllFunc(const char* moduleName, const char* funcName,
                                                 DWORD flags, bool exactName, const char* refModule) {
    if (!moduleName) return nullptr;
    lock();
    HINSTANCE handle = nullptr;
    auto found = moduleMap.find(moduleName);
    if (found != moduleMap.end()) {
        handle = found->second;
    } else {
        LoadModule(moduleName, handle, flags, exactName, refModule);
        if (handle) moduleMap.emplace(moduleName, handle);
    }
    unlock();
    return handle ? GetProcAddress(handle, funcName) : nullptr;
}

}  // namespace korvanto
