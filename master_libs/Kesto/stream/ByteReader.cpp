#include "master_libs/Kesto/stream/ByteReader.h"

#include <bit>
#include <cstring>

#include "master_libs/Kesto/stream/IStream.h"
#include "master_libs/Kesto/stream/LittleEndian.h"

namespace kesto {
namespace stream {

ByteReader::ByteReader(const void* data, std::size_t size)
    : m_data(static_cast<const uint8_t*>(data)), m_size(data != nullptr ? size : 0) {}

ByteReader::ByteReader(IStream& stream) : m_stream(&stream) {}

std::size_t ByteReader::Remaining() const {
    if (m_stream == nullptr) return m_size - m_position;
    // Asked of the stream each time: its owner may seek it between reads.
    const uint32_t size = m_stream->Size();
    const uint32_t position = m_stream->Tell();
    return position < size ? size - position : 0;
}

bool ByteReader::Fail() {
    m_failed = true;
    return false;
}

bool ByteReader::CanHold(uint64_t count, uint64_t itemBytes) {
    if (m_failed) return false;
    if (itemBytes != 0 && count > Remaining() / itemBytes) return Fail();
    return true;
}

bool ByteReader::Bytes(void* out, std::size_t count) {
    if (m_failed) return false;
    if (count == 0) return true;
    if (count > Remaining()) return Fail();
    if (m_stream != nullptr) {
        if (m_stream->Read(out, static_cast<uint32_t>(count)) != count) return Fail();
    } else {
        std::memcpy(out, m_data + m_position, count);
    }
    m_position += count;
    return true;
}

bool ByteReader::Skip(std::size_t count) {
    if (m_failed) return false;
    if (count > Remaining()) return Fail();
    if (m_stream != nullptr && count != 0) m_stream->SeekCur(static_cast<int32_t>(count));
    m_position += count;
    return true;
}

bool ByteReader::F32s(float* out, std::size_t count) {
    if (!CanHold(count, 4)) return false;
    if constexpr (std::endian::native == std::endian::little) return Bytes(out, count * 4);
    for (std::size_t i = 0; i < count; ++i) F32(out[i]);
    return !m_failed;
}

bool ByteReader::U8(uint8_t& out) {
    return Bytes(&out, 1);
}

bool ByteReader::I8(int8_t& out) {
    return Bytes(&out, 1);
}

bool ByteReader::U16(uint16_t& out) {
    uint8_t b[2];
    if (!Bytes(b, 2)) return false;
    out = LoadU16(b);
    return true;
}

bool ByteReader::I16(int16_t& out) {
    uint16_t v = 0;
    if (!U16(v)) return false;
    out = static_cast<int16_t>(v);
    return true;
}

bool ByteReader::U32(uint32_t& out) {
    uint8_t b[4];
    if (!Bytes(b, 4)) return false;
    out = LoadU32(b);
    return true;
}

bool ByteReader::I32(int32_t& out) {
    uint32_t v = 0;
    if (!U32(v)) return false;
    out = static_cast<int32_t>(v);
    return true;
}

bool ByteReader::U64(uint64_t& out) {
    uint8_t b[8];
    if (!Bytes(b, 8)) return false;
    out = LoadU64(b);
    return true;
}

bool ByteReader::I64(int64_t& out) {
    uint64_t v = 0;
    if (!U64(v)) return false;
    out = static_cast<int64_t>(v);
    return true;
}

bool ByteReader::F32(float& out) {
    uint32_t v = 0;
    if (!U32(v)) return false;
    out = BitsToFloat(v);
    return true;
}

bool ByteReader::F64(double& out) {
    uint64_t v = 0;
    if (!U64(v)) return false;
    out = BitsToDouble(v);
    return true;
}

uint8_t ByteReader::U8() {
    uint8_t v = 0;
    U8(v);
    return v;
}

uint16_t ByteReader::U16() {
    uint16_t v = 0;
    U16(v);
    return v;
}

int16_t ByteReader::I16() {
    int16_t v = 0;
    I16(v);
    return v;
}

uint32_t ByteReader::U32() {
    uint32_t v = 0;
    U32(v);
    return v;
}

bool ByteReader::Text16(std::string& out) {
    uint16_t length = 0;
    if (!U16(length) || !CanHold(length, 1)) return false;
    std::string text(length, '\0');
    if (!Bytes(text.data(), length)) return false;
    out.swap(text);
    return true;
}

}  // namespace stream
}  // namespace kesto
