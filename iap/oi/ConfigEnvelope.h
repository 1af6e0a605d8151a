#pragma once
// The envelope of the game configuration's files (the shipped default
// configuration, the cached configurations and their index): before
// enciphering, the payload's length L (32-bit little-endian), the payload,
// the MD5 of those 4 + L bytes as 32 upper-case hexadecimal characters, zero
// bytes up to a whole word; then XXTEA over all of it under a 128-bit key.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace iap {

using EnvelopeKey = std::array<std::uint32_t, 4>;

// The key a build uses unless its settings name another (ours; files for the
// game are sealed with the same one).
EnvelopeKey DefaultEnvelopeKey();

enum : int {
    kEnvelopeTooShort = -2,  // fewer than 8 bytes in all
    kEnvelopeRefused = -3,   // empty, or not whole words
    kEnvelopeTampered = -4,  // the digest does not match, or L runs past the end
};

// The sealed bytes of `payload` in `sealed`; 0 or kEnvelopeTooShort.
int SealEnvelope(const std::string& payload, const EnvelopeKey& key, std::string& sealed);
// The payload of `size` sealed bytes in `payload`; 0, kEnvelopeRefused or
// kEnvelopeTampered (never reading past the bytes). `payload` is untouched
// on failure.
int OpenEnvelope(const void* sealed, std::size_t size, const EnvelopeKey& key, std::string& payload);

// "k0,k1,k2,k3": four 32-bit words in decimal or 0x hexadecimal, the form a
// key setting is written in. False, `key` untouched, for another text.
bool ReadEnvelopeKey(const std::string& text, EnvelopeKey& key);

}  // namespace iap
