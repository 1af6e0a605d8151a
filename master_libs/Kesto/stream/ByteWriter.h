#pragma once
// Little-endian writes appended to a byte buffer: the one writer every file
// format of the engine encodes with. Appending cannot fail; the format checks
// its limits (counts, lengths) before it writes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kesto {
namespace stream {

class ByteWriter {
public:
    // Appends to `out`, which must outlive the writer.
    explicit ByteWriter(std::vector<uint8_t>& out) : m_bytes(&out) {}
    explicit ByteWriter(std::string& out) : m_text(&out) {}

    void U8(uint8_t v) { Bytes(&v, 1); }
    void I8(int8_t v) { U8(static_cast<uint8_t>(v)); }
    void U16(uint16_t v);
    void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
    void U32(uint32_t v);
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void U64(uint64_t v);
    void I64(int64_t v) { U64(static_cast<uint64_t>(v)); }
    void F32(float v);
    void F64(double v);
    void F32s(const float* v, std::size_t count);
    void Bytes(const void* data, std::size_t count);
    void Zeros(std::size_t count);
    // The length modulo 65536 as a u16, then that many bytes of the text.
    void Text16(std::string_view text);

    // Overwrites 4 bytes already written at `offset` (a size or an offset
    // known only once what follows is written).
    void PatchU32(std::size_t offset, uint32_t v);
    // Bytes in the buffer (including what was there before the writer).
    std::size_t Size() const { return m_bytes != nullptr ? m_bytes->size() : m_text->size(); }

private:
    std::vector<uint8_t>* m_bytes = nullptr;
    std::string* m_text = nullptr;
};

}  // namespace stream
}  // namespace kesto
