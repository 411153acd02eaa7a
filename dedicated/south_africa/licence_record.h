// The walk over a decrypted South African driving-licence record.
#pragma once

#include <cstddef>
#include <string>

namespace korvanto {
namespace sftv {

// Walks the record from offset start: section 1 byte by byte with 0xE0 and
// 0xE1 as delimiters, section 2 by nibbles with 0xA for an absent value.
// Returns the record as compact JSON. Every read stays inside bytes: when a
// terminator is missing or the data ends early, the walk ends there and the
// values not reached are empty.
std::string ParseSaLicenceRecord(const std::string& bytes, size_t start);

}  // namespace sftv
}  // namespace korvanto
