// The envelope: what seals opens under the same key only; a changed byte, a
// length past the end, a lower-case digest and sizes not in whole words fail
// without reading outside the bytes; the key setting's text form.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "iap/oi/ConfigEnvelope.h"
#include "webtools/Codecs.h"

namespace {

using iap::EnvelopeKey;

const EnvelopeKey kKey = iap::DefaultEnvelopeKey();

// Enciphers `plain` (whole words) as the writer would, without its checks.
std::string Enciphered(std::vector<unsigned char> plain, const EnvelopeKey& key = kKey) {
    // Works in place, so `plain` must already have its padded size. It is taken by value, which
    // leaves the caller's layout as it was.
    ovwebtools::XxteaEncrypt(plain.data(), plain.size(), plain.data(), plain.size(), key.data());
    return std::string(plain.begin(), plain.end());
}

// The plain layout of `payload` with length word `length` and `digest`.
std::vector<unsigned char> Layout(const std::string& payload, std::uint32_t length,
                                  const std::string& digest) {
    std::vector<unsigned char> plain(4 + payload.size() + digest.size());
    // The length goes lowest byte first: 0xFFFFFFF0 becomes F0 FF FF FF. It need not match the
    // payload, which is how the tests forge a wrong length.
    for (int i = 0; i < 4; ++i) plain[i] = static_cast<unsigned char>(length >> (8 * i));
    std::memcpy(plain.data() + 4, payload.data(), payload.size());
    std::memcpy(plain.data() + 4 + payload.size(), digest.data(), digest.size());
    // Zero bytes fill the last word: 4 + 2 + 32 = 38 bytes for "{}" with a digest become 40.
    plain.resize(ovwebtools::XxteaPaddedSize(plain.size()), 0);
    return plain;
}

std::string Digest(const std::vector<unsigned char>& plain, std::size_t count) {
    // 32 hex digits and the closing zero.
    char hex[33];
    ovwebtools::Md5HexDigest(plain.data(), count, hex);
    return hex;
}

TEST(ConfigEnvelope, SealedTextOpensUnderItsKeyOnly) {
    // The last payload has its length of 9 spelled out, because building a string from the bare
    // literal would stop at the zero inside it.
    for (const std::string& payload :
         {std::string(), std::string("{}"), std::string(1000, 'x'), std::string("with\0zero", 9)}) {
        std::string sealed;
        ASSERT_EQ(iap::SealEnvelope(payload, kKey, sealed), 0);
        EXPECT_EQ(sealed.size() % 4, 0U);
        // 36 is the length word's 4 bytes plus the digest's 32.
        EXPECT_EQ(sealed.size(), ovwebtools::XxteaPaddedSize(36 + payload.size()));
        std::string opened = "untouched";
        ASSERT_EQ(iap::OpenEnvelope(sealed.data(), sealed.size(), kKey, opened), 0);
        EXPECT_EQ(opened, payload);
        EnvelopeKey other = kKey;
        other[3] ^= 1;
        // Set again because the successful open replaced it; the check below then shows that a
        // failed open leaves the output alone.
        opened = "untouched";
        EXPECT_EQ(iap::OpenEnvelope(sealed.data(), sealed.size(), other, opened), iap::kEnvelopeTampered);
        EXPECT_EQ(opened, "untouched");
    }
}

TEST(ConfigEnvelope, WhatOpeningRefuses) {
    std::string sealed;
    ASSERT_EQ(iap::SealEnvelope(R"({"expiry":""})", kKey, sealed), 0);
    std::string changed = sealed;
    changed[5] ^= 0x20;
    // Laid out without a digest, because the digest covers only the first 6 bytes: the length word
    // and "{}".
    const std::vector<unsigned char> good = Layout("{}", 2, "");
    std::vector<unsigned char> lower = Layout("{}", 2, "");
    std::string lowerDigest = Digest(lower, 6);
    for (char& c : lowerDigest) c = static_cast<char>(std::tolower(c));
    const std::string upperDigest = Digest(good, 6);
    struct Case {
        const char* name;
        std::string bytes;
        int code;
    };
    // The two wrong lengths fail differently. 0xFFFFFFF0 + 36 would wrap to 20 in 32 bits and look
    // as if it fitted in 40 bytes. A length of 3 puts the digest at bytes 7 to 38, still inside,
    // so only the digest comparison can refuse it. The last row shows that the hand-made layout is
    // otherwise right.
    const Case cases[] = {
        {"nothing", "", iap::kEnvelopeRefused},
        {"not whole words", std::string(10, 'a'), iap::kEnvelopeRefused},
        {"a changed byte", changed, iap::kEnvelopeTampered},
        // L far past the 40 bytes: refused before the digest is read.
        {"a length past the end", Enciphered(Layout("{}", 0xFFFFFFF0U, upperDigest)), iap::kEnvelopeTampered},
        {"a length one past", Enciphered(Layout("{}", 3, upperDigest)), iap::kEnvelopeTampered},
        {"a lower-case digest", Enciphered(Layout("{}", 2, lowerDigest)), iap::kEnvelopeTampered},
        {"the right digest", Enciphered(Layout("{}", 2, upperDigest)), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string payload;
        // The empty case passes a null pointer, so a size of 0 must be refused without touching
        // the bytes.
        EXPECT_EQ(
            iap::OpenEnvelope(c.bytes.empty() ? nullptr : c.bytes.data(), c.bytes.size(), kKey, payload),
            c.code);
        EXPECT_EQ(payload, c.code == 0 ? "{}" : "");
    }
}

TEST(ConfigEnvelope, TheKeySettingsText) {
    struct Case {
        const char* text;
        bool read;
        EnvelopeKey key;
    };
    // Four numbers, decimal or hex, split by bare commas: a sign, a space, a missing or an extra
    // number is refused. 0x100000000 is one more than 32 bits can hold.
    const Case cases[] = {
        {"1,2,3,4", true, {1, 2, 3, 4}},
        {"0x10,0xFFFFFFFF,0,7", true, {16, 0xFFFFFFFFU, 0, 7}},
        {"1,2,3", false, {}},
        {"1,2,3,4,5", false, {}},
        {"1,2,3,0x100000000", false, {}},
        {"1,-2,3,4", false, {}},
        {"1, 2,3,4", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EnvelopeKey key = kKey;
        EXPECT_EQ(iap::ReadEnvelopeKey(c.text, key), c.read);
        // A refused text must leave the key as it was, so the key column of those rows is not
        // used.
        EXPECT_EQ(key, c.read ? c.key : kKey);
    }
}

}  // namespace
