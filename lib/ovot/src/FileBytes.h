#pragma once
// The byte-level helpers of the tracking client's files: little-endian words
// without padding, and whole writes and positioned reads that go on after an
// interrupted system call.

#include <cstddef>
#include <cstdint>

namespace ovot {

template <typename T>
void PutLittleEndian(std::uint8_t* at, T value) {
    const auto bits = static_cast<std::uint64_t>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i) at[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

template <typename T>
T GetLittleEndian(const std::uint8_t* at) {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) bits |= static_cast<std::uint64_t>(at[i]) << (8 * i);
    return static_cast<T>(bits);
}

// Writes all `length` bytes to `fd`; false when a write failed or wrote nothing.
bool WriteFully(int fd, const void* data, std::size_t length);
// Reads up to `length` bytes of `fd` at `offset`; the count read, or -1 on a read error.
long long ReadFullyAt(int fd, long long offset, void* out, std::size_t length);

}  // namespace ovot
