#include "dedicated/south_africa/licence_decrypt.h"

#include "dedicated/common/openssl_handles.h"

#include <openssl/decoder.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace korvanto {
namespace sftv {

const char kSaLicenceKeyText[] =
    "MIGWAoGBAMqfGO9sPz+kxaRh/qVKsZQGul7NdG1gonSS3KPXTjtcHTFfexA4MkGAmwKeu9XeTRFgMMxX99WmyaFvNzuxSlCFI/"
    "foCkx0TZCFZjpKFHLXryxWrkG1Bl9++gKTvTJ4rWk1RvnxYhm3n/Rxo2NoJM/822Oo7YBZ5rmk8NuJU4HLAhAYcJLaZFTOsYU+"
    "aRX4RmoF";

namespace {

using DecoderContextPtr = std::unique_ptr<OSSL_DECODER_CTX, OpenSslDeleter<OSSL_DECODER_CTX, OSSL_DECODER_CTX_free>>;

constexpr size_t kPemLineLength = 64;

std::string WrapAsRsaPublicKeyPem(const std::string& keyText) {
    std::string pem = "-----BEGIN RSA PUBLIC KEY-----\n";
    for (size_t i = 0; i < keyText.size(); i += kPemLineLength) {
        pem += keyText.substr(i, kPemLineLength);
        pem += '\n';
    }
    pem += "-----END RSA PUBLIC KEY-----";
    return pem;
}

EvpPkeyPtr ReadRsaPublicKey(const std::string& keyText) {
    const std::string pem = WrapAsRsaPublicKeyPem(keyText);
    EVP_PKEY* key = nullptr;
    const DecoderContextPtr decoder(
        OSSL_DECODER_CTX_new_for_pkey(&key, "PEM", nullptr, "RSA", EVP_PKEY_PUBLIC_KEY, nullptr, nullptr));
    if (!decoder) return nullptr;
    const auto* data = reinterpret_cast<const unsigned char*>(pem.data());
    size_t length = pem.size();
    if (OSSL_DECODER_from_data(decoder.get(), &data, &length) != 1) {
        EVP_PKEY_free(key);
        return nullptr;
    }
    return EvpPkeyPtr(key);
}

// The raw public-key operation (what a signature check recovers), no padding.
EvpPkeyCtxPtr NewRawPublicOperation(EVP_PKEY* key) {
    EvpPkeyCtxPtr context(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
    if (!context) return nullptr;
    if (EVP_PKEY_verify_recover_init(context.get()) != 1) return nullptr;
    if (EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_NO_PADDING) != 1) return nullptr;
    return context;
}

}  // namespace

std::string DecryptSaLicenceBlocks(const std::string& data, const std::string& keyText) {
    // Blocks that do not decrypt are expected; their errors are not the caller's.
    const ErrorQueueMark mark;
    std::string decrypted;
    const EvpPkeyPtr key = ReadRsaPublicKey(keyText);
    if (!key) return decrypted;
    const int keySize = EVP_PKEY_get_size(key.get());
    const EvpPkeyCtxPtr context = NewRawPublicOperation(key.get());
    if (keySize <= 0 || !context) return decrypted;

    const auto blockSize = static_cast<size_t>(keySize);
    std::vector<unsigned char> buffer(blockSize + 1);
    for (size_t offset = 0; offset < data.size(); offset += blockSize) {
        const size_t length = std::min(blockSize, data.size() - offset);
        size_t outLength = buffer.size();
        const auto* block = reinterpret_cast<const unsigned char*>(data.data()) + offset;
        if (EVP_PKEY_verify_recover(context.get(), buffer.data(), &outLength, block, length) == 1)
            decrypted.append(reinterpret_cast<const char*>(buffer.data()), std::min(outLength, buffer.size()));
    }
    return decrypted;
}

bool HasLicenceHeader(const std::string& decrypted) {
    static const unsigned char kHeader[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x02};
    const size_t checked = std::min(sizeof kHeader, decrypted.size());
    for (size_t i = 0; i < checked; ++i)
        if (static_cast<unsigned char>(decrypted[i]) == kHeader[i]) return true;
    return false;
}

}  // namespace sftv
}  // namespace korvanto
