// libFuzzer target: XXTEA deciphering of arbitrary lengths under arbitrary
// keys (the first 16 bytes), and the round trip of what encrypting accepts.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "webtools/Codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 16) return 0;
    std::uint32_t key[4];
    std::memcpy(key, data, sizeof(key));
    const std::uint8_t* body = data + 16;
    const std::size_t length = size - 16;

    // Exactly the capacity asked for: an overrun is AddressSanitizer's to see.
    auto plain = std::make_unique<std::uint8_t[]>(length);
    const int decrypted = ovwebtools::XxteaDecrypt(body, length, plain.get(), length, key);
    if (decrypted != (length >= 8 && length % 4 == 0 ? 1 : 0)) __builtin_trap();

    const std::size_t padded = ovwebtools::XxteaPaddedSize(length);
    auto cipher = std::make_unique<std::uint8_t[]>(padded);
    if (ovwebtools::XxteaEncrypt(body, length, cipher.get(), padded, key) == 1) {
        if (ovwebtools::XxteaDecrypt(cipher.get(), padded, cipher.get(), padded, key) != 1) __builtin_trap();
        if (std::memcmp(cipher.get(), body, length) != 0) __builtin_trap();
    }
    return 0;
}
