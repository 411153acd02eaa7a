// The text a seal check receives: the field's own text, then the signer
// certificate, the signature and the signed data, each closed by
// "fieldsplit".
#pragma once

#include <string>
#include <vector>

namespace korvanto {
namespace sftv {

struct SealParts {
    std::string signerCertificate;  // Base64 (standard alphabet) of DER
    std::string signature;          // Base64 (standard alphabet) of r then s
    std::string signedData;         // bytes as they are
};

// Cuts at every "fieldsplit", left to right: empty segments at the start or
// between two separators are kept, an empty one after the last is dropped.
std::vector<std::string> SplitAtFieldSplit(const std::string& text);

// Segments 1 to 3 of the text (a missing one is empty), with the base64url
// bytes '-' and '_' of the first two turned into '+' and '/'.
SealParts ReadSealParts(const std::string& text);

}  // namespace sftv
}  // namespace korvanto
