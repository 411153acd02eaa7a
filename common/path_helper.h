// Questions about paths: the folder of the executable or of a loaded module,
// the kind of a path, PDF signatures and bare file names. Folders handed out
// end with the separator '/'.
#pragma once

#include "common/safe_string.h"
#include "include/sifteron_export.h"

#include <string>

namespace korvanto {

class SFT_API PathHelper {
public:
    enum PathType { PT_FILE = 0, PT_DIRECTORY = 1, PT_OTHER = 2, PT_NOT_FOUND = 3 };

    PathHelper& operator=(const PathHelper&) { return *this; }

    static PathType JudgePathType(const char* path);
    static bool IsPDFFile(const char* path);
    static bool IsPDFFile(const unsigned char* data, int len);
    static bool GetINIPath(const std::string& iniName, const std::string& moduleName, std::string& out);
    static bool GetEXEDirectory(std::string& out);
    static bool GetDLLDirectory(const std::string& moduleName, std::string& out);
    static bool GetDLLDirectory(const std::string& moduleName, KVSafeString& out);
    static bool GetQMTDLLDirectory(std::string& out);
    static std::string GetFileNameFromFilePath(std::string& path);

private:
    PathHelper() = default;
    ~PathHelper() = default;
};

}  // namespace korvanto
