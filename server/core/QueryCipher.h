#pragma once
// The redirect server's side of the encrypted query strings: "data=" holds
// standard Base64 of single-DES (ECB, PKCS#7) cipher text under the 8-byte
// key the game's online settings share with the server. OpenSSL keeps DES in
// its legacy provider, which is loaded into a library context of the
// server's own, so nothing else in the process runs with legacy algorithms.

#include <string>

namespace larkserver {

// Strict standard Base64 (the "+/" alphabet, "=" padding, a multiple of four
// characters, nothing else); false for anything else.
bool DecodeBase64Strict(const std::string& text, std::string& bytes);

// The clear bytes of `data` (its Base64 text) under `key` (8 bytes); false
// when the key is not 8 bytes, the text is not Base64, or the cipher text
// does not decrypt (a wrong length or padding), `plain` emptied then.
bool DecryptQueryData(const std::string& key, const std::string& data, std::string& plain);

// The inverse, for tests and fixtures: Base64 of the cipher text, "" when it
// cannot be made.
std::string EncryptQueryData(const std::string& key, const std::string& plain);

}  // namespace larkserver
