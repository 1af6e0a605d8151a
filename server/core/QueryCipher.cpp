/*
 * Turns query text into clear bytes and back: decrypting undoes the Base64 and then runs the
 * cipher, encrypting runs the cipher and then writes Base64. Both directions share one routine
 * over OpenSSL's EVP interface, whose cipher comes from a context built on first use. A failed
 * step shows as false or an empty string, with the output already cleared.
 */
#include "server/core/QueryCipher.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cstring>
#include <mutex>
#include <string>
#include <utility>

namespace larkserver {

namespace {

constexpr std::size_t kBlock = 8;

// The library context holding the legacy and default providers and the
// cipher fetched from it, made once; null members when they cannot be had.
struct LegacyDes {
    OSSL_LIB_CTX* context = nullptr;
    EVP_CIPHER* cipher = nullptr;

    // Each early return leaves cipher null, which Run later turns into a refusal.
    LegacyDes() {
        context = OSSL_LIB_CTX_new();
        if (context == nullptr) return;
        if (OSSL_PROVIDER_load(context, "legacy") == nullptr ||
            OSSL_PROVIDER_load(context, "default") == nullptr)
            return;
        cipher = EVP_CIPHER_fetch(context, "DES-ECB", nullptr);
    }
};

const EVP_CIPHER* Cipher() {
    // The static is initialised once even when several threads arrive together, so a failed set-up
    // is not tried again.
    static LegacyDes* des = new LegacyDes();  // kept to the end: requests may run during exit
    return des->cipher;
}

bool Run(bool encrypt, const std::string& key, const std::string& in, std::string& out) {
    out.clear();
    const EVP_CIPHER* cipher = Cipher();
    // The length is checked here because EVP takes a bare key pointer and reads as many bytes as
    // the cipher needs.
    if (cipher == nullptr || key.size() != kBlock) return false;
    // PKCS#7 pads even an empty text to a full block, so valid cipher text is never empty.
    if (!encrypt && (in.empty() || in.size() % kBlock != 0)) return false;
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    if (context == nullptr) return false;
    // Padding can add a whole block: 8 clear bytes become 16 and 5 become 8. The resize below
    // trims the spare room.
    std::string result(in.size() + kBlock, '\0');
    auto* to = reinterpret_cast<unsigned char*>(result.data());
    int written = 0, last = 0;
    const bool ok = EVP_CipherInit_ex2(context, cipher, reinterpret_cast<const unsigned char*>(key.data()),
                                       nullptr, encrypt ? 1 : 0, nullptr) == 1 &&
                    EVP_CipherUpdate(context, to, &written, reinterpret_cast<const unsigned char*>(in.data()),
                                     static_cast<int>(in.size())) == 1 &&
                    EVP_CipherFinal_ex(context, to + written, &last) == 1;
    EVP_CIPHER_CTX_free(context);
    if (!ok) return false;
    result.resize(static_cast<std::size_t>(written + last));
    out = std::move(result);
    return true;
}

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Sextet(char c) {
    // strchr also matches the string's closing null, which would give 64, so a null character is
    // turned away first.
    const char* at = c == '\0' ? nullptr : std::strchr(kAlphabet, c);
    return at == nullptr ? -1 : static_cast<int>(at - kAlphabet);
}

}  // namespace

bool DecodeBase64Strict(const std::string& text, std::string& bytes) {
    bytes.clear();
    if (text.size() % 4 != 0) return false;
    // Decoded aside: a text refused part of the way leaves no bytes.
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool lastGroup = i + 4 == text.size();
        int values[4];
        int padding = 0;
        for (int j = 0; j < 4; ++j) {
            const char c = text[i + j];
            if (c == '=' && lastGroup && j >= 2) {
                values[j] = 0;
                ++padding;
                continue;
            }
            // No character after a padding one.
            if (padding > 0) return false;
            values[j] = Sextet(c);
            if (values[j] < 0) return false;
        }
        // Four sextets make 24 bits. "QUI=" gives 16, 20, 8 and 0, so the group is 0x414200; with
        // one padding character only the first two bytes, "AB", are kept.
        const unsigned group = (static_cast<unsigned>(values[0]) << 18) |
                               (static_cast<unsigned>(values[1]) << 12) |
                               (static_cast<unsigned>(values[2]) << 6) | static_cast<unsigned>(values[3]);
        out += static_cast<char>((group >> 16) & 0xFF);
        if (padding < 2) out += static_cast<char>((group >> 8) & 0xFF);
        if (padding < 1) out += static_cast<char>(group & 0xFF);
    }
    bytes = std::move(out);
    return true;
}

bool DecryptQueryData(const std::string& key, const std::string& data, std::string& plain) {
    plain.clear();
    std::string cipher;
    if (!DecodeBase64Strict(data, cipher)) return false;
    return Run(false, key, cipher, plain);
}

std::string EncryptQueryData(const std::string& key, const std::string& plain) {
    std::string cipher;
    if (!Run(true, key, plain, cipher)) return {};
    std::string text;
    const auto* bytes = reinterpret_cast<const unsigned char*>(cipher.data());
    // Cipher text comes in 8-byte blocks, so the last group is often short: 8 bytes leave 2 over
    // and end in one "=", 16 leave 1 and end in two.
    for (std::size_t i = 0; i < cipher.size(); i += 3) {
        const std::size_t left = cipher.size() - i;
        const unsigned group = (static_cast<unsigned>(bytes[i]) << 16) |
                               (left > 1 ? static_cast<unsigned>(bytes[i + 1]) << 8 : 0u) |
                               (left > 2 ? static_cast<unsigned>(bytes[i + 2]) : 0u);
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        text += left > 1 ? kAlphabet[(group >> 6) & 63] : '=';
        text += left > 2 ? kAlphabet[group & 63] : '=';
    }
    return text;
}

}  // namespace larkserver
