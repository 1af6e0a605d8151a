#pragma once
// Texts the client keeps enciphered: bytes zero-padded to whole words,
// enciphered with XXTEA under a 128-bit key, then Base64 (no line breaks).
// The device identity's stored texts and the cached user profile use it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace zephra {

// A key's 16 bytes in the order the cipher reads them.
using CipherKey = std::array<std::uint8_t, 16>;

// The Base64 text of the enciphered bytes; empty for fewer than 8 bytes.
std::string EncipherToText(const void* bytes, std::size_t length, const CipherKey& key);
// The deciphered bytes (padding included); nothing when the text does not
// decode to whole words of at least 8 bytes.
std::optional<std::string> DecipherText(const std::string& text, const CipherKey& key);

}  // namespace zephra
