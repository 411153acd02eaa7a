// Signature check of a visible digital seal (VDS-NC): the signer certificate
// must be signed by the authority whose DER certificate file is named, and
// the seal's raw ECDSA signature must verify over the SHA-256 digest of the
// signed data with the signer certificate's EC key.
#pragma once

#include <string_view>

namespace korvanto {
namespace sftv {

// Results, in the order in which the check can reach them.
constexpr int kSealInvalid = -1;             // no file, or a signature that does not verify
constexpr int kSealPartMissing = -100;       // signer certificate, signature or data empty
constexpr int kSealBadSigner = -102;         // signer is no DER certificate or has no EC key
constexpr int kSealBadAuthority = -101;      // authority file is no DER certificate with a key
constexpr int kSealSignerNotFromAuthority = -103;

// text: segments closed by "fieldsplit" (own text, signer certificate in
// base64url, signature r then s in base64url, signed data); check: path of
// the authority's certificate file, up to its first zero byte.
int VerifySeal(std::string_view text, std::string_view check);

}  // namespace sftv
}  // namespace korvanto
