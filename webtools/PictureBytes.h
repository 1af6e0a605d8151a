#pragma once
// The formats the online services send pictures in. A general decoder knows
// many more, some of them read past a hostile file's end: bytes that do not
// open as PNG or JPEG never reach it.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ovwebtools {

inline bool IsPngOrJpeg(const void* bytes, std::size_t length) {
    static constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    static constexpr std::uint8_t kJpeg[] = {0xFF, 0xD8, 0xFF};
    if (bytes == nullptr) return false;
    return (length >= sizeof kPng && std::memcmp(bytes, kPng, sizeof kPng) == 0) ||
           (length >= sizeof kJpeg && std::memcmp(bytes, kJpeg, sizeof kJpeg) == 0);
}

}  // namespace ovwebtools
