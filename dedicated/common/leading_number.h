// Check texts hold a check digit, read the way C's atoi reads a number.
#pragma once

#include <string_view>

namespace korvanto {
namespace sftv {

// The leading decimal number of a text: leading white space skipped, an
// optional sign, then the digits up to the first other byte; 0 when no digit
// follows. Unlike atoi it never overflows: a number beyond int saturates.
int LeadingNumber(std::string_view text);

}  // namespace sftv
}  // namespace korvanto
