/*
 * Serves two separate directions. Outgoing, MakeRequestData chains the cipher and the web tools'
 * encoder and turns a failure of either into false. Incoming, Decode turns away non-ASCII text and
 * leaves the rest to DecodeLength, which works from a lookup table of its own. The only shared
 * data is that constant table.
 */
#include "lib/ovlive2/ovive2/RequestData.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "webtools/Codecs.h"
#include "webtools/Des.h"
#include "webtools/ErrorCodes.h"

namespace ovlive2 {

namespace {

constexpr std::size_t kKeyBytes = 8;

// The reverse lookup of the alphabet, made at compile time: filled before
// any use, whichever controller exists.
constexpr std::array<std::uint8_t, 128> MakeDecodingTable() {
    // Zero-filling makes each character outside the alphabet read as 0, the same value as "A".
    std::array<std::uint8_t, 128> table{};
    const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::uint8_t i = 0; i < 64; ++i) table[static_cast<unsigned char>(alphabet[i])] = i;
    // 64 does not fit in six bits, so a zero character spills into a neighbouring bit: in third
    // place it adds 64 >> 2 = 16 to the group's second byte.
    table[0] = 64;
    return table;
}

constexpr std::array<std::uint8_t, 128> kDecodingTable = MakeDecodingTable();

unsigned ValueOf(char c) {
    const auto code = static_cast<unsigned char>(c);
    // DecodeLength can be called directly with bytes of 128 and above, which would index past the
    // table.
    return code < kDecodingTable.size() ? kDecodingTable[code] : 0;
}

}  // namespace

std::optional<std::string> EncryptAES(const std::string& key, const std::string& plain) {
    // The key buffer: at most 8 bytes of the key and its zero, zero-filled.
    char keyBuffer[kKeyBytes + 1] = {};
    std::memcpy(keyBuffer, key.data(), std::min(key.size(), kKeyBytes));
    std::string cipher;
    // The explicit length keeps the zero filling in the key; without it the string would end at
    // the first zero byte.
    if (ovwebtools::DesEcbEncrypt(std::string(keyBuffer, kKeyBytes), plain, cipher) != ovwebtools::kOk)
        return std::nullopt;
    return cipher;
}

std::optional<std::string> EncodeBase64WithData(const std::string& bytes) {
    if (bytes.empty()) return std::nullopt;
    return ovwebtools::Base64EncodeText(bytes);
}

std::optional<std::string> DecodeLength(const char* text, std::size_t length) {
    if (text == nullptr || length % 4 != 0) return std::nullopt;
    while (length > 0 && text[length - 1] == '=') --length;
    // "TWE=" leaves 3 characters and so 2 bytes: 19, 22 and 4 give 77 and 97, "Ma". The group's
    // third byte is dropped by the size check below.
    std::string out(length * 3 / 4, '\0');
    std::size_t at = 0;
    for (std::size_t group = 0; group < length; group += 4) {
        unsigned v[4] = {};
        for (std::size_t i = 0; i < 4; ++i) v[i] = group + i < length ? ValueOf(text[group + i]) : 0;
        const unsigned bytes[3] = {(v[0] << 2) | (v[1] >> 4), ((v[1] & 0x0F) << 4) | (v[2] >> 2),
                                   ((v[2] & 0x03) << 6) | v[3]};
        for (const unsigned byte : bytes) {
            if (at < out.size()) out[at++] = static_cast<char>(byte & 0xFF);
        }
    }
    return out;
}

std::optional<std::string> Decode(const std::string& text) {
    for (const unsigned char c : text)
        if (c >= 0x80) return std::nullopt;
    return DecodeLength(text.data(), text.size());
}

bool MakeRequestData(const std::string& plainUtf8, const std::string& key, std::string& data) {
    // Cleared first so that every false return leaves it empty; `data` must therefore not be the
    // same string as `plainUtf8` or `key`.
    data.clear();
    // Stricter than EncryptAES, which would cut or fill a key of another length.
    if (key.size() != kKeyBytes) return false;
    const std::optional<std::string> cipher = EncryptAES(key, plainUtf8);
    if (!cipher) return false;
    const std::optional<std::string> encoded = EncodeBase64WithData(*cipher);
    if (!encoded) return false;
    data = *encoded;
    return true;
}

}  // namespace ovlive2
