/*
 * Turns bytes into text and back with percent-encoding and Base64, enciphers them with XXTEA, and
 * prints MD5 digests and numbers. The functions keep no state between calls. UrlEncode, UrlDecode
 * and Base64Encode append to `out` without clearing it, while Base64Decode and the XXTEA pair
 * write into a buffer of the caller's, whose size Base64DecodedSize and XxteaPaddedSize give
 * beforehand. The functions returning int answer 1 when done and 0 when they refuse their input.
 */
#include "webtools/Codecs.h"

#include <openssl/evp.h>

#include <array>
#include <cstdio>
#include <cstring>

namespace ovwebtools {

namespace {

constexpr char kUpperHex[] = "0123456789ABCDEF";
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

int HexValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The six-bit value of each byte of the Base64 alphabet; -1 outside it.
constexpr std::array<std::int8_t, 256> MakeSextets() {
    std::array<std::int8_t, 256> table{};
    // Every entry starts at -1 because 0 is a real value, that of 'A'.
    for (auto& entry : table) entry = -1;
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}
constexpr std::array<std::int8_t, 256> kSextets = MakeSextets();

// The length of `text` without its trailing "=".
std::size_t WithoutFill(const std::string& text) {
    std::size_t end = text.size();
    while (end > 0 && text[end - 1] == '=') --end;
    return end;
}

std::uint32_t LoadWord(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void StoreWord(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

constexpr std::uint32_t kDelta = 0x9E3779B9u;

// The step shared by both directions: y is the next word, z the previous one, and p with e picks
// one of the four key words. Enciphering adds the result and deciphering subtracts it, so both
// must pass the same arguments for a given word and round.
std::uint32_t Mix(std::uint32_t y, std::uint32_t z, std::uint32_t sum, std::size_t p, std::uint32_t e,
                  const std::uint32_t key[4]) {
    return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z));
}

// The corrected block TEA over `n` >= 2 words, in place.
void EncipherWords(std::uint32_t* v, std::size_t n, const std::uint32_t key[4]) {
    // Short blocks get more rounds: 32 for 2 words, 9 for 16, and 6 from 53 words on.
    // DecipherWords must use the same formula. With n of 0 this would divide by zero, which the
    // length checks of the callers rule out.
    std::uint32_t rounds = 6 + 52 / static_cast<std::uint32_t>(n);
    std::uint32_t sum = 0;
    std::uint32_t z = v[n - 1];
    do {
        sum += kDelta;
        const std::uint32_t e = (sum >> 2) & 3;
        std::size_t p = 0;
        for (; p < n - 1; ++p) {
            const std::uint32_t y = v[p + 1];
            // z becomes the word just enciphered, so each word depends on the one before it.
            z = v[p] += Mix(y, z, sum, p, e, key);
        }
        // The block is a ring: the last word takes the first, already changed in this round, as
        // its next one. The loop leaves p at n - 1, as Mix needs here.
        const std::uint32_t y = v[0];
        z = v[n - 1] += Mix(y, z, sum, p, e, key);
    } while (--rounds != 0);
}

void DecipherWords(std::uint32_t* v, std::size_t n, const std::uint32_t key[4]) {
    std::uint32_t rounds = 6 + 52 / static_cast<std::uint32_t>(n);
    // The value `sum` had in the last enciphering round, modulo 2^32. Going down from it by kDelta
    // repeats the rounds in reverse.
    std::uint32_t sum = rounds * kDelta;
    std::uint32_t y = v[0];
    do {
        const std::uint32_t e = (sum >> 2) & 3;
        std::size_t p = n - 1;
        // Runs from the last word to the first, because enciphering mixed each word with its
        // already changed predecessor. The first word is undone last, after the loop.
        for (; p > 0; --p) {
            const std::uint32_t z = v[p - 1];
            y = v[p] -= Mix(y, z, sum, p, e, key);
        }
        const std::uint32_t z = v[n - 1];
        y = v[0] -= Mix(y, z, sum, p, e, key);
        sum -= kDelta;
    } while (--rounds != 0);
}

// Runs `cipher` over the `length` bytes at `data` (a multiple of 4, at least 8)
// as little-endian words, whatever the machine's byte order.
template <class Cipher>
void CipherBytes(std::uint8_t* data, std::size_t length, const std::uint32_t key[4], Cipher cipher) {
    const std::size_t n = length / 4;
    // Working on a copy in words also means `data` needs no particular alignment.
    std::vector<std::uint32_t> words(n);
    for (std::size_t i = 0; i < n; ++i) words[i] = LoadWord(data + i * 4);
    cipher(words.data(), n, key);
    for (std::size_t i = 0; i < n; ++i) StoreWord(data + i * 4, words[i]);
}

}  // namespace

void UrlEncode(const std::string& text, std::string& out) {
    out.reserve(out.size() + text.size());
    for (const char ch : text) {
        // Without the cast a byte above 127 could be negative and index outside the digit table
        // below.
        const auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c)) {
            out += ch;
        } else {
            out += '%';
            out += kUpperHex[c >> 4];
            out += kUpperHex[c & 15];
        }
    }
}

void UrlDecode(const std::string& text, std::string& out) {
    out.reserve(out.size() + text.size());
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size; ++i) {
        // A "%" without two hex digits after it is copied as it stands, so "100%" and "%zz" come
        // out unchanged. A decoded character is not looked at again: "%2541" gives "%41". A "+"
        // stays a plus and does not become a space.
        if (text[i] == '%' && i + 2 < size) {
            const int high = HexValue(static_cast<unsigned char>(text[i + 1]));
            const int low = HexValue(static_cast<unsigned char>(text[i + 2]));
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high << 4 | low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
}

int Base64Encode(const void* bytes, std::size_t length, std::string& out, unsigned lineWidth) {
    // Empty input counts as refused: the result is 0 and `out` keeps what it had.
    if (bytes == nullptr || length == 0) return 0;
    const auto* in = static_cast<const std::uint8_t*>(bytes);
    const std::size_t chars = (length + 2) / 3 * 4;
    // Room for the line breaks is included: 6 bytes at a width of 4 make 8 characters and two
    // breaks, 12 in all.
    out.reserve(out.size() + chars + (lineWidth != 0 ? chars / lineWidth * 2 : 0));
    unsigned column = 0;
    auto put = [&](char c) {
        out += c;
        // The break follows each full line, also the last one, so text that fills its final line
        // ends in CR LF.
        if (lineWidth != 0 && ++column == lineWidth) {
            out += "\r\n";
            column = 0;
        }
    };
    std::size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        const std::uint32_t group = static_cast<std::uint32_t>(in[i]) << 16 | in[i + 1] << 8 | in[i + 2];
        put(kAlphabet[group >> 18]);
        put(kAlphabet[(group >> 12) & 63]);
        put(kAlphabet[(group >> 6) & 63]);
        put(kAlphabet[group & 63]);
    }
    if (i < length) {
        // One or two bytes are left, and the absent ones count as zero bits. The single byte 'A'
        // (0x41) gives the sextets 16 and 16 and so "QQ==", while two bytes give three characters
        // and one "=".
        const bool two = i + 1 < length;
        const std::uint32_t group = static_cast<std::uint32_t>(in[i]) << 16 | (two ? in[i + 1] << 8 : 0);
        put(kAlphabet[group >> 18]);
        put(kAlphabet[(group >> 12) & 63]);
        put(two ? kAlphabet[(group >> 6) & 63] : '=');
        put('=');
    }
    return 1;
}

std::size_t Base64DecodedSize(const std::string& text, int mode) {
    const std::size_t end = WithoutFill(text);
    std::size_t count = end;
    // In mode 1 characters outside the alphabet are skipped and not counted. In other modes each
    // one counts, although Base64Decode stops at the first, so the result is then an upper bound.
    if (mode == 1) {
        count = 0;
        for (std::size_t i = 0; i < end; ++i) {
            if (kSextets[static_cast<unsigned char>(text[i])] >= 0) ++count;
        }
    }
    const std::size_t rest = count % 4;
    // One leftover character holds only six bits and makes no byte.
    return count / 4 * 3 + (rest == 3 ? 2 : rest == 2 ? 1 : 0);
}

std::size_t Base64Decode(const std::string& text, void* out, std::size_t capacity, int mode) {
    if (out == nullptr) return 0;
    auto* dst = static_cast<std::uint8_t*>(out);
    std::size_t written = 0;
    auto emit = [&](std::uint32_t byte) {
        // Bytes beyond the capacity are dropped, so a short buffer receives the start of the data
        // and the return value tells how much.
        if (written < capacity) dst[written++] = static_cast<std::uint8_t>(byte);
    };
    const std::size_t end = WithoutFill(text);
    std::uint32_t group = 0;
    int held = 0;
    for (std::size_t i = 0; i < end && written < capacity; ++i) {
        const int sextet = kSextets[static_cast<unsigned char>(text[i])];
        if (sextet < 0) {
            // Lets mode 1 read text broken into lines; other modes end here and keep what was
            // decoded so far.
            if (mode == 1) continue;
            break;
        }
        group = group << 6 | static_cast<std::uint32_t>(sextet);
        if (++held == 4) {
            emit(group >> 16);
            emit(group >> 8);
            emit(group);
            group = 0;
            held = 0;
        }
    }
    // A partial last group of 2 or 3 characters holds 1 or 2 bytes.
    if (held == 2) {
        // Two characters hold 12 bits, the lowest 4 of them filling: "QQ" is 16 * 64 + 16 = 1040,
        // and 1040 >> 4 is 65, 'A'.
        emit(group >> 4);
    } else if (held == 3) {
        // Three characters hold 18 bits, of which the lowest 2 are filling.
        emit(group >> 10);
        emit(group >> 2);
    }
    return written;
}

std::string Base64EncodeText(const std::string& bytes, unsigned lineWidth) {
    std::string out;
    Base64Encode(bytes.data(), bytes.size(), out, lineWidth);
    return out;
}

std::vector<std::uint8_t> Base64DecodeBytes(const std::string& text, int mode) {
    std::vector<std::uint8_t> bytes(Base64DecodedSize(text, mode));
    // Shrinks to what was really decoded, as the size above may be too large. For empty text
    // data() may be null, which Base64Decode answers with 0.
    bytes.resize(Base64Decode(text, bytes.data(), bytes.size(), mode));
    return bytes;
}

std::size_t XxteaPaddedSize(std::size_t length) {
    // Rounds up to whole words: 8 stays 8, and 9 becomes 12.
    return (length + 3) / 4 * 4;
}

int XxteaEncrypt(const void* in, std::size_t length, void* out, std::size_t capacity,
                 const std::uint32_t key[4]) {
    // The cipher needs at least two words, hence the minimum of 8 bytes.
    if (in == nullptr || out == nullptr || key == nullptr || length < 8) return 0;
    const std::size_t padded = XxteaPaddedSize(length);
    if (capacity < padded) return 0;
    auto* data = static_cast<std::uint8_t*>(out);
    // The copy must come before the zero filling, which could otherwise overwrite input when the
    // buffers overlap. memmove allows for that overlap.
    if (in != out) std::memmove(data, in, length);
    // The real length is not stored: 9 bytes are enciphered as 12 and decipher to 12 with three
    // zeros at the end, so a caller who needs the exact length has to keep it.
    std::memset(data + length, 0, padded - length);
    CipherBytes(data, padded, key, EncipherWords);
    return 1;
}

int XxteaDecrypt(const void* in, std::size_t length, void* out, std::size_t capacity,
                 const std::uint32_t key[4]) {
    // One word is never made by encrypting (it needs 8 bytes or more).
    if (in == nullptr || out == nullptr || key == nullptr || length < 8 || length % 4 != 0) return 0;
    if (capacity < length) return 0;
    auto* data = static_cast<std::uint8_t*>(out);
    if (in != out) std::memmove(data, in, length);
    CipherBytes(data, length, key, DecipherWords);
    return 1;
}

namespace {

// The 16 digest bytes of `length` bytes (none for a null pointer with a length).
bool Md5Digest(const void* bytes, std::size_t length, unsigned char digest[16]) {
    // Gives the digest call a valid address when there are no bytes to read.
    static const unsigned char kNothing = 0;
    if (bytes == nullptr && length != 0) return false;
    // Sized for the largest digest OpenSSL can produce; only 16 bytes are copied out, once the
    // reported length is confirmed.
    unsigned char full[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (EVP_Digest(bytes != nullptr ? bytes : &kNothing, length, full, &digestLength, EVP_md5(), nullptr) !=
            1 ||
        digestLength != 16)
        return false;
    std::memcpy(digest, full, 16);
    return true;
}

void WriteHex(const unsigned char digest[16], const char* alphabet, char* out) {
    for (unsigned int i = 0; i < 16; ++i) {
        out[i * 2] = alphabet[digest[i] >> 4];
        out[i * 2 + 1] = alphabet[digest[i] & 15];
    }
    // With the ending NUL this writes 33 characters, so `out` needs at least that much room.
    out[32] = '\0';
}

}  // namespace

int Md5HexDigest(const void* bytes, std::size_t length, char* out) {
    // Empty input is refused here, whereas Md5LowerHex returns its digest.
    if (bytes == nullptr || length == 0 || out == nullptr) return 0;
    unsigned char digest[16];
    if (!Md5Digest(bytes, length, digest)) return 0;
    WriteHex(digest, kUpperHex, out);
    return 1;
}

std::string Md5LowerHex(const std::string& bytes) {
    static const char kLowerHex[] = "0123456789abcdef";
    unsigned char digest[16];
    // A failed digest gives an empty string, which cannot be mistaken for a result of 32 digits.
    if (!Md5Digest(bytes.data(), bytes.size(), digest)) return std::string();
    char out[33];
    WriteHex(digest, kLowerHex, out);
    return out;
}

std::string ToString(bool value) {
    return value ? "1" : "0";
}

std::string ToString(int value) {
    return std::to_string(value);
}

std::string ToString(double value, int decimals) {
    if (decimals < 0) decimals = 0;
    // Large enough for any double: up to 309 digits before the point, a sign, the point, 60
    // decimals at most and the ending NUL.
    char text[512];
    std::snprintf(text, sizeof(text), "%.*f", decimals > 60 ? 60 : decimals, value);
    return text;
}

}  // namespace ovwebtools
