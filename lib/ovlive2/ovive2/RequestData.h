#pragma once
// The community's request data and its Base64 pair. A request's parameter
// text is enciphered with single DES (ECB, PKCS#7) under the community
// request key, encoded as Base64 and put into the request's link in place of
// "DATA_DATA". The web app's command links hand texts back in the same
// Base64, read by a decoder whose quirks the web app relies on: "=" and line
// breaks inside a text decode as 0, they are not skipped. The web tools'
// own Base64 (webtools/Codecs.h) is the strict one.

#include <cstddef>
#include <optional>
#include <string>

namespace ovlive2 {

// The cipher text of `plain` under the key's first 8 bytes (a shorter key is
// filled with zero bytes): 8 * (n / 8 + 1) bytes; none when the cipher
// cannot be had. Never logs the key or the texts.
std::optional<std::string> EncryptAES(const std::string& key, const std::string& plain);
// RFC 4648 Base64, no line breaks; none for no bytes.
std::optional<std::string> EncodeBase64WithData(const std::string& bytes);
// None for a null text or a length that is not a multiple of 4; every "=" at
// the end is dropped, then each character counts by the decoding table
// (unknown ones as 0, the zero character as 64).
std::optional<std::string> DecodeLength(const char* text, std::size_t length);
// None also for a text with a byte outside ASCII.
std::optional<std::string> Decode(const std::string& text);

// A request's data: `plainUtf8` enciphered under `key` and Base64-encoded.
// False (and `data` empty) without a key of 8 characters or when the cipher
// cannot be had: the request is then not sent.
bool MakeRequestData(const std::string& plainUtf8, const std::string& key, std::string& data);

}  // namespace ovlive2
