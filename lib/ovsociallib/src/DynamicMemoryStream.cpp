/*
 * Moves bytes in and out of one owned buffer at a single position that reads and writes share, so
 * bytes just written are read back only after a seek. When room runs short, write calls grow,
 * which picks the new size, and reserve swaps the buffer; the string calls are built on write and
 * read. Bytes past m_length stay zero, which reading up to the capacity relies on.
 */
#include "lib/ovsociallib/src/DynamicMemoryStream.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

// A failed allocation leaves an empty stream instead of throwing; without source bytes the length
// stays 0 although the capacity is n.
CDynamicMemoryStream::CDynamicMemoryStream(const void* bytes, std::uint32_t n) {
    if (n == 0) return;
    m_buffer.reset(new (std::nothrow) std::uint8_t[n]());
    if (m_buffer == nullptr) return;
    m_capacity = n;
    if (bytes != nullptr) {
        std::memcpy(m_buffer.get(), bytes, n);
        m_length = n;
    }
}

CDynamicMemoryStream::CDynamicMemoryStream(const CDynamicMemoryStream& other) {
    *this = other;
}

CDynamicMemoryStream& CDynamicMemoryStream::operator=(const CDynamicMemoryStream& other) {
    if (this == &other) return *this;
    clear();
    // A source with capacity but no written bytes copies as an empty stream without a buffer.
    if (other.m_length == 0 || other.m_buffer == nullptr) return *this;
    m_buffer.reset(new (std::nothrow) std::uint8_t[other.m_capacity]());
    if (m_buffer == nullptr) return *this;
    std::memcpy(m_buffer.get(), other.m_buffer.get(), other.m_length);
    m_length = other.m_length;
    m_capacity = other.m_capacity;
    return *this;
}

CDynamicMemoryStream::CDynamicMemoryStream(CDynamicMemoryStream&& other) noexcept {
    *this = std::move(other);
}

// Unlike a copy, a move keeps the position; the source is left empty and can be written again.
CDynamicMemoryStream& CDynamicMemoryStream::operator=(CDynamicMemoryStream&& other) noexcept {
    if (this == &other) return *this;
    m_buffer = std::move(other.m_buffer);
    m_length = std::exchange(other.m_length, 0);
    m_capacity = std::exchange(other.m_capacity, 0);
    m_position = std::exchange(other.m_position, 0);
    return *this;
}

bool CDynamicMemoryStream::reserve(std::uint64_t capacity) {
    if (capacity <= m_capacity) return true;
    if (capacity > kMaxCapacity) return false;
    std::unique_ptr<std::uint8_t[]> bigger(new (std::nothrow) std::uint8_t[capacity]());
    if (bigger == nullptr) return false;
    // Copying the written bytes is enough, as the new buffer is already zero beyond them.
    if (m_buffer != nullptr && m_length > 0) std::memcpy(bigger.get(), m_buffer.get(), m_length);
    m_buffer = std::move(bigger);
    m_capacity = static_cast<std::uint32_t>(capacity);
    return true;
}

bool CDynamicMemoryStream::grow(std::uint32_t need) {
    std::uint64_t capacity = 1;
    // The sum is taken in 64 bits so it cannot wrap. With capacity 4, position 4 and need 5,
    // wanted is 18 and the new capacity 32.
    const std::uint64_t wanted = 2 * (static_cast<std::uint64_t>(need) + m_capacity);
    while (capacity < wanted) capacity <<= 1;
    // A position moved past the end by seek still gets its bytes.
    const std::uint64_t end = static_cast<std::uint64_t>(m_position) + need;
    while (capacity < end) capacity <<= 1;
    return reserve(capacity);
}

std::uint32_t CDynamicMemoryStream::write(const void* bytes, std::uint32_t n) {
    if (n == 0) return 0;
    // The position is compared first because a seek can put it past the capacity, where the
    // unsigned subtraction would wrap.
    if ((m_position >= m_capacity || m_capacity - m_position < n) && !grow(n)) return 0;
    std::memcpy(m_buffer.get() + m_position, bytes, n);
    m_position += n;
    m_length = std::max(m_length, m_position);
    return n;
}

std::uint32_t CDynamicMemoryStream::read(void* buffer, std::uint32_t n) {
    if (n == 0 || m_position >= m_capacity) return 0;
    const std::uint32_t count = std::min(n, m_capacity - m_position);
    std::memcpy(buffer, m_buffer.get() + m_position, count);
    m_position += count;
    return count;
}

std::uint32_t CDynamicMemoryStream::writeString(const std::string& text) {
    if (text.size() > kMaxStringBytes) return 0;
    const std::uint16_t length = static_cast<std::uint16_t>(text.size());
    // Low byte first: a 300-byte text starts with 0x2C, 0x01 and the call returns 302.
    const std::uint8_t head[2] = {static_cast<std::uint8_t>(length & 0xFF),
                                  static_cast<std::uint8_t>(length >> 8)};
    if (write(head, 2) != 2) return 0;
    if (length != 0 && write(text.data(), length) != length) return 0;
    return length + 2u;
}

std::uint32_t CDynamicMemoryStream::readString(std::string& text) {
    if (m_position >= m_capacity) return 0;
    std::uint8_t head[2] = {0, 0};
    std::uint32_t consumed = read(head, 2);
    const std::uint32_t length = head[0] | (static_cast<std::uint32_t>(head[1]) << 8);
    // Zero-filled space past the length also reads as an empty string, so a return of 2 does not
    // prove that one was written.
    if (length == 0) {
        text.clear();
        return consumed;
    }
    std::string bytes(length, '\0');
    consumed += read(bytes.data(), length);
    text = std::move(bytes);
    return consumed;
}

std::uint32_t CDynamicMemoryStream::readFixedString(std::string& text, std::uint32_t n) {
    if (n == 0) return 0;
    std::string bytes(n, '\0');
    // The text becomes n bytes long even when fewer were read; the count tells how many came from
    // the buffer.
    const std::uint32_t count = read(bytes.data(), n);
    text = std::move(bytes);
    return count;
}

// Origins 1 and 2 are swapped against the usual SEEK_CUR and SEEK_END. With length 10, origin 1
// and offset -4 give position 6; an unknown origin changes nothing.
void CDynamicMemoryStream::seek(int origin, std::int64_t offset) {
    std::int64_t base = 0;
    switch (origin) {
        case 0:
            base = 0;
            break;
        case 1:
            base = m_length;
            break;
        case 2:
            base = m_position;
            break;
        default:
            return;
    }
    // Positions stay within 0 and the largest buffer; reads past the
    // capacity give nothing.
    m_position = static_cast<std::uint32_t>(std::clamp<std::int64_t>(base + offset, 0, kMaxCapacity));
}

// Frees the buffer as well, so a pointer taken from getBuffer is invalid afterwards.
void CDynamicMemoryStream::clear() {
    m_buffer.reset();
    m_length = 0;
    m_capacity = 0;
    m_position = 0;
}
