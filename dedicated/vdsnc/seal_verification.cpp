#include "dedicated/vdsnc/seal_verification.h"

#include "common/base64.h"
#include "dedicated/common/openssl_handles.h"
#include "dedicated/vdsnc/seal_text.h"

#include <openssl/err.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace korvanto {
namespace sftv {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// A P-521 half is 66 bytes; anything longer than this is cut, not rejected.
constexpr size_t kMaxSignatureHalf = 256;

// Opens a regular file only: a pipe would block the reader for good and a
// device may never end. Opened without blocking so that a pipe is seen before
// anything waits on it.
std::FILE* OpenRegularFile(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat status {};
    std::FILE* file = nullptr;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) file = ::fdopen(fd, "rb");
    if (!file) ::close(fd);
    return file;
}

// Whole file, read to its end (a size told by seeking is not trusted). False
// when it is no regular file, cannot be opened or read, or is larger than an
// int can count.
bool ReadAuthorityFile(const char* path, std::string& bytes) {
    std::unique_ptr<std::FILE, FileCloser> file(OpenRegularFile(path));
    if (!file) return false;
    char chunk[4096];
    for (;;) {
        const size_t read = std::fread(chunk, 1, sizeof chunk, file.get());
        if (read > 0) {
            if (bytes.size() + read > static_cast<size_t>(INT_MAX)) return false;
            bytes.append(chunk, read);
        }
        if (read < sizeof chunk) return !std::ferror(file.get());
    }
}

X509Ptr ParseDerCertificate(const unsigned char* der, size_t length) {
    if (!der || length == 0 || length > static_cast<size_t>(LONG_MAX)) return nullptr;
    const unsigned char* cursor = der;
    return X509Ptr(d2i_X509(nullptr, &cursor, static_cast<long>(length)));
}

X509Ptr DecodeSignerCertificate(CBase64& decoder, const std::string& base64) {
    // The certificate text ends at its first zero byte.
    decoder.Decode(base64.c_str(), static_cast<unsigned int>(std::strlen(base64.c_str())));
    unsigned int length = 0;
    const unsigned char* der = decoder.GetBinaryAndLength(&length);
    return ParseDerCertificate(der, length);
}

EvpPkeyPtr AuthorityKey(const std::string& fileBytes) {
    X509Ptr authority =
        ParseDerCertificate(reinterpret_cast<const unsigned char*>(fileBytes.data()), fileBytes.size());
    if (!authority) return nullptr;
    return EvpPkeyPtr(X509_get_pubkey(authority.get()));
}

// A verification context on the signer's key, when that key is an EC key.
EvpPkeyCtxPtr SignerEcVerifier(X509* signer) {
    EvpPkeyPtr key(X509_get_pubkey(signer));
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_EC) return nullptr;
    EvpPkeyCtxPtr verifier(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
    if (!verifier || EVP_PKEY_verify_init(verifier.get()) <= 0) return nullptr;
    return verifier;
}

// SHA-256, whatever algorithm the certificates name.
bool Sha256(const std::string& data, unsigned char* digest, unsigned int* digestLength) {
    EvpMdCtxPtr context(EVP_MD_CTX_new());
    return context && EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) == 1 &&
           EVP_DigestUpdate(context.get(), data.data(), data.size()) == 1 &&
           EVP_DigestFinal_ex(context.get(), digest, digestLength) == 1;
}

BignumPtr HalfToNumber(const unsigned char* bytes, size_t length) {
    return BignumPtr(BN_bin2bn(bytes, static_cast<int>(std::min(length, kMaxSignatureHalf)), nullptr));
}

// The raw signature is r then s, each half of the decoded bytes (an odd last
// byte unused); the verifier takes it DER-encoded.
bool RawSignatureToDer(CBase64& decoder, const std::string& base64, std::string& der) {
    decoder.Decode(base64.data(), static_cast<unsigned int>(base64.size()));
    unsigned int length = 0;
    const unsigned char* raw = decoder.GetBinaryAndLength(&length);
    static const unsigned char kNoBytes[1] = {0};
    if (!raw) {
        raw = kNoBytes;
        length = 0;
    }
    const size_t half = length / 2;
    BignumPtr r = HalfToNumber(raw, half);
    BignumPtr s = HalfToNumber(raw + half, half);
    EcdsaSigPtr signature(ECDSA_SIG_new());
    if (!r || !s || !signature || ECDSA_SIG_set0(signature.get(), r.get(), s.get()) != 1) return false;
    // The signature owns r and s now.
    r.release();
    s.release();
    const int derLength = i2d_ECDSA_SIG(signature.get(), nullptr);
    if (derLength <= 0) return false;
    der.resize(static_cast<size_t>(derLength));
    unsigned char* cursor = reinterpret_cast<unsigned char*>(&der[0]);
    return i2d_ECDSA_SIG(signature.get(), &cursor) == derLength;
}

int VerifySealSteps(const std::string& text, const std::string& check) {
    std::string authorityFile;
    if (!ReadAuthorityFile(check.c_str(), authorityFile)) return kSealInvalid;

    const SealParts parts = ReadSealParts(text);
    if (parts.signerCertificate.empty() || parts.signature.empty() || parts.signedData.empty()) {
        return kSealPartMissing;
    }

    CBase64 decoder;
    X509Ptr signer = DecodeSignerCertificate(decoder, parts.signerCertificate);
    if (!signer) return kSealBadSigner;

    EvpPkeyPtr authorityKey = AuthorityKey(authorityFile);
    if (!authorityKey) return kSealBadAuthority;
    if (X509_verify(signer.get(), authorityKey.get()) != 1) return kSealSignerNotFromAuthority;

    EvpPkeyCtxPtr verifier = SignerEcVerifier(signer.get());
    if (!verifier) return kSealBadSigner;

    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (!Sha256(parts.signedData, digest, &digestLength)) return kSealInvalid;

    std::string derSignature;
    if (!RawSignatureToDer(decoder, parts.signature, derSignature)) return kSealInvalid;
    const int verified = EVP_PKEY_verify(verifier.get(),
                                         reinterpret_cast<const unsigned char*>(derSignature.data()),
                                         derSignature.size(), digest, digestLength);
    return verified == 1 ? 0 : kSealInvalid;
}

}  // namespace

int VerifySeal(std::string_view text, std::string_view check) {
    // Failed parses are expected here; their errors are not the caller's.
    ErrorQueueMark mark;
    // The path is read as a zero-terminated text.
    return VerifySealSteps(std::string(text), std::string(check));
}

}  // namespace sftv
}  // namespace korvanto
