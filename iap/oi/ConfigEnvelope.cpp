/*
 * Seals a payload into an enciphered envelope and opens it again, and parses the key text. Sealing
 * lays out and enciphers one buffer in place; opening deciphers into a buffer of its own and
 * checks the length, then the digest, before it hands the payload out. No state is kept between
 * calls, so both sides must be given the same key.
 */
#include "iap/oi/ConfigEnvelope.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "webtools/Codecs.h"

namespace iap {

namespace {

constexpr std::size_t kDigestSize = 32;

}  // namespace

EnvelopeKey DefaultEnvelopeKey() {
    return {0x6C61726BU, 0x686F6C6CU, 0x6F77C0DEU, 0x3A5F19E7U};
}

int SealEnvelope(const std::string& payload, const EnvelopeKey& key, std::string& sealed) {
    const std::size_t length = payload.size();
    // A 5-byte payload gives 4 + 5 + 32 = 41, padded to 44.
    const std::size_t plain = 4 + length + kDigestSize;
    std::vector<char> buffer(ovwebtools::XxteaPaddedSize(plain), 0);
    const auto word = static_cast<std::uint32_t>(length);
    for (int i = 0; i < 4; ++i) buffer[i] = static_cast<char>((word >> (8 * i)) & 0xFF);
    std::memcpy(buffer.data() + 4, payload.data(), length);
    char digest[kDigestSize + 1];
    ovwebtools::Md5HexDigest(buffer.data(), 4 + length, digest);
    std::memcpy(buffer.data() + 4 + length, digest, kDigestSize);
    if (ovwebtools::XxteaEncrypt(buffer.data(), buffer.size(), buffer.data(), buffer.size(), key.data()) == 0)
        return kEnvelopeTooShort;
    sealed.assign(buffer.data(), buffer.size());
    return 0;
}

int OpenEnvelope(const void* sealed, std::size_t size, const EnvelopeKey& key, std::string& payload) {
    if (sealed == nullptr || size == 0 || size % 4 != 0) return kEnvelopeRefused;
    std::vector<unsigned char> buffer(size);
    if (ovwebtools::XxteaDecrypt(sealed, size, buffer.data(), size, key.data()) == 0) return kEnvelopeRefused;
    std::uint32_t length = 0;
    // Assembled byte by byte, so the host's byte order does not matter.
    for (int i = 0; i < 4; ++i) length |= static_cast<std::uint32_t>(buffer[i]) << (8 * i);
    // 36 + L must lie within the bytes; compared without overflow.
    if (size < 4 + kDigestSize || length > size - 4 - kDigestSize) return kEnvelopeTampered;
    char digest[kDigestSize + 1];
    // Relies on the length check above: 44 sealed bytes admit a length of at most 8, which keeps
    // the digest's 32 bytes inside the buffer.
    ovwebtools::Md5HexDigest(buffer.data(), 4 + length, digest);
    if (std::memcmp(digest, buffer.data() + 4 + length, kDigestSize) != 0) return kEnvelopeTampered;
    payload.assign(reinterpret_cast<const char*>(buffer.data()) + 4, length);
    return 0;
}

bool ReadEnvelopeKey(const std::string& text, EnvelopeKey& key) {
    EnvelopeKey read{};
    const char* at = text.c_str();
    for (std::size_t i = 0; i < read.size(); ++i) {
        // strtoull would skip spaces and accept a sign, so " 1" and "-1" are refused here.
        if (*at < '0' || *at > '9') return false;
        char* end = nullptr;
        const unsigned long long value = std::strtoull(at, &end, 0);
        // A number too big for strtoull comes back as its maximum and fails this comparison too.
        if (end == at || value > 0xFFFFFFFFULL) return false;
        read[i] = static_cast<std::uint32_t>(value);
        at = end;
        if (i + 1 < read.size()) {
            if (*at != ',') return false;
            ++at;
        }
    }
    if (*at != '\0') return false;
    key = read;
    return true;
}

}  // namespace iap
