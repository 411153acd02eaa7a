// File-system status questions of the resource loading. A status that cannot
// be had counts as nothing being there.
#pragma once

#include <string>

namespace korvanto {
namespace sft {

// Any kind of file-system object at the path.
bool PathExists(const std::string& path);
bool IsFolder(const std::string& path);

}  // namespace sft
}  // namespace korvanto
