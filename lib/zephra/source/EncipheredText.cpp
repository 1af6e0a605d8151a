#include "lib/zephra/source/EncipheredText.h"

#include <vector>

#include "webtools/Codecs.h"

namespace zephra {

namespace {

void KeyWords(const CipherKey& key, std::uint32_t words[4]) {
    for (int w = 0; w < 4; ++w) {
        words[w] = 0;
        for (int b = 0; b < 4; ++b) words[w] |= static_cast<std::uint32_t>(key[w * 4 + b]) << (8 * b);
    }
}

}  // namespace

std::string EncipherToText(const void* bytes, std::size_t length, const CipherKey& key) {
    if (bytes == nullptr || length < 8) return std::string();
    std::uint32_t words[4];
    KeyWords(key, words);
    std::vector<std::uint8_t> padded(ovwebtools::XxteaPaddedSize(length), 0);
    if (ovwebtools::XxteaEncrypt(bytes, length, padded.data(), padded.size(), words) == 0)
        return std::string();
    std::string text;
    if (ovwebtools::Base64Encode(padded.data(), padded.size(), text, 0) == 0) return std::string();
    return text;
}

std::optional<std::string> DecipherText(const std::string& text, const CipherKey& key) {
    const std::size_t size = ovwebtools::Base64DecodedSize(text, 0);
    if (size == 0 || size % 4 != 0) return std::nullopt;
    std::vector<std::uint8_t> decoded(size + 1, 0);
    if (ovwebtools::Base64Decode(text, decoded.data(), size, 0) != size) return std::nullopt;
    std::uint32_t words[4];
    KeyWords(key, words);
    std::string deciphered(size, '\0');
    if (ovwebtools::XxteaDecrypt(decoded.data(), size, deciphered.data(), deciphered.size(), words) == 0) {
        return std::nullopt;
    }
    return deciphered;
}

}  // namespace zephra
