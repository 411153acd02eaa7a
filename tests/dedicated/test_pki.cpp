#include "test_pki.h"

#include "common/base64.h"

#include <openssl/pem.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

namespace sftv_test {

namespace {

void Require(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test PKI: ") + what);
}

struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};

void AddName(X509_NAME* name, const std::string& commonName) {
    Require(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                       reinterpret_cast<const unsigned char*>(commonName.c_str()), -1,
                                       -1, 0) == 1,
            "name");
}

}  // namespace

EvpPkeyPtr NewEcKey() {
    EvpPkeyPtr key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    Require(key != nullptr, "EC key");
    return key;
}

EvpPkeyPtr NewRsaKey() {
    EvpPkeyPtr key(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(2048)));
    Require(key != nullptr, "RSA key");
    return key;
}

X509Ptr MakeCertificate(const std::string& commonName, EVP_PKEY* subjectKey,
                        const std::string& issuerName, EVP_PKEY* issuerKey) {
    X509Ptr certificate(X509_new());
    Require(certificate != nullptr, "certificate");
    X509* c = certificate.get();
    Require(X509_set_version(c, X509_VERSION_3) == 1, "version");
    Require(ASN1_INTEGER_set(X509_get_serialNumber(c), 1) == 1, "serial");
    Require(X509_gmtime_adj(X509_getm_notBefore(c), 0) != nullptr, "not before");
    Require(X509_gmtime_adj(X509_getm_notAfter(c), 3600L * 24 * 365) != nullptr, "not after");
    AddName(X509_get_subject_name(c), commonName);
    AddName(X509_get_issuer_name(c), issuerName);
    Require(X509_set_pubkey(c, subjectKey) == 1, "public key");
    Require(X509_sign(c, issuerKey, EVP_sha256()) > 0, "signing");
    return certificate;
}

std::string DerOf(X509* certificate) {
    const int length = i2d_X509(certificate, nullptr);
    Require(length > 0, "DER length");
    std::string der(static_cast<size_t>(length), '\0');
    unsigned char* cursor = reinterpret_cast<unsigned char*>(&der[0]);
    Require(i2d_X509(certificate, &cursor) == length, "DER");
    return der;
}

std::string PemOf(X509* certificate) {
    std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
    Require(bio && PEM_write_bio_X509(bio.get(), certificate) == 1, "PEM");
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<size_t>(length));
}

std::string SignRaw(EVP_PKEY* key, const std::string& data) {
    korvanto::sftv::EvpMdCtxPtr context(EVP_MD_CTX_new());
    Require(context && EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, key) == 1,
            "sign init");
    size_t length = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    Require(EVP_DigestSign(context.get(), nullptr, &length, bytes, data.size()) == 1, "sign size");
    std::vector<unsigned char> der(length);
    Require(EVP_DigestSign(context.get(), der.data(), &length, bytes, data.size()) == 1, "sign");
    const unsigned char* cursor = der.data();
    korvanto::sftv::EcdsaSigPtr signature(d2i_ECDSA_SIG(nullptr, &cursor, static_cast<long>(length)));
    Require(signature != nullptr, "signature DER");
    unsigned char raw[64];
    Require(BN_bn2binpad(ECDSA_SIG_get0_r(signature.get()), raw, 32) == 32 &&
                BN_bn2binpad(ECDSA_SIG_get0_s(signature.get()), raw + 32, 32) == 32,
            "raw signature");
    return std::string(reinterpret_cast<char*>(raw), sizeof raw);
}

std::string Base64(const std::string& bytes) {
    CBase64 encoder;
    const unsigned int length =
        encoder.Encode(reinterpret_cast<const unsigned char*>(bytes.data()),
                       static_cast<unsigned int>(bytes.size()));
    return std::string(encoder.GetText(), length);
}

std::string Base64Url(const std::string& bytes) {
    std::string text = Base64(bytes);
    for (char& c : text) {
        if (c == '+') c = '-';
        if (c == '/') c = '_';
    }
    text.erase(text.find_last_not_of('=') + 1);
    return text;
}

std::string SealText(const std::string& ownText, const std::string& signer,
                     const std::string& signature, const std::string& data) {
    return ownText + "fieldsplit" + signer + "fieldsplit" + signature + "fieldsplit" + data +
           "fieldsplit";
}

TempFolder::TempFolder() {
    std::string pattern = testing::TempDir() + "sftv_seal_XXXXXX";
    Require(mkdtemp(&pattern[0]) != nullptr, "temporary folder");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::Write(const std::string& name, const std::string& bytes) const {
    const std::string file = path_ + "/" + name;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    Require(static_cast<bool>(out), "writing a file");
    return file;
}

}  // namespace sftv_test
