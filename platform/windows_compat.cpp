#include "platform/windows_compat.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

HINSTANCE LoadLibraryExA(const char* path, void*, DWORD) {
    if (!path) return nullptr;
    return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}

HINSTANCE LoadLibraryA(const char* name) { return LoadLibraryExA(name, nullptr, 0); }

FARPROC GetProcAddress(HINSTANCE module, const char* name) {
    if (!module || !name) return nullptr;
    return dlsym(module, name);
}

bool FreeLibrary(HINSTANCE module) { return module && dlclose(module) == 0; }

namespace {

struct ModuleSearch {
    std::string wanted;  // file name to match
    std::string path;    // full path of the match
};

int MatchLoadedObject(struct dl_phdr_info* info, size_t, void* data) {
    auto* search = static_cast<ModuleSearch*>(data);
    if (!info->dlpi_name || !*info->dlpi_name) return 0;
    const char* slash = std::strrchr(info->dlpi_name, '/');
    const char* file = slash ? slash + 1 : info->dlpi_name;
    if (search->wanted != file) return 0;
    search->path = info->dlpi_name;
    return 1;
}

std::string LoadedObjectPath(const char* name) {
    ModuleSearch search{std::string(name) + ".so", {}};
    dl_iterate_phdr(MatchLoadedObject, &search);
    return search.path;
}

// The file mapped at address as the kernel names it in /proc/self/maps:
// absolute, with links resolved, and independent of the current folder. The
// dynamic loader's own record of a module loaded by a relative path (or
// through a relative search path) is relative and goes stale when the
// process changes folder. Empty when no file is mapped there.
std::string MappedFilePath(const void* address) {
    std::unique_ptr<FILE, int (*)(FILE*)> maps(std::fopen("/proc/self/maps", "r"), std::fclose);
    if (!maps) return std::string();
    const auto target = reinterpret_cast<uintptr_t>(address);
    char* line = nullptr;
    size_t capacity = 0;
    std::string path;
    while (getline(&line, &capacity, maps.get()) > 0) {
        // start-end perms offset device inode   path
        unsigned long long start = 0;
        unsigned long long end = 0;
        int pathAt = 0;
        if (std::sscanf(line, "%llx-%llx %*s %*s %*s %*s %n", &start, &end, &pathAt) < 2 || pathAt == 0) continue;
        if (target < start || target >= end) continue;
        path = line + pathAt;
        break;
    }
    std::free(line);
    if (!path.empty() && path.back() == '\n') path.pop_back();
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0) {
        path.resize(path.size() - deleted.size());
    }
    return !path.empty() && path.front() == '/' ? path : std::string();
}

// A module's full path: where its file is mapped, else the loader's record
// made absolute while that is still possible.
std::string ModulePath(HINSTANCE module) {
    struct link_map* map = nullptr;
    if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) return std::string();
    std::string path = MappedFilePath(map->l_ld);
    if (!path.empty()) return path;
    char resolved[PATH_MAX];
    return realpath(map->l_name, resolved) ? std::string(resolved) : std::string(map->l_name);
}

}  // namespace

HINSTANCE GetModuleHandleA(const char* name) {
    if (!name) return nullptr;
    const std::string path = LoadedObjectPath(name);
    if (path.empty()) return nullptr;
    // RTLD_NOLOAD only finds what is loaded; the extra reference it takes is
    // given back at once, so the handle counts nothing, as on Windows.
    HINSTANCE handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle;
}

DWORD GetModuleFileNameA(HINSTANCE module, char* buf, DWORD size) {
    if (!buf || size == 0) return 0;
    std::string path;
    if (!module) {
        char resolved[PATH_MAX];
        const ssize_t n = readlink("/proc/self/exe", resolved, sizeof resolved - 1);
        if (n <= 0) return 0;
        path.assign(resolved, static_cast<size_t>(n));
    } else {
        path = ModulePath(module);
        if (path.empty()) return 0;
    }
    const size_t n = path.size() < size - 1 ? path.size() : size - 1;
    std::memcpy(buf, path.data(), n);
    buf[n] = '\0';
    return static_cast<DWORD>(n);
}
