/*
 * Keeps a buffer, its size and one position shared by reads, seeks, maps and writes. The position
 * never passes m_size, so subtracting it cannot wrap. Write grows the buffer first, then lets
 * CopyIn copy and advance.
 */
#include "master_libs/Kesto/stream/MemoryStream.h"

#include <cstring>

#include "master_libs/Kesto/core/Memory.h"

namespace kesto {
namespace stream {

MemoryStream::MemoryStream(const String& name) : m_name(name) {}

MemoryStream::MemoryStream(const void* bytes, uint32_t length, const String& name) : m_name(name) {
    if (length == 0 || bytes == nullptr) return;
    m_data = static_cast<uint8_t*>(kesto::Malloc(length));
    if (m_data == nullptr) return;
    std::memcpy(m_data, bytes, length);
    m_size = m_capacity = length;
}

MemoryStream::~MemoryStream() {
    ReleaseBuffer();
}

void MemoryStream::ReleaseBuffer() {
    if (m_owned) kesto::Free(m_data);
    m_data = nullptr;
    m_size = m_capacity = 0;
    // Back to owned, because a later Write may allocate a buffer here that must be freed.
    m_owned = true;
}

void MemoryStream::AdoptBuffer(uint8_t* data, uint32_t size, bool owned) {
    ReleaseBuffer();
    m_data = data;
    m_size = m_capacity = size;
    m_owned = owned;
    // A smaller new buffer pulls the position back to its end.
    if (m_position > m_size) m_position = m_size;
}

uint32_t MemoryStream::Read(void* dest, uint32_t count) {
    if (m_data == nullptr || m_position >= m_size) return 0;
    const uint32_t remaining = m_size - m_position;
    const uint32_t n = count < remaining ? count : remaining;
    std::memcpy(dest, m_data + m_position, n);
    m_position += n;
    return n;
}

void MemoryStream::SeekBeg(uint32_t offset) {
    m_position = offset < m_size ? offset : m_size;
}

void MemoryStream::SeekCur(int32_t offset) {
    // Signed 64-bit arithmetic keeps a step before the start negative: position 10 with offset -20
    // gives -10, clamped to 0.
    const int64_t to = static_cast<int64_t>(m_position) + offset;
    m_position = to < 0 ? 0 : (to > m_size ? m_size : static_cast<uint32_t>(to));
}

const uint8_t* MemoryStream::Map(uint32_t count, bool /*ownBuffer*/) {
    if (m_data == nullptr || m_size == 0 || count > m_size - m_position) return nullptr;
    m_mapped = true;
    return m_data + m_position;
}

uint32_t MemoryStream::CopyIn(const void* src, uint32_t count) {
    const uint32_t remaining = m_size - m_position;
    const uint32_t n = count < remaining ? count : remaining;
    if (n != 0) std::memcpy(m_data + m_position, src, n);
    m_position += n;
    return n;
}

bool MemoryStream::Truncate() {
    if (!m_owned) return false;
    // Capacity stays, so later writes reuse the space.
    m_size = m_position;
    return true;
}

uint32_t MemoryStream::Write(const void* src, uint32_t count) {
    if (count == 0) return 0;
    const uint64_t end = static_cast<uint64_t>(m_position) + count;
    if (end > UINT32_MAX) return 0;
    if (end > m_size) {
        // Appending 20 bytes at 100 asks for 240; writing 20 at position 90 of 100 ends at 110 and
        // rounds up to 112.
        if (end > m_capacity) {
            // Appending doubles, so a stream built by small writes grows in few steps.
            uint64_t capacity = m_position == m_size ? end * 2 : (end + 15) / 16 * 16;
            // Doubling can pass 32 bits though end fits, so take exactly end.
            if (capacity > UINT32_MAX) capacity = end;
            uint8_t* grown = static_cast<uint8_t*>(kesto::Realloc(m_data, m_capacity, capacity));
            // Size, position and capacity are still unchanged here, so a failed growth writes
            // nothing.
            if (grown == nullptr) return 0;
            m_data = grown;
            m_capacity = static_cast<uint32_t>(capacity);
        }
        std::memset(m_data + m_size, 0, end - m_size);
        m_size = static_cast<uint32_t>(end);
    }
    return CopyIn(src, count);
}

}  // namespace stream
}  // namespace kesto
