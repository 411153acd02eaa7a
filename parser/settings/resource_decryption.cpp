#include "parser/settings/resource_decryption.h"

#include "common/base64.h"

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace korvanto {
namespace sft {

namespace {

struct BioFree {
    void operator()(BIO* bio) const { BIO_free_all(bio); }
};
struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
struct OpensslFree {
    void operator()(void* p) const { OPENSSL_free(p); }
};

// Only a PKCS#1 "RSA PUBLIC KEY" PEM block is the resource key; other PEM
// kinds are not accepted.
std::unique_ptr<EVP_PKEY, PkeyFree> ReadRsaPublicKey(const char* keyPem) {
    if (!keyPem) return nullptr;
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(keyPem, -1));
    if (!bio) return nullptr;
    unsigned char* der = nullptr;
    long derLength = 0;
    char* name = nullptr;
    if (!PEM_bytes_read_bio(&der, &derLength, &name, PEM_STRING_RSA_PUBLIC, bio.get(), nullptr, nullptr)) {
        return nullptr;
    }
    std::unique_ptr<unsigned char, OpensslFree> derHolder(der);
    std::unique_ptr<char, OpensslFree> nameHolder(name);
    const unsigned char* p = der;
    return std::unique_ptr<EVP_PKEY, PkeyFree>(d2i_PublicKey(EVP_PKEY_RSA, nullptr, &p, derLength));
}

// SHA-256 of the bytes; empty only when the digest cannot be made.
std::string ContentDigest(const std::string& content) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(content.data(), content.size(), digest, &length, EVP_sha256(), nullptr) != 1) return std::string();
    return std::string(reinterpret_cast<const char*>(digest), length);
}

std::string DecodeBase64(const std::string& content) {
    if (content.size() > UINT32_MAX) return std::string();
    CBase64 codec;
    codec.Decode(content.data(), static_cast<unsigned int>(content.size()));
    unsigned int length = 0;
    const unsigned char* bytes = codec.GetBinaryAndLength(&length);
    if (!bytes) return std::string();
    return std::string(reinterpret_cast<const char*>(bytes), length);
}

}  // namespace

std::string DecodeResource(const std::string& content, const char* keyPem) {
    std::unique_ptr<EVP_PKEY, PkeyFree> key = ReadRsaPublicKey(keyPem);
    if (!key) return std::string();
    const std::string blocks = DecodeBase64(content);
    if (blocks.empty()) return std::string();

    std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(EVP_PKEY_CTX_new(key.get(), nullptr));
    if (!ctx || EVP_PKEY_verify_recover_init(ctx.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0) {
        return std::string();
    }
    const int k = EVP_PKEY_get_size(key.get());
    if (k <= 0) return std::string();
    const size_t blockSize = static_cast<size_t>(k);
    std::string out(blockSize + 1, '\0');
    std::string plain;
    for (size_t pos = 0; pos < blocks.size(); pos += blockSize) {
        const size_t sliceLength = std::min(blockSize, blocks.size() - pos);
        std::fill(out.begin(), out.end(), '\0');
        size_t outLength = out.size();
        // A failing block ends the plaintext; the blocks after it are dropped.
        if (EVP_PKEY_verify_recover(ctx.get(), reinterpret_cast<unsigned char*>(&out[0]), &outLength,
                                    reinterpret_cast<const unsigned char*>(blocks.data() + pos),
                                    sliceLength) <= 0) {
            break;
        }
        plain.append(out.data(), std::min(outLength, out.size()));
    }
    return plain;
}

void DecryptedResources::Add(const std::string& content, const std::string& plaintext) {
    std::string digest = ContentDigest(content);
    if (!digest.empty()) plaintextByDigest.emplace(std::move(digest), plaintext);
}

const std::string* DecryptedResources::Find(const std::string& content) const {
    if (plaintextByDigest.empty()) return nullptr;
    const std::string digest = ContentDigest(content);
    const auto found = digest.empty() ? plaintextByDigest.end() : plaintextByDigest.find(digest);
    return found != plaintextByDigest.end() ? &found->second : nullptr;
}

}  // namespace sft
}  // namespace korvanto
