// Text pieces of the PVC record: the one-line XML that carries the fields of
// a secure QR code as attributes of one PVC element.
#pragma once

#include <cstddef>
#include <map>
#include <string>

namespace korvanto {
namespace sftv {

// The bytes of [begin, end) read as Latin-1, written as UTF-8.
std::string Latin1ToUtf8(const std::string& bytes, size_t begin, size_t end);

// Two upper-case hexadecimal digits per byte, high nibble first.
std::string ToHexUpper(const std::string& bytes);

// The record text: the XML declaration, then name="value" for every entry in
// the map's order. Values go in as they are: the reader of the record takes
// the bytes between the quotes without decoding entities.
std::string WritePvcXml(const std::map<std::string, std::string>& attributes);

}  // namespace sftv
}  // namespace korvanto
