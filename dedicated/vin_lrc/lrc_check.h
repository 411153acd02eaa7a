// Longitudinal redundancy check: the exclusive or of all bytes of a text.
#pragma once

#include <string>

namespace korvanto {
namespace sftv {

// 0 when the exclusive or of the text's bytes equals the check text's first
// byte (a zero byte for an empty check text), else -1.
int VerifyLrc(const std::string& text, const std::string& check);

}  // namespace sftv
}  // namespace korvanto
