#include "common/path_helper.h"

#include "common/arch_suffix.h"
#include "platform/windows_compat.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace korvanto {

namespace {

// Full file names are read into a fixed buffer, so longer ones are cut.
constexpr DWORD kNameBufferSize = 512;

std::string FolderOf(HINSTANCE module) {
    char name[kNameBufferSize] = {};
    GetModuleFileNameA(module, name, kNameBufferSize);
    const char* last = std::strrchr(name, '/');
    return last ? std::string(name, static_cast<size_t>(last - name) + 1) : std::string();
}

// A folder opens for reading too, but it is no file.
bool FileOpens(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    struct stat st;
    const bool isFolder = fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode);
    std::fclose(f);
    return !isFolder;
}

}  // namespace

PathHelper::PathType PathHelper::JudgePathType(const char* path) {
    if (!path) return PT_OTHER;
    struct stat st;
    if (stat(path, &st) != 0) return errno == ENOENT ? PT_NOT_FOUND : PT_OTHER;
    if (S_ISDIR(st.st_mode)) return PT_DIRECTORY;
    if (S_ISREG(st.st_mode)) return PT_FILE;
    return PT_OTHER;
}

bool PathHelper::IsPDFFile(const char* path) {
    if (!path) return false;
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    char head[5] = {};
    const size_t n = std::fread(head, 1, 4, f);
    std::fclose(f);
    return n == 4 && std::memcmp(head, "%PDF", 4) == 0;
}

bool PathHelper::IsPDFFile(const unsigned char* data, int len) {
    return data && len >= 4 && std::memcmp(data, "%PDF", 4) == 0;
}

bool PathHelper::GetINIPath(const std::string& iniName, const std::string& moduleName, std::string& out) {
    std::string folder;
    if (GetDLLDirectory(moduleName, folder)) {
        out = folder + iniName;
        if (FileOpens(out)) return true;
    }
    GetEXEDirectory(folder);
    out = folder + iniName;
    return FileOpens(out);
}

bool PathHelper::GetEXEDirectory(std::string& out) {
    out = FolderOf(nullptr);
    return true;
}

bool PathHelper::GetDLLDirectory(const std::string& moduleName, std::string& out) {
    HINSTANCE module = GetModuleHandleA(moduleName.c_str());
    if (!module) return false;
    out = FolderOf(module);
    return true;
}

bool PathHelper::GetDLLDirectory(const std::string& moduleName, KVSafeString& out) {
    std::string folder;
    const bool found = GetDLLDirectory(moduleName, folder);
    out.SetString(folder);
    return found;
}

bool PathHelper::GetQMTDLLDirectory(std::string& out) {
    return GetDLLDirectory(std::string("KorvantoTrelvik") + SFT_ARCH_SUFFIX, out);
}

std::string PathHelper::GetFileNameFromFilePath(std::string& path) {
    std::string name = path;
    const size_t sep = name.find_last_of("\\/");
    if (sep != std::string::npos) name.erase(0, sep + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

}  // namespace korvanto
