/*
 * Moves and copies bytes for the in-memory record streams, keeping each position between 0 and the
 * current size; a read past the end or a write past INT32_MAX bytes returns 0 and changes nothing.
 */
#include "datarecords/entities/record/RecordBuffer.h"

#include <algorithm>
#include <cstring>

namespace {

// New position after moving `delta` from `pos`, clamped to [0, size], without
// signed overflow for extreme deltas.
int ClampedMove(int pos, int delta, int size) {
    const int64_t target = static_cast<int64_t>(pos) + delta;
    return static_cast<int>(std::clamp<int64_t>(target, 0, size));
}

}  // namespace

CRecordBufferInput::CRecordBufferInput(const void* data, int size)
    : m_data(static_cast<const uint8_t*>(data)), m_size(size < 0 ? 0 : size) {}

CRecordBufferInput::CRecordBufferInput(const std::vector<uint8_t>& bytes)
    : m_data(bytes.data()), m_size(static_cast<int>(bytes.size())) {}

int CRecordBufferInput::Seek(int delta) {
    m_pos = ClampedMove(m_pos, delta, m_size);
    return m_pos;
}

int CRecordBufferInput::Read(void* buffer, int count) {
    // Compared by subtraction, so a huge `count` cannot overflow: with size 10 and position 8, a
    // count of 3 exceeds the 2 bytes left.
    if (count <= 0 || count > m_size - m_pos) return 0;
    CopyRecordBytes(buffer, m_data + m_pos, count);
    m_pos += count;
    return count;
}

int CRecordBufferOutput::Seek(int delta) {
    m_pos = ClampedMove(m_pos, delta, Size());
    return m_pos;
}

int CRecordBufferOutput::Write(const void* buffer, int count) {
    if (count <= 0) return 0;
    const size_t end = static_cast<size_t>(m_pos) + static_cast<size_t>(count);
    if (end > static_cast<size_t>(INT32_MAX)) return 0;
    // Grows only past the old end, so an overwrite in the middle, such as a length filled in
    // later, keeps the bytes after it.
    if (end > m_bytes.size()) m_bytes.resize(end);
    std::memcpy(m_bytes.data() + m_pos, buffer, static_cast<size_t>(count));
    m_pos = static_cast<int>(end);
    return count;
}

bool CRecordBufferOutput::Truncate() {
    m_bytes.resize(static_cast<size_t>(m_pos));
    return true;
}
