// Longitudinal redundancy check: the exclusive or of all bytes of a text.
#pragma once

#include <string_view>

namespace korvanto {
namespace sftv {

// 0 when the exclusive or of the text's bytes equals the check text's first
// byte (a zero byte for an empty check text), else -1.
int VerifyLrc(std::string_view text, std::string_view check);

}  // namespace sftv
}  // namespace korvanto
