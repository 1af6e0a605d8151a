/*
 * Puts a stream face on packed bytes: positions and sizes count unpacked content even while
 * nothing is unpacked. Read and Map go through Unpack, which fills a fresh block and hands it to
 * the base stream. Unmap drops that block and sets the pending flag, so the next use unpacks
 * again.
 */
#include "master_libs/Kesto/stream/MemLinkLzmaStream.h"

#include "master_libs/Kesto/core/Memory.h"
#include "master_libs/Kesto/stream/LzmaCodec.h"

namespace kesto {
namespace stream {

MemLinkLzmaStream::MemLinkLzmaStream(const void* packed, uint32_t length, const String& name)
    : MemoryStream(name), m_packed(static_cast<const uint8_t*>(packed)), m_packedLength(length) {
    if (!ReadLzmaSize(m_packed, m_packedLength, m_unpackedSize)) m_unpackedSize = 0;
}

// Unpacks into a separate block, so a failure leaves the stream pending and its position
// unchanged.
bool MemLinkLzmaStream::Unpack() {
    if (!m_pendingUnpack) return true;
    if (m_unpackedSize == 0) return false;
    uint8_t* block = static_cast<uint8_t*>(kesto::Malloc(m_unpackedSize));
    if (block == nullptr) return false;
    if (!LzmaUnpack(m_packed, m_packedLength, block, m_unpackedSize)) {
        kesto::Free(block);
        return false;
    }
    const uint32_t position = m_position;
    AdoptBuffer(block, m_unpackedSize, true);
    m_position = position;
    m_pendingUnpack = false;
    return true;
}

uint32_t MemLinkLzmaStream::Read(void* dest, uint32_t count) {
    // At the end of the content nothing is unpacked just to return 0.
    if (count == 0 || m_position >= m_unpackedSize || !Unpack()) return 0;
    return MemoryStream::Read(dest, count);
}

void MemLinkLzmaStream::SeekBeg(uint32_t offset) {
    // Clamps to the declared size, since the base's m_size is 0 while packed.
    m_position = offset < m_unpackedSize ? offset : m_unpackedSize;
}

void MemLinkLzmaStream::SeekCur(int32_t offset) {
    const int64_t to = static_cast<int64_t>(m_position) + offset;
    m_position = to < 0 ? 0 : (to > m_unpackedSize ? m_unpackedSize : static_cast<uint32_t>(to));
}

const uint8_t* MemLinkLzmaStream::Map(uint32_t count, bool ownBuffer) {
    if (!Unpack()) return nullptr;
    return MemoryStream::Map(count, ownBuffer);
}

// Pointers returned by Map are dead after this, but the position stays.
void MemLinkLzmaStream::Unmap() {
    const uint32_t position = m_position;
    ReleaseBuffer();
    m_position = position;
    m_pendingUnpack = true;
    m_mapped = false;
}

uint32_t MemLinkLzmaStream::Write(const void*, uint32_t) {
    return 0;
}

}  // namespace stream
}  // namespace kesto
