#pragma once
// The social library's one growable memory stream: request parameters, binary
// answers and user-data pictures. The buffer grows to powers of two and is
// zero-filled, so reads run to the capacity (bytes past the length read as
// zero) and never beyond the buffer. Strings are a 2-byte length and the
// bytes; a string longer than 65535 bytes is refused, never cut.

#include <cstdint>
#include <memory>
#include <string>

class CDynamicMemoryStream {
public:
    static constexpr std::size_t kMaxStringBytes = 65535;
    // Writes that would take the buffer past this many bytes are refused.
    static constexpr std::uint32_t kMaxCapacity = 1u << 30;

    // n 0: empty. Otherwise a zero-filled buffer of n bytes, holding a copy of
    // `bytes` (length n) when they are given.
    explicit CDynamicMemoryStream(const void* bytes = nullptr, std::uint32_t n = 0);
    // The source's data in a buffer of its capacity, at position 0.
    CDynamicMemoryStream(const CDynamicMemoryStream& other);
    CDynamicMemoryStream& operator=(const CDynamicMemoryStream& other);
    CDynamicMemoryStream(CDynamicMemoryStream&& other) noexcept;
    CDynamicMemoryStream& operator=(CDynamicMemoryStream&& other) noexcept;
    virtual ~CDynamicMemoryStream() = default;

    // Returns n, or 0 when the write was refused (too large).
    std::uint32_t write(const void* bytes, std::uint32_t n);
    // Up to n bytes from the position, bounded by the capacity.
    std::uint32_t read(void* buffer, std::uint32_t n);
    // The 2-byte length and the bytes: returns length + 2, or 0 (nothing
    // written) for a string longer than 65535 bytes.
    std::uint32_t writeString(const std::string& text);
    // The bytes consumed; 0 (text unchanged) at or past the capacity. A short
    // read is padded with zero bytes to the stored length.
    std::uint32_t readString(std::string& text);
    std::uint32_t readFixedString(std::string& text, std::uint32_t n);
    // Origin 0: from the start; 1: from the length; 2: from the position.
    void seek(int origin, std::int64_t offset);
    void clear();

    std::uint32_t getSize() const { return m_length; }
    std::uint32_t getCapacity() const { return m_capacity; }
    const std::uint8_t* getBuffer() const { return m_buffer.get(); }
    std::uint32_t tell() const { return m_position; }

protected:
    // Makes room for `need` more bytes at the position: the smallest power of
    // two at least 2 x (need + capacity). False when that is too large.
    virtual bool grow(std::uint32_t need);

private:
    bool reserve(std::uint64_t capacity);

    std::unique_ptr<std::uint8_t[]> m_buffer;
    std::uint32_t m_length = 0;
    std::uint32_t m_capacity = 0;
    std::uint32_t m_position = 0;
};

namespace sociallib {
using GrowableByteStream = ::CDynamicMemoryStream;
}
