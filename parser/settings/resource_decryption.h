// Decryption of ".sftres" content: Base64 text of RSA blocks, each the
// private-key operation (PKCS#1 v1.5, block type 1) on one chunk of the
// code specification's JSON text.
#pragma once

#include <string>

namespace korvanto {
namespace sft {

// The plaintext of the blocks in order, up to the first block that fails;
// empty when the key cannot be read or nothing decrypts. keyPem is a PKCS#1
// "RSA PUBLIC KEY" PEM text.
std::string DecodeResource(const std::string& content, const char* keyPem);

}  // namespace sft
}  // namespace korvanto
