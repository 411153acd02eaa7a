// The handful of Windows names the loader and path code are written against,
// backed by POSIX: dlopen for modules, a recursive mutex for critical sections.
#pragma once

#include <cstdint>
#include <mutex>

using HINSTANCE = void*;
using HMODULE = void*;
using DWORD = uint32_t;
using FARPROC = void*;

// A critical section is re-entrant for the thread that owns it.
using CRITICAL_SECTION = std::recursive_mutex;

inline void InitializeCriticalSection(CRITICAL_SECTION*) {}
inline void DeleteCriticalSection(CRITICAL_SECTION*) {}
inline void EnterCriticalSection(CRITICAL_SECTION* cs) { cs->lock(); }
inline void LeaveCriticalSection(CRITICAL_SECTION* cs) { cs->unlock(); }

// dlopen(path, RTLD_NOW | RTLD_LOCAL); a name without '/' is searched by the
// dynamic loader. The flags are accepted for the Windows signature only.
HINSTANCE LoadLibraryExA(const char* path, void* reserved, DWORD flags);
HINSTANCE LoadLibraryA(const char* name);
FARPROC GetProcAddress(HINSTANCE module, const char* name);
bool FreeLibrary(HINSTANCE module);

// The loaded object whose file name (last path component) is name + ".so";
// never loads anything. Null when no such object is loaded.
HINSTANCE GetModuleHandleA(const char* name);

// The full path of a module (null: the executable) into buf, cut to size - 1
// bytes and zero-terminated; returns the number of bytes written, 0 on failure.
// The path is absolute and canonical whatever the current folder is.
DWORD GetModuleFileNameA(HINSTANCE module, char* buf, DWORD size);
