#include "dedicated/common/output.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace korvanto {
namespace sftv {

bool WriteOutput(const std::string& text, char** output, int* outputLength) {
    if (!output || !outputLength) return false;
    if (text.size() >= static_cast<size_t>(INT_MAX)) return false;
    // malloc, because SFTV_freeString releases with free.
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (!copy) return false;
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    *output = copy;
    *outputLength = static_cast<int>(text.size());
    return true;
}

}  // namespace sftv
}  // namespace korvanto
