// One-shot gzip inflation with a fixed output limit.
#pragma once

#include <cstddef>
#include <string>

namespace korvanto {
namespace sftv {

// The largest payload a secure QR code is allowed to inflate to.
constexpr size_t kMaxInflatedSize = 1048576;

// Inflates one gzip member (gzip wrapper only; CRC-32 and length checked) in a
// single inflate call. False when the stream cannot be set up, is damaged or
// incomplete, or inflates to more than kMaxInflatedSize bytes.
bool InflateGzip(const std::string& compressed, std::string& inflated);

}  // namespace sftv
}  // namespace korvanto
