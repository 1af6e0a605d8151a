#pragma once
// LZMA in the LZMA-alone layout, through liblzma with the engine's allocator:
//
//   offset 0  5 bytes  properties: the lc/lp/pb byte, then the u32 dictionary size
//   offset 5  8 bytes  unpacked size, u64 little-endian
//   offset 13 rest     raw LZMA1 data
//
// The header comes with outside content, so its size is checked before any
// buffer is sized by it: sizes above GetLzmaSizeLimit (including the all-ones
// "unknown size") are refused, and a size counts as unpacked only when that
// many bytes were produced.

#include <cstddef>
#include <cstdint>
#include <string>

namespace kesto {
namespace stream {

constexpr uint32_t kLzmaHeaderSize = 13;
// The first four bytes a library writer puts on every packed entry:
// properties 0x5D (lc 3, lp 0, pb 2) and an 8 MiB dictionary.
constexpr uint32_t kLzmaEntryMark = 0x8000005Du;
constexpr uint32_t kDefaultLzmaSizeLimit = 256u << 20;

// Largest unpacked size accepted from a header.
uint32_t GetLzmaSizeLimit();
void SetLzmaSizeLimit(uint32_t limit);

// The unpacked size declared by a header of at least 13 bytes; false when the
// header is short or the size is above the limit.
bool ReadLzmaSize(const uint8_t* header, std::size_t length, uint32_t& size);

// Unpacks a whole LZMA-alone block into `out`, which holds exactly the
// declared size. False on damaged or truncated data.
bool LzmaUnpack(const uint8_t* packed, std::size_t length, uint8_t* out, uint32_t outSize);

// Packs `length` bytes into the LZMA-alone layout with the real size in the
// header (and no end marker) and kLzmaEntryMark as its first four bytes.
bool LzmaPack(const uint8_t* data, std::size_t length, std::string& out);

// A decoder fed piece by piece, for inputs that are not in memory at once.
class LzmaDecoder {
public:
    LzmaDecoder() = default;
    ~LzmaDecoder();
    LzmaDecoder(const LzmaDecoder&) = delete;
    LzmaDecoder& operator=(const LzmaDecoder&) = delete;

    // Takes the 13-byte header; false when its size or properties are refused.
    bool Init(const uint8_t* header);
    uint32_t UnpackedSize() const { return m_size; }
    // Decodes from `in` into at most `outLength` bytes of `out`. False on an
    // error, or when the data ends before the declared size.
    bool Decode(const uint8_t* in, std::size_t inLength, std::size_t& consumed, uint8_t* out,
                std::size_t outLength, std::size_t& produced);

private:
    void* m_stream = nullptr;  // lzma_stream
    uint32_t m_size = 0;
};

}  // namespace stream
}  // namespace kesto
