// The secure QR number of an AADHAAR card to its PVC record.
#pragma once

#include <string>

namespace korvanto {
namespace sftv {

constexpr int kAadhaarConversionFailed = -200;

// digits: the decimal number of the code. Returns 0 with record filled, or
// kAadhaarConversionFailed when the number is no complete gzip stream, its
// payload exceeds the size limit, or the payload lacks the sixteen field
// separators or the room its indicator needs for hashes and the signature.
int ConvertAadhaarQr(const std::string& digits, std::string& record);

}  // namespace sftv
}  // namespace korvanto
