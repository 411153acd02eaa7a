#include "tools/sftres_pack/resource_packing.h"

#include "common/base64.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

namespace sftres_pack {

namespace {

struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
struct FileClose {
    void operator()(FILE* file) const { std::fclose(file); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;
using PkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;

constexpr size_t kPaddingOverhead = 11;
constexpr size_t kLineLength = 64;

PkeyPtr ReadPrivateKey(const char* path) {
    std::unique_ptr<FILE, FileClose> file(std::fopen(path, "rb"));
    if (!file) return nullptr;
    return PkeyPtr(PEM_read_PrivateKey(file.get(), nullptr, nullptr, nullptr));
}

// The raw PKCS#1 v1.5 private-key operation: a sign context without a digest
// pads the chunk with block type 1 and exponentiates it as it is.
bool EncryptBlocks(EVP_PKEY* key, const std::string& plain, std::string& blocks) {
    PkeyCtxPtr ctx(EVP_PKEY_CTX_new(key, nullptr));
    if (!ctx || EVP_PKEY_sign_init(ctx.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0) {
        return false;
    }
    const size_t k = static_cast<size_t>(EVP_PKEY_get_size(key));
    if (k <= kPaddingOverhead) return false;
    const size_t chunk = k - kPaddingOverhead;
    std::string block(k, '\0');
    for (size_t pos = 0; pos < plain.size(); pos += chunk) {
        const size_t n = std::min(chunk, plain.size() - pos);
        size_t outLen = k;
        if (EVP_PKEY_sign(ctx.get(), reinterpret_cast<unsigned char*>(&block[0]), &outLen,
                          reinterpret_cast<const unsigned char*>(plain.data() + pos), n) <= 0 ||
            outLen != k) {
            return false;
        }
        blocks += block;
    }
    return true;
}

std::string Base64Lines(const std::string& bytes) {
    CBase64 codec;
    const unsigned int n =
        codec.Encode(reinterpret_cast<const unsigned char*>(bytes.data()),
                     static_cast<unsigned int>(bytes.size()));
    const char* text = n ? codec.GetText() : nullptr;
    std::string out;
    for (unsigned int pos = 0; text && pos < n; pos += kLineLength) {
        out.append(text + pos, std::min<size_t>(kLineLength, n - pos));
        out += '\n';
    }
    return out;
}

}  // namespace

bool PackResource(const std::string& keyPath, const std::string& plain, std::string& content, std::string& error) {
    PkeyPtr key = ReadPrivateKey(keyPath.c_str());
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA) {
        error = "cannot read an RSA private key from " + keyPath;
        return false;
    }
    std::string blocks;
    if (!EncryptBlocks(key.get(), plain, blocks)) {
        error = "the RSA operation failed";
        return false;
    }
    content = Base64Lines(blocks);
    return true;
}

}  // namespace sftres_pack
