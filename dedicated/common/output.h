// Hands a text to the caller of a conversion export: the caller gets its own
// zero-terminated copy, allocated here and released with SFTV_freeString.
#pragma once

#include <string>

namespace korvanto {
namespace sftv {

// Allocates text.size() + 1 bytes, copies the text with a final zero byte and
// stores the pointer and length. Returns false (leaving both untouched) when
// either destination is null, the text does not fit an int or memory runs out.
bool WriteOutput(const std::string& text, char** output, int* outputLength);

}  // namespace sftv
}  // namespace korvanto
