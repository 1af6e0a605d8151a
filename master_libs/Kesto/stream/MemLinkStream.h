#pragma once
// A memory stream over bytes someone else owns; destruction leaves them
// alone. Writes overwrite bytes inside the range and never grow it. A link
// made over const bytes (a mapped library entry) is read-only.

#include <cstdint>
#include <vector>

#include "master_libs/Kesto/stream/MemoryStream.h"

namespace kesto {
namespace stream {

class MemLinkStream : public MemoryStream {
public:
    MemLinkStream(std::vector<uint8_t>& bytes, const String& name);
    MemLinkStream(void* bytes, uint32_t length, const String& name);
    MemLinkStream(const void* bytes, uint32_t length, const String& name);

    uint32_t Write(const void* src, uint32_t count) override;
    bool IsReadOnly() const { return m_readOnly; }

private:
    bool m_readOnly = false;
};

}  // namespace stream
}  // namespace kesto
