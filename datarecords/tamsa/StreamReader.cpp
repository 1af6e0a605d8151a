#include "datarecords/tamsa/StreamReader.h"

#include <bit>

#include "master_libs/Kesto/stream/IStream.h"

namespace tamsa {

// The records are little-endian and are read into place.
static_assert(std::endian::native == std::endian::little);

StreamReader::StreamReader(kesto::stream::IStream& stream) : m_stream(stream) {}

std::uint32_t StreamReader::Remaining() {
    const std::uint32_t size = m_stream.Size();
    const std::uint32_t position = m_stream.Tell();
    return position < size ? size - position : 0;
}

bool StreamReader::Fail() {
    m_failed = true;
    return false;
}

bool StreamReader::CanHold(std::uint64_t count, std::uint32_t minBytes) {
    if (m_failed) return false;
    if (count * minBytes > Remaining()) return Fail();
    return true;
}

bool StreamReader::Read(void* dest, std::uint32_t count) {
    if (m_failed) return false;
    if (count == 0) return true;
    if (count > Remaining()) return Fail();
    if (m_stream.Read(dest, count) != count) return Fail();
    return true;
}

bool StreamReader::ReadText(std::string& out) {
    std::uint16_t length = 0;
    if (!ReadU16(length)) return false;
    out.assign(length, '\0');
    return Read(out.data(), length);
}

bool StreamReader::ReadNameIndex(std::uint32_t& index) {
    if (!ReadU32(index)) return false;
    if (m_strings == nullptr || index >= m_strings->size()) return Fail();
    return true;
}

bool StreamReader::ReadName(kesto::String& out) {
    std::uint32_t index = 0;
    if (!ReadNameIndex(index)) return false;
    out = (*m_strings)[index];
    return true;
}

}  // namespace tamsa
