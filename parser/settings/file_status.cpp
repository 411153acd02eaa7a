#include "parser/settings/file_status.h"

#include <sys/stat.h>

namespace korvanto {
namespace sft {

bool PathExists(const std::string& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0;
}

bool IsFolder(const std::string& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace sft
}  // namespace korvanto
