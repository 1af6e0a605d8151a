#include "master_libs/Kesto/stream/ByteWriter.h"

#include <bit>
#include <cstring>

#include "master_libs/Kesto/stream/LittleEndian.h"

namespace kesto {
namespace stream {

void ByteWriter::Bytes(const void* data, std::size_t count) {
    if (count == 0) return;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (m_bytes != nullptr) {
        m_bytes->insert(m_bytes->end(), p, p + count);
    } else {
        m_text->append(reinterpret_cast<const char*>(p), count);
    }
}

void ByteWriter::Zeros(std::size_t count) {
    if (m_bytes != nullptr) {
        m_bytes->insert(m_bytes->end(), count, 0);
    } else {
        m_text->append(count, '\0');
    }
}

void ByteWriter::U16(uint16_t v) {
    uint8_t b[2];
    StoreU16(b, v);
    Bytes(b, 2);
}

void ByteWriter::U32(uint32_t v) {
    uint8_t b[4];
    StoreU32(b, v);
    Bytes(b, 4);
}

void ByteWriter::U64(uint64_t v) {
    uint8_t b[8];
    StoreU64(b, v);
    Bytes(b, 8);
}

void ByteWriter::F32(float v) {
    U32(FloatBits(v));
}

void ByteWriter::F64(double v) {
    U64(DoubleBits(v));
}

void ByteWriter::F32s(const float* v, std::size_t count) {
    if constexpr (std::endian::native == std::endian::little) {
        Bytes(v, count * 4);
    } else {
        for (std::size_t i = 0; i < count; ++i) F32(v[i]);
    }
}

void ByteWriter::Text16(std::string_view text) {
    const uint16_t length = static_cast<uint16_t>(text.size() & 0xFFFF);
    U16(length);
    Bytes(text.data(), length);
}

void ByteWriter::PatchU32(std::size_t offset, uint32_t v) {
    uint8_t b[4];
    StoreU32(b, v);
    if (m_bytes != nullptr) {
        std::memcpy(m_bytes->data() + offset, b, 4);
    } else {
        std::memcpy(m_text->data() + offset, b, 4);
    }
}

}  // namespace stream
}  // namespace kesto
