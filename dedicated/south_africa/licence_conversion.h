// The encrypted barcode of a South African driving licence to its record.
#pragma once

#include <cstddef>
#include <string>

namespace korvanto {
namespace sftv {

constexpr size_t kSaBarcodeSize = 720;
constexpr int kSaNotEncrypted = -300;
constexpr int kSaNotALicence = -1;

// barcode must be kSaBarcodeSize bytes. Returns 0 with record filled;
// kSaNotEncrypted when no byte after the header has its high bit set (plain
// text cannot be cipher text); kSaNotALicence when the key is unreadable or
// the decrypted data does not start like a record (record left empty).
int ConvertSaLicenceBarcode(const std::string& barcode, const std::string& keyText, std::string& record);

}  // namespace sftv
}  // namespace korvanto
