/*
 * Wraps borrowed bytes as an unowned buffer, so releasing it frees nothing; a vector passed in
 * must not reallocate while the stream is used.
 */
#include "master_libs/Kesto/stream/MemLinkStream.h"

namespace kesto {
namespace stream {

MemLinkStream::MemLinkStream(std::vector<uint8_t>& bytes, const String& name)
    : MemLinkStream(static_cast<void*>(bytes.data()), static_cast<uint32_t>(bytes.size()), name) {}

MemLinkStream::MemLinkStream(void* bytes, uint32_t length, const String& name) : MemoryStream(name) {
    AdoptBuffer(bytes != nullptr ? static_cast<uint8_t*>(bytes) : nullptr, bytes != nullptr ? length : 0,
                false);
}

MemLinkStream::MemLinkStream(const void* bytes, uint32_t length, const String& name)
    : MemLinkStream(const_cast<void*>(bytes), length, name) {
    m_readOnly = true;
}

uint32_t MemLinkStream::Write(const void* src, uint32_t count) {
    if (m_readOnly || count == 0) return 0;
    // Clips at the end: at position 8 of 10, writing 5 bytes copies 2.
    return CopyIn(src, count);
}

}  // namespace stream
}  // namespace kesto
