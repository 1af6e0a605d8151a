#pragma once
// The web tools' codecs: percent-encoding, Base64, XXTEA, the MD5 digest and
// the value texts of the dumps. Every decoder takes outside input (friend
// towns, receipts, server answers), so none reads past its input or writes
// past the capacity it is given.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ovwebtools {

// Appends `text` percent-encoded to `out`: A-Z a-z 0-9 "-" "." "_" "~" stay,
// every other byte (zero bytes too) becomes "%" and two upper-case hex digits.
void UrlEncode(const std::string& text, std::string& out);
// Appends `text` decoded to `out`: "%" and two hex digits of either case give
// that byte; every other character, and a "%" not followed by two hex digits,
// is copied as it is.
void UrlDecode(const std::string& text, std::string& out);

// Appends the Base64 text (RFC 4648 alphabet, "=" fill) of `length` bytes to
// `out`; a non-zero `lineWidth` puts CR LF after every `lineWidth` characters.
// 1, or 0 with nothing appended for null bytes or length 0.
int Base64Encode(const void* bytes, std::size_t length, std::string& out, unsigned lineWidth);
// The bytes `text` decodes to: trailing "=" are not counted; mode 1 also skips
// every character outside the alphabet, mode 0 counts them. 0 for "".
std::size_t Base64DecodedSize(const std::string& text, int mode);
// Decodes `text` into `out` and returns the number of bytes written, never
// more than `capacity`. Mode 1 skips characters outside the alphabet; mode 0
// stops at the first one and keeps what it decoded before it.
std::size_t Base64Decode(const std::string& text, void* out, std::size_t capacity, int mode);
// The same over texts and byte vectors, for new callers.
std::string Base64EncodeText(const std::string& bytes, unsigned lineWidth = 0);
std::vector<std::uint8_t> Base64DecodeBytes(const std::string& text, int mode);

// XXTEA over 32-bit little-endian words (delta 0x9E3779B9, 6 + 52 / n
// rounds). Encrypt copies `length` bytes into `out` (they may be the same),
// zero-pads them to `XxteaPaddedSize(length)` and enciphers in place; 0 and
// nothing done for a null pointer, a length below 8 or a short capacity.
int XxteaEncrypt(const void* in, std::size_t length, void* out, std::size_t capacity,
                 const std::uint32_t key[4]);
// Copies and deciphers; 0 and nothing done for a null pointer, a length of 0,
// 4 or not a multiple of 4, or a capacity below the length. A wrong key is
// not detected.
int XxteaDecrypt(const void* in, std::size_t length, void* out, std::size_t capacity,
                 const std::uint32_t key[4]);
// `length` rounded up to a multiple of 4.
std::size_t XxteaPaddedSize(std::size_t length);

// Writes the MD5 (RFC 1321) of `length` bytes as 32 upper-case hex digits and
// a zero byte into `out` (at least 33 bytes). 1, or 0 without writing for
// null or empty input.
int Md5HexDigest(const void* bytes, std::size_t length, char* out);
// The MD5 of `bytes` (empty ones too) as 32 lower-case hex digits.
std::string Md5LowerHex(const std::string& bytes);

// Value texts: "1" or "0"; the decimal integer; fixed-point with `decimals`.
std::string ToString(bool value);
std::string ToString(int value);
std::string ToString(double value, int decimals);

}  // namespace ovwebtools
