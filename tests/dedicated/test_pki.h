// A throw-away public-key infrastructure for seal tests: EC P-256 and RSA
// keys, certificates signed by a chosen issuer, raw ECDSA signatures and
// base64url text, all made at test time (no key is ever stored).
#pragma once

#include "dedicated/common/openssl_handles.h"

#include <string>

namespace sftv_test {

using korvanto::sftv::EvpPkeyPtr;
using korvanto::sftv::X509Ptr;

EvpPkeyPtr NewEcKey();
EvpPkeyPtr NewRsaKey();

// A certificate for subjectKey named commonName, signed (SHA-256) by
// issuerKey under issuerName.
X509Ptr MakeCertificate(const std::string& commonName, EVP_PKEY* subjectKey,
                        const std::string& issuerName, EVP_PKEY* issuerKey);

std::string DerOf(X509* certificate);
std::string PemOf(X509* certificate);

// ECDSA over SHA-256 of data, as the raw pair r then s (32 bytes each).
std::string SignRaw(EVP_PKEY* key, const std::string& data);

std::string Base64(const std::string& bytes);     // standard alphabet, padded
std::string Base64Url(const std::string& bytes);  // '-' and '_', no padding

// The text a "Certification" rule hands over: each part closed by "fieldsplit".
std::string SealText(const std::string& ownText, const std::string& signer,
                     const std::string& signature, const std::string& data);

// A fresh folder under the test temporary directory, removed with the object.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Writes bytes to a file in the folder and returns its path.
    std::string Write(const std::string& name, const std::string& bytes) const;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace sftv_test
