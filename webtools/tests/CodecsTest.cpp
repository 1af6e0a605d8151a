// The codecs against their published vectors, and every decoder against
// input that is malformed or larger than its output.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "webtools/Codecs.h"
#include "webtools/Des.h"
#include "webtools/ErrorCodes.h"
#include "webtools/ResultCodes.h"

namespace {

using ovwebtools::Base64Decode;
using ovwebtools::Base64DecodedSize;
using ovwebtools::Base64Encode;

std::vector<std::uint8_t> FromHex(const std::string& hex) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// The 16 key bytes as four little-endian words.
std::vector<std::uint32_t> KeyWords(const std::string& hex) {
    const std::vector<std::uint8_t> bytes = FromHex(hex);
    std::vector<std::uint32_t> key(4);
    for (int i = 0; i < 4; ++i) {
        key[i] = bytes[i * 4] | bytes[i * 4 + 1] << 8 | bytes[i * 4 + 2] << 16 |
                 static_cast<std::uint32_t>(bytes[i * 4 + 3]) << 24;
    }
    return key;
}

std::string Encode(const std::string& bytes, unsigned width) {
    std::string out;
    Base64Encode(bytes.data(), bytes.size(), out, width);
    return out;
}

// Decodes into a heap buffer of exactly the announced size, so that
// AddressSanitizer reports a byte written past it.
std::string DecodeExact(const std::string& text, int mode) {
    const std::size_t size = Base64DecodedSize(text, mode);
    auto buffer = std::make_unique<std::uint8_t[]>(size);
    const std::size_t written = Base64Decode(text, buffer.get(), size, mode);
    EXPECT_LE(written, size) << text;
    return std::string(reinterpret_cast<const char*>(buffer.get()), written);
}

struct Base64Case {
    const char* bytes;
    const char* width0;
    const char* width4;
};

// RFC 4648 section 10.
const Base64Case kRfc4648[] = {
    {"f", "Zg==", "Zg==\r\n"},
    {"fo", "Zm8=", "Zm8=\r\n"},
    {"foo", "Zm9v", "Zm9v\r\n"},
    {"foob", "Zm9vYg==", "Zm9v\r\nYg==\r\n"},
    {"fooba", "Zm9vYmE=", "Zm9v\r\nYmE=\r\n"},
    {"foobar", "Zm9vYmFy", "Zm9v\r\nYmFy\r\n"},
};

TEST(Base64Test, EncodesTheRfcVectorsAtEveryLineWidth) {
    for (const Base64Case& c : kRfc4648) {
        EXPECT_EQ(Encode(c.bytes, 0), c.width0);
        EXPECT_EQ(Encode(c.bytes, 4), c.width4);
        // Shorter than one line of 76: no break.
        EXPECT_EQ(Encode(c.bytes, 76), c.width0);
        EXPECT_EQ(DecodeExact(c.width0, 0), c.bytes);
        EXPECT_EQ(DecodeExact(c.width0, 1), c.bytes);
        EXPECT_EQ(DecodeExact(c.width4, 1), c.bytes);
    }
    // Two full lines of 76 characters (114 bytes), each closed by CR LF, then the rest.
    std::string bytes;
    for (int i = 0; i < 120; ++i) bytes += static_cast<char>(i * 7);
    const std::string text = Encode(bytes, 76);
    EXPECT_EQ(text.size(), 160u + 2 * 2);
    EXPECT_EQ(text.substr(76, 2), "\r\n");
    EXPECT_EQ(text.substr(154, 2), "\r\n");
    EXPECT_EQ(text.find("\r\n", 157), std::string::npos);
    EXPECT_EQ(DecodeExact(text, 1), bytes);
    // Mode 0 stops at the first line break and keeps the whole groups before it.
    EXPECT_EQ(DecodeExact(text, 0), bytes.substr(0, 57));
}

TEST(Base64Test, AppendsNothingForNoInput) {
    std::string out = "kept";
    EXPECT_EQ(Base64Encode(nullptr, 3, out, 0), 0);
    EXPECT_EQ(Base64Encode("abc", 0, out, 4), 0);
    EXPECT_EQ(out, "kept");
    EXPECT_EQ(Base64Encode("abc", 3, out, 0), 1);
    EXPECT_EQ(out, "keptYWJj");
    EXPECT_EQ(ovwebtools::Base64EncodeText(std::string("\0\xff", 2)), "AP8=");
}

TEST(Base64Test, DecodedSizeInBothModes) {
    struct Case {
        const char* text;
        std::size_t mode0;
        std::size_t mode1;
    };
    const Case cases[] = {
        {"", 0, 0},
        {"====", 0, 0},
        {"Zg==", 1, 1},
        {"Zm8=", 2, 2},
        {"Zm9v", 3, 3},
        {"Z", 0, 0},
        {"Zm9v\r\nYmFy\r\n", 9, 6},  // 12 characters count in mode 0
        {"Zm9v\r\nYg==\r\n", 9, 4},  // the fill is not trailing in mode 0
        {"Zm 9v*Ym!Fy", 8, 6},       // stray characters
        {"Zm9vYmFy====", 6, 6},      // any number of trailing "="
        {"Zm=9v", 3, 3},             // an inner "=" counts in mode 0 only
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Base64DecodedSize(c.text, 0), c.mode0) << c.text;
        EXPECT_EQ(Base64DecodedSize(c.text, 1), c.mode1) << c.text;
    }
}

TEST(Base64Test, DirtyTextsDecodeWithinTheAnnouncedSize) {
    struct Case {
        const char* text;
        const char* mode0;  // what mode 0 keeps before the first stray character
        const char* mode1;
    };
    const Case cases[] = {
        {"Zm9vYmFy", "foobar", "foobar"},
        {"Zm9v\r\nYmFy\r\n", "foo", "foobar"},
        {"Zm9v\nYg==", "foo", "foob"},
        {"Z!m9vYmFy", "", "foobar"},
        {"Zm9vY*mFy", "foo", "foobar"},
        {"Zm9vYm*Fy", "foob", "foobar"},
        {"Zm=9v", "f", "foo"},
        {"Z", "", ""},
        {"ZZZ", "e\x96", "e\x96"},
        {"=Zm9v", "", "foo"},
        {"\xff\xfe\x80Zm9v", "", "foo"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeExact(c.text, 0), c.mode0) << c.text;
        EXPECT_EQ(DecodeExact(c.text, 1), c.mode1) << c.text;
    }
}

TEST(Base64Test, DecodeStopsAtTheCapacity) {
    std::uint8_t out[8];
    std::memset(out, 0xAA, sizeof(out));
    EXPECT_EQ(Base64Decode("Zm9vYmFy", out, 4, 0), 4u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 4), "foob");
    EXPECT_EQ(out[4], 0xAA);
    EXPECT_EQ(Base64Decode("Zm9vYmFy", nullptr, 8, 0), 0u);
    EXPECT_EQ(Base64Decode("Zm9vYmFy", out, 0, 1), 0u);
    const std::vector<std::uint8_t> bytes = ovwebtools::Base64DecodeBytes("Zm9v\r\nYmE=", 1);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "fooba");
}

TEST(UrlCodecTest, EveryByteRoundTrips) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    std::string encoded;
    ovwebtools::UrlEncode(all, encoded);
    std::size_t at = 0;
    for (int b = 0; b < 256; ++b) {
        const bool unreserved = std::isalnum(b) != 0 || b == '-' || b == '.' || b == '_' || b == '~';
        if (unreserved) {
            EXPECT_EQ(encoded[at], static_cast<char>(b));
            at += 1;
        } else {
            char expected[4];
            std::snprintf(expected, sizeof(expected), "%%%02X", b);
            EXPECT_EQ(encoded.substr(at, 3), expected) << b;
            at += 3;
        }
    }
    EXPECT_EQ(at, encoded.size());
    std::string decoded = "prefix:";
    ovwebtools::UrlDecode(encoded, decoded);
    EXPECT_EQ(decoded, "prefix:" + all);
}

TEST(UrlCodecTest, MalformedPercentIsCopied) {
    struct Case {
        const char* text;
        std::string decoded;
    };
    const Case cases[] = {
        {"%", "%"},
        {"%4", "%4"},
        {"a%2", "a%2"},
        {"%G1", "%G1"},
        {"%4g", "%4g"},
        {"100%", "100%"},
        {"%%41", "%A"},
        {"%2f%2F", "//"},
        {"a+b", "a+b"},
        {"%00x", std::string("\0x", 2)},
        {"%e2%82%AC", "\xe2\x82\xac"},
    };
    for (const Case& c : cases) {
        std::string out;
        ovwebtools::UrlDecode(c.text, out);
        EXPECT_EQ(out, c.decoded) << c.text;
    }
    std::string encoded;
    ovwebtools::UrlEncode(std::string("a b\0", 4), encoded);
    EXPECT_EQ(encoded, "a%20b%00");
}

struct XxteaVector {
    const char* key;
    const char* plain;
    const char* cipher;
};

// The published XXTEA vectors, 2 to 8 words (bytes as little-endian words).
const XxteaVector kXxteaVectors[] = {
    {"00000000000000000000000000000000", "0000000000000000", "ab043705808c5d57"},
    {"0102040810204080fffefcf8f0e0c080", "0000000000000000", "d1e78be2c746728a"},
    {"9e3779b99b9773e9b979379e6b695156", "ffffffffffffffff", "67ed0ea8e8973fc5"},
    {"0102040810204080fffefcf8f0e0c080", "fffefcf8f0e0c080", "8c3707c01c7fccc4"},
    {"ffffffffffffffffffffffffffffffff", "157c13a850ba5e57306d7791", "b2601cefb078b772abccba6a"},
    {"9e3779b99b9773e9b979379e6b695156", "157c13a850ba5e57306d7791", "579016d143ed6247ac6710dd"},
    {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "0102040810204080fffefcf8f0e0c080",
     "c0a19f06ebb0d63925aa27f74cc6b2d0"},
    {"9e3779b99b9773e9b979379e6b695156", "0102040810204080fffefcf8f0e0c080",
     "01b815fd2e4894d13555da434c9d868a"},
    {"0102040810204080fffefcf8f0e0c080", "157c13a850ba5e57306d77916fa2c37be1949616",
     "51f0ffeb46012a245e0c6c4fa097db27caec698d"},
    {"9e3779b99b9773e9b979379e6b695156", "690342f45054a708c475c91db77761bc01b815fd2e4894d1",
     "759e5b212ee58be734d610248e1daa1c9d0647d428b4f95a"},
    {"9e3779b99b9773e9b979379e6b695156", "3555da434c9d868a1431e73e73372fc0688e09ce11d00b6fd936a764",
     "8e63ae7d8a119566990eb756f16abf94ff87359803ca12fbaa03fdfb"},
    {"0102040810204080fffefcf8f0e0c080", "db9af3c96e36a30c643c6e97f4d75b7a4b51a40e9d8759e581e3c40b341b4436",
     "5ef1b6e010a2227ba337374b59beffc5263503054745fb513000641e2c7dd107"},
    {"6a6f686e636b656e64616c6c6a6f686e", "4142434445464748", "cdeb72b9c903ce52"},
};

TEST(XxteaTest, PublishedVectorsBothWays) {
    for (const XxteaVector& v : kXxteaVectors) {
        const std::vector<std::uint32_t> key = KeyWords(v.key);
        const std::vector<std::uint8_t> plain = FromHex(v.plain);
        const std::vector<std::uint8_t> cipher = FromHex(v.cipher);
        std::vector<std::uint8_t> out(plain.size());
        ASSERT_EQ(ovwebtools::XxteaEncrypt(plain.data(), plain.size(), out.data(), out.size(), key.data()),
                  1);
        EXPECT_EQ(out, cipher) << v.plain;
        // In place, the other way.
        ASSERT_EQ(ovwebtools::XxteaDecrypt(out.data(), out.size(), out.data(), out.size(), key.data()), 1);
        EXPECT_EQ(out, plain) << v.cipher;
    }
}

TEST(XxteaTest, PadsToWholeWords) {
    const std::uint32_t key[4] = {1, 2, 3, 4};
    const char text[] = "nine byte";
    std::uint8_t out[12];
    std::memset(out, 0xAA, sizeof(out));
    EXPECT_EQ(ovwebtools::XxteaPaddedSize(9), 12u);
    EXPECT_EQ(ovwebtools::XxteaPaddedSize(8), 8u);
    EXPECT_EQ(ovwebtools::XxteaPaddedSize(0), 0u);
    ASSERT_EQ(ovwebtools::XxteaEncrypt(text, 9, out, sizeof(out), key), 1);
    ASSERT_EQ(ovwebtools::XxteaDecrypt(out, 12, out, 12, key), 1);
    EXPECT_EQ(std::memcmp(out, text, 9), 0);
    EXPECT_EQ(out[9], 0);
    EXPECT_EQ(out[11], 0);
}

TEST(XxteaTest, RefusesAndLeavesTheOutputAlone) {
    const std::uint32_t key[4] = {1, 2, 3, 4};
    std::uint8_t in[16] = {};
    struct Case {
        const char* what;
        bool encrypt;
        bool nullIn;
        bool nullOut;
        bool nullKey;
        std::size_t length;
        std::size_t capacity;
    };
    const Case cases[] = {
        {"encrypt: null input", true, true, false, false, 8, 16},
        {"encrypt: null output", true, false, true, false, 8, 16},
        {"encrypt: null key", true, false, false, true, 8, 16},
        {"encrypt: length 0", true, false, false, false, 0, 16},
        {"encrypt: length 4", true, false, false, false, 4, 16},
        {"encrypt: length 7", true, false, false, false, 7, 16},
        {"encrypt: capacity below the padding", true, false, false, false, 9, 11},
        {"decrypt: null input", false, true, false, false, 8, 16},
        {"decrypt: null output", false, false, true, false, 8, 16},
        {"decrypt: null key", false, false, false, true, 8, 16},
        {"decrypt: length 0", false, false, false, false, 0, 16},
        {"decrypt: length 4", false, false, false, false, 4, 16},
        {"decrypt: length 7", false, false, false, false, 7, 16},
        {"decrypt: length 9", false, false, false, false, 9, 16},
        {"decrypt: short capacity", false, false, false, false, 12, 8},
    };
    for (const Case& c : cases) {
        std::uint8_t out[16];
        std::memset(out, 0xAA, sizeof(out));
        const void* source = c.nullIn ? nullptr : in;
        void* target = c.nullOut ? nullptr : out;
        const std::uint32_t* k = c.nullKey ? nullptr : key;
        const int result = c.encrypt ? ovwebtools::XxteaEncrypt(source, c.length, target, c.capacity, k)
                                     : ovwebtools::XxteaDecrypt(source, c.length, target, c.capacity, k);
        EXPECT_EQ(result, 0) << c.what;
        for (std::uint8_t b : out) EXPECT_EQ(b, 0xAA) << c.what;
    }
}

TEST(Md5Test, Rfc1321VectorsInUpperCase) {
    struct Case {
        const char* text;
        const char* digest;
    };
    const Case cases[] = {
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const Case& c : cases) {
        char out[33];
        ASSERT_EQ(ovwebtools::Md5HexDigest(c.text, std::strlen(c.text), out), 1);
        EXPECT_STREQ(out, c.digest);
    }
    char untouched[33] = "unchanged";
    EXPECT_EQ(ovwebtools::Md5HexDigest("", 0, untouched), 0);
    EXPECT_EQ(ovwebtools::Md5HexDigest(nullptr, 3, untouched), 0);
    EXPECT_STREQ(untouched, "unchanged");
    // Every byte counts, zero bytes too.
    char withZero[33];
    ASSERT_EQ(ovwebtools::Md5HexDigest("a\0", 2, withZero), 1);
    EXPECT_STRNE(withZero, "0CC175B9C0F1B6A831C399E269772661");
}

TEST(Md5Test, Rfc1321VectorsInLowerCase) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {std::string("a\0", 2), "4144e195f46de78a3623da7364d04f11"},
    };
    for (const auto& [text, digest] : cases) EXPECT_EQ(ovwebtools::Md5LowerHex(text), digest) << text;
}

std::string Bytes(const std::string& hex) {
    const std::vector<std::uint8_t> bytes = FromHex(hex);
    return std::string(bytes.begin(), bytes.end());
}

TEST(DesTest, PublishedSingleDesVectorsComeFirstAndThePaddingBlockFollows) {
    struct Case {
        const char* key;
        const char* plain;
        const char* cipher;
    };
    // FIPS 81's ECB example, the textbook key schedule example, SP 800-17's
    // variable-plaintext and variable-key tables (first rows).
    const Case cases[] = {
        {"0123456789abcdef", "4e6f77206973207468652074696d6520666f7220616c6c20",
         "3fa40e8a984d48156a271787ab8883f9893d51ec4b563b53"},
        {"133457799bbcdff1", "0123456789abcdef", "85e813540f0ab405"},
        {"0101010101010101", "8000000000000000", "95f8a5e5dd31d900"},
        {"8001010101010101", "0000000000000000", "95a8d72813daa94d"},
    };
    for (const Case& c : cases) {
        std::string out;
        ASSERT_EQ(ovwebtools::DesEcbEncrypt(Bytes(c.key), Bytes(c.plain), out), ovwebtools::kOk) << c.key;
        const std::string expected = Bytes(c.cipher);
        ASSERT_EQ(out.size(), expected.size() + 8) << c.key;
        EXPECT_EQ(out.substr(0, expected.size()), expected) << c.key;
        // A whole block of padding: eight bytes of 8, enciphered alone.
        std::string padding;
        ASSERT_EQ(ovwebtools::DesEcbEncrypt(Bytes(c.key), "", padding), ovwebtools::kOk);
        EXPECT_EQ(out.substr(expected.size()), padding);
        std::string back;
        ASSERT_EQ(ovwebtools::DesEcbDecrypt(Bytes(c.key), out, back), ovwebtools::kOk);
        EXPECT_EQ(back, Bytes(c.plain));
    }
}

TEST(DesTest, Pkcs7LengthsKeyBytesAndRefusals) {
    const std::string key = "k3y-8chr";
    for (const auto& [length, padded] : std::vector<std::pair<std::size_t, std::size_t>>{
             {0, 8}, {1, 8}, {7, 8}, {8, 16}, {15, 16}, {16, 24}}) {
        std::string out;
        ASSERT_EQ(ovwebtools::DesEcbEncrypt(key, std::string(length, 'x'), out), ovwebtools::kOk);
        EXPECT_EQ(out.size(), padded) << length;
        std::string back;
        ASSERT_EQ(ovwebtools::DesEcbDecrypt(key, out, back), ovwebtools::kOk);
        EXPECT_EQ(back, std::string(length, 'x'));
    }
    // Only the first 8 key bytes count.
    std::string eight, longer;
    ASSERT_EQ(ovwebtools::DesEcbEncrypt(key, "query", eight), ovwebtools::kOk);
    ASSERT_EQ(ovwebtools::DesEcbEncrypt(key + "ignored", "query", longer), ovwebtools::kOk);
    EXPECT_EQ(eight, longer);
    std::string out = "stale";
    EXPECT_EQ(ovwebtools::DesEcbEncrypt("short", "query", out), ovwebtools::kErrorBadArgument);
    EXPECT_TRUE(out.empty());
    out = "stale";
    EXPECT_EQ(ovwebtools::DesEcbDecrypt(key, "1234567", out), ovwebtools::kErrorBadArgument);
    EXPECT_TRUE(out.empty());
    // A wrong key gives a bad padding far more often than not; this one does.
    std::string wrong;
    EXPECT_EQ(ovwebtools::DesEcbDecrypt("other-ky", eight, wrong), ovwebtools::kErrorBadArgument);
}

TEST(DesTest, WithoutTheLegacyProviderEveryCallFailsAndWritesNothing) {
    struct Restore {
        ~Restore() { ovwebtools::ReloadDesProviderForTests(""); }
    } restore;
    ovwebtools::ReloadDesProviderForTests("/nonexistent-provider-folder");
    std::string out = "stale";
    EXPECT_EQ(ovwebtools::DesEcbEncrypt("k3y-8chr", "query", out), ovwebtools::kErrorCipherUnavailable);
    EXPECT_TRUE(out.empty());
    ovwebtools::ReloadDesProviderForTests("");
    EXPECT_EQ(ovwebtools::DesEcbEncrypt("k3y-8chr", "query", out), ovwebtools::kOk);
    EXPECT_EQ(out.size(), 8u);
}

TEST(ValueTextTest, ToStringFormsAndSuccess) {
    EXPECT_EQ(ovwebtools::ToString(true), "1");
    EXPECT_EQ(ovwebtools::ToString(false), "0");
    EXPECT_EQ(ovwebtools::ToString(-42), "-42");
    EXPECT_EQ(ovwebtools::ToString(2147483647), "2147483647");
    EXPECT_EQ(ovwebtools::ToString(4.996, 2), "5.00");
    EXPECT_EQ(ovwebtools::ToString(0.5, 0), "0");
    EXPECT_EQ(ovwebtools::ToString(-1.25, 1), "-1.2");
    EXPECT_EQ(ovwebtools::ToString(3.0, 3), "3.000");
    EXPECT_TRUE(ovwebtools::IsOperationSuccess(0));
    EXPECT_FALSE(ovwebtools::IsOperationSuccess(ovwebtools::kErrorBadArgument));
    EXPECT_FALSE(ovwebtools::IsOperationSuccess(1));
}

}  // namespace
