/*
 * Adapts engine streams to the int-based record interface, clamping unsigned sizes and positions
 * on the way out. The adapters hold only a reference, so the stream must outlive them and its
 * position is shared with its other users.
 */
#include "datarecords/entities/record/DataStreams.h"

#include <climits>

#include "master_libs/Kesto/stream/IStream.h"
#include "master_libs/Kesto/stream/MemoryStream.h"

namespace {

// Record positions are ints; streams past 2 GiB do not hold records.
int ClampToInt(uint32_t value) {
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

}  // namespace

int DataStreamReader::Size() const {
    return ClampToInt(m_stream.Size());
}

int DataStreamReader::Tell() const {
    return ClampToInt(m_stream.Tell());
}

int DataStreamReader::Seek(int delta) {
    m_stream.SeekCur(delta);
    return Tell();
}

int DataStreamReader::Read(void* buffer, int count) {
    if (count <= 0) return 0;
    // Widened to 64 bits so that a position past the end gives a negative remainder instead of
    // wrapping to a huge one: size 10 at position 12 gives -2, and nothing is read.
    if (static_cast<int64_t>(m_stream.Size()) - m_stream.Tell() < count) return 0;
    return ClampToInt(m_stream.Read(buffer, static_cast<uint32_t>(count)));
}

int DataStreamWriter::Size() const {
    return ClampToInt(m_stream.Size());
}

int DataStreamWriter::Tell() const {
    return ClampToInt(m_stream.Tell());
}

int DataStreamWriter::Seek(int delta) {
    m_stream.SeekCur(delta);
    return Tell();
}

int DataStreamWriter::Write(const void* buffer, int count) {
    if (count <= 0) return 0;
    return ClampToInt(m_stream.Write(buffer, static_cast<uint32_t>(count)));
}

bool DataStreamWriter::Truncate() {
    return m_stream.Truncate();
}
