// The request data and the community's Base64 pair, and a cipher that
// cannot be had.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "lib/ovlive2/ovive2/RequestData.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "webtools/Codecs.h"
#include "webtools/Des.h"
#include "webtools/ErrorCodes.h"

namespace {

const char kKey[] = "Tk4vQp8z";

// The plain text back from request data, through the web tools' strict pair.
std::string Deciphered(const std::string& data) {
    const std::vector<std::uint8_t> bytes = ovwebtools::Base64DecodeBytes(data, 0);
    std::string plain;
    if (ovwebtools::DesEcbDecrypt(kKey, std::string(bytes.begin(), bytes.end()), plain) != ovwebtools::kOk)
        return "(undecipherable)";
    return plain;
}

TEST(RequestDataTest, CipherAndEncodingLengths) {
    const struct {
        std::size_t plain;
        std::size_t cipher;
        std::size_t encoded;
    } cases[] = {{0, 8, 12}, {7, 8, 12}, {8, 16, 24}, {16, 24, 32}, {17, 24, 32}};
    for (const auto& c : cases) {
        const std::optional<std::string> cipher = ovlive2::EncryptAES(kKey, std::string(c.plain, 'p'));
        ASSERT_TRUE(cipher.has_value()) << c.plain;
        EXPECT_EQ(cipher->size(), c.cipher) << c.plain;
        EXPECT_EQ(ovlive2::EncodeBase64WithData(*cipher).value_or("").size(), c.encoded) << c.plain;
    }
    // A short key counts as filled with zero bytes.
    EXPECT_EQ(ovlive2::EncryptAES("ab", "text"),
              ovlive2::EncryptAES(std::string("ab\0\0\0\0\0\0", 8), "text"));
    EXPECT_NE(ovlive2::EncryptAES("ab", "text"), ovlive2::EncryptAES(kKey, "text"));
}

TEST(RequestDataTest, EncodingAndTheQuirkyDecoding) {
    EXPECT_EQ(ovlive2::EncodeBase64WithData(""), std::nullopt);
    const struct {
        const char* bytes;
        const char* text;
    } encoded[] = {{"M", "TQ=="}, {"Ma", "TWE="}, {"Man", "TWFu"}};
    for (const auto& c : encoded) EXPECT_EQ(ovlive2::EncodeBase64WithData(c.bytes), c.text);
    const std::string sixty(60, '\xA5');
    const std::string long_ = ovlive2::EncodeBase64WithData(sixty).value_or("");
    EXPECT_EQ(long_.size(), 80u);
    EXPECT_EQ(long_.find_first_of("\r\n="), std::string::npos);
    EXPECT_EQ(ovlive2::Decode(long_), sixty);

    const struct {
        std::string text;
        std::optional<std::string> bytes;
    } decoded[] = {
        {"TWFu", std::string("Man")},
        {"TWE=", std::string("Ma")},
        {"TQ==", std::string("M")},
        {"TWFuT", std::nullopt},
        {"A===", std::string()},
        {"====", std::string()},
        {"", std::string()},
        // "=" inside counts as 0, as the web app's links expect.
        {"TQ==TWFu", std::string("M\0\0Man", 6)},
        {"T\nFu", std::string("L\x01n")},
        {"TWF\xC3", std::nullopt},
    };
    for (const auto& c : decoded) EXPECT_EQ(ovlive2::Decode(c.text), c.bytes) << c.text;
    EXPECT_EQ(ovlive2::DecodeLength(nullptr, 4), std::nullopt);
    // The zero character counts as 64.
    EXPECT_EQ(ovlive2::DecodeLength("\0AAA", 4), std::string(3, '\0'));
    EXPECT_EQ(ovlive2::DecodeLength("A\0AA", 4), std::string("\x04\0\0", 3));

    // A text broken every 76 characters decodes, to other bytes.
    const std::string bytes(114, 'q');
    std::string broken = ovwebtools::Base64EncodeText(bytes);
    broken.insert(76, "\r\n");
    broken += "AA";
    const std::optional<std::string> read = ovlive2::Decode(broken);
    ASSERT_TRUE(read.has_value());
    EXPECT_NE(*read, bytes);
    EXPECT_EQ(read->substr(0, 57), bytes.substr(0, 57));
}

TEST(RequestDataTest, RequestDataIsTheCipherOfTheUtf8Bytes) {
    std::string data;
    ASSERT_TRUE(
        ovlive2::MakeRequestData("user=pl&pass=fa\xC3\xA7"
                                 "ade",
                                 kKey, data));
    EXPECT_EQ(Deciphered(data),
              "user=pl&pass=fa\xC3\xA7"
              "ade");
    std::string empty;
    ASSERT_TRUE(ovlive2::MakeRequestData("", kKey, empty));
    EXPECT_NE(data, empty) << "not the encryption of nothing";
    EXPECT_EQ(Deciphered(empty), "");
    // ASCII texts give what the encryption and the encoding give.
    ASSERT_TRUE(ovlive2::MakeRequestData("a=1&b=2", kKey, data));
    EXPECT_EQ(data, ovlive2::EncodeBase64WithData(ovlive2::EncryptAES(kKey, "a=1&b=2").value()));
    // No key of 8 characters: nothing to send.
    for (const char* key : {"", "short", "nine-char"}) {
        EXPECT_FALSE(ovlive2::MakeRequestData("a=1", key, data)) << key;
        EXPECT_TRUE(data.empty());
    }
}

TEST(RequestDataTest, WithoutTheCipherNothingIsMade) {
    kesto_test::TempDir noModules;
    ovwebtools::ReloadDesProviderForTests(noModules.Path());
    std::string data = "stale";
    const bool made = ovlive2::MakeRequestData("a=1", kKey, data);
    const std::optional<std::string> cipher = ovlive2::EncryptAES(kKey, "a=1");
    ovwebtools::ReloadDesProviderForTests("");
    EXPECT_FALSE(made);
    EXPECT_TRUE(data.empty());
    EXPECT_EQ(cipher, std::nullopt);
    EXPECT_TRUE(ovlive2::MakeRequestData("a=1", kKey, data)) << "back once the cipher is there";
}

}  // namespace
