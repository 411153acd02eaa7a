// Making ".sftres" content: the specification text cut into chunks of at
// most k - 11 bytes (k: the key's modulus size), each put through the RSA
// private-key operation with PKCS#1 v1.5 type-1 padding, and the k-byte
// blocks written as Base64 text in lines of 64 characters.
#pragma once

#include <string>

namespace sftres_pack {

// The content, or false with the reason (a key that is not an RSA private
// key, a failed RSA operation).
bool PackResource(const std::string& keyPath, const std::string& plain, std::string& content, std::string& error);

}  // namespace sftres_pack
