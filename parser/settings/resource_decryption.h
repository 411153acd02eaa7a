// Decryption of ".sftres" content: Base64 text of RSA blocks, each the
// private-key operation (PKCS#1 v1.5, block type 1) on one chunk of the
// code specification's JSON text.
#pragma once

#include <map>
#include <string>

namespace korvanto {
namespace sft {

// The plaintext of the blocks in order, up to the first block that fails;
// empty when the key cannot be read or nothing decrypts. keyPem is a PKCS#1
// "RSA PUBLIC KEY" PEM text.
std::string DecodeResource(const std::string& content, const char* keyPem);

// Plaintexts of resource contents already decrypted, found again by the
// content's SHA-256 digest. The default setting keeps those of its
// specifications, so that a settings call naming one of them with the same
// content does not decrypt it again: decryption depends on nothing else.
class DecryptedResources {
public:
    void Add(const std::string& content, const std::string& plaintext);
    // The plaintext recorded for that content, or null.
    const std::string* Find(const std::string& content) const;

private:
    std::map<std::string, std::string> plaintextByDigest;
};

}  // namespace sft
}  // namespace korvanto
