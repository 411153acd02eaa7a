#include "dedicated/south_africa/licence_conversion.h"

#include "dedicated/south_africa/licence_decrypt.h"
#include "dedicated/south_africa/licence_record.h"

#include <algorithm>

namespace korvanto {
namespace sftv {

namespace {

constexpr size_t kBarcodeHeaderSize = 6;
constexpr size_t kRecordStart = 15;

bool HasHighByte(const std::string& data) {
    return std::any_of(data.begin(), data.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

}  // namespace

int ConvertSaLicenceBarcode(const std::string& barcode, const std::string& keyText, std::string& record) {
    record.clear();
    const std::string encrypted = barcode.substr(std::min(kBarcodeHeaderSize, barcode.size()));
    if (!HasHighByte(encrypted)) return kSaNotEncrypted;
    const std::string decrypted = DecryptSaLicenceBlocks(encrypted, keyText);
    if (!HasLicenceHeader(decrypted)) return kSaNotALicence;
    record = ParseSaLicenceRecord(decrypted, kRecordStart);
    return 0;
}

}  // namespace sftv
}  // namespace korvanto
