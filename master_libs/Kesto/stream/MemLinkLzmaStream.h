#pragma once
// A packed library entry in the LZMA-alone layout, unpacked on demand. The
// stream always shows the unpacked content: Size is the declared unpacked
// size, and Read and Map unpack first when needed, so Read, Tell and Size
// agree before and after Map. Unmap frees the unpacked bytes; the next
// Read or Map unpacks again from the packed bytes, which stay the
// caller's and must outlive the stream.

#include <cstdint>

#include "master_libs/Kesto/stream/MemoryStream.h"

namespace kesto {
namespace stream {

class MemLinkLzmaStream : public MemoryStream {
public:
    MemLinkLzmaStream(const void* packed, uint32_t length, const String& name);

    uint32_t Read(void* dest, uint32_t count) override;
    void SeekBeg(uint32_t offset) override;
    void SeekCur(int32_t offset) override;
    // Null when the entry does not unpack; it stays packed and may be retried.
    const uint8_t* Map(uint32_t count, bool ownBuffer) override;
    void Unmap() override;
    // The declared unpacked size; 0 when the header is damaged.
    uint32_t Size() override { return m_unpackedSize; }
    // Packed entries are read-only.
    uint32_t Write(const void* src, uint32_t count) override;

    bool IsUnpacked() const { return !m_pendingUnpack; }

private:
    bool Unpack();

    const uint8_t* m_packed = nullptr;
    uint32_t m_packedLength = 0;
    uint32_t m_unpackedSize = 0;
    bool m_pendingUnpack = true;
};

}  // namespace stream
}  // namespace kesto
