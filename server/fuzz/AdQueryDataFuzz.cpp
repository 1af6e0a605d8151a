// libFuzzer target: the redirect server's decryption of an encrypted
// query's data over arbitrary texts (Base64, then DES under the key). The
// first 8 bytes of the input are the key, the rest the data value.

#include <cstddef>
#include <cstdint>
#include <string>

#include "server/core/QueryCipher.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    if (input.size() < 8) return 0;
    const std::string key = input.substr(0, 8);
    const std::string text = input.substr(8);
    std::string bytes;
    if (larkserver::DecodeBase64Strict(text, bytes)) {
        // Three bytes a group of four, less the padding.
        const std::size_t padding = text.size() >= 2 ? (text.end()[-1] == '=') + (text.end()[-2] == '=') : 0;
        if (bytes.size() != text.size() / 4 * 3 - padding) __builtin_trap();
    } else if (!bytes.empty()) {
        __builtin_trap();
    }
    std::string plain;
    if (larkserver::DecryptQueryData(key, text, plain)) {
        // What decrypts enciphers back to the same length of cipher text.
        if (larkserver::EncryptQueryData(key, plain).size() != text.size()) __builtin_trap();
    } else if (!plain.empty()) {
        __builtin_trap();
    }
    return 0;
}
