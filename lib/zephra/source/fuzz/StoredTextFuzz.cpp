// libFuzzer target: an enciphered identity text read back. What it deciphers
// is whole words, and enciphering that again gives a text that deciphers to it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "lib/zephra/source/OrvelleID.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::string> bytes = OrvelleID::DecodeAndDecrypt(text);
    if (!bytes) return 0;
    if (bytes->size() < 8 || bytes->size() % 4 != 0) __builtin_trap();
    const std::string again = OrvelleID::EncryptAndEncode(bytes->data(), bytes->size());
    if (again.empty() || OrvelleID::DecodeAndDecrypt(again) != bytes) __builtin_trap();
    return 0;
}
