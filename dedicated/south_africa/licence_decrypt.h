// Decryption of the South African driving-licence barcode: RSA public-key
// operation without padding, block by block.
#pragma once

#include <string>

namespace korvanto {
namespace sftv {

// The public key of version-2 licence barcodes: Base64 of a DER PKCS#1
// RSAPublicKey with a 1024-bit modulus, so the blocks are 128 bytes.
extern const char kSaLicenceKeyText[];

// Decrypts data in blocks of the key's size (the last one may be shorter) and
// joins what each block decrypts to, in order. A block that does not decrypt
// (its number is not below the modulus) is left out; an unreadable key gives
// empty data.
std::string DecryptSaLicenceBlocks(const std::string& data, const std::string& keyText);

// Whether decrypted data starts like a licence record: any one of its first
// six bytes having its expected value is enough.
bool HasLicenceHeader(const std::string& decrypted);

}  // namespace sftv
}  // namespace korvanto
