#pragma once
// A growable in-memory stream that owns its bytes. Writing at the end doubles
// the capacity, so a stream built by many small writes is copied rarely.
//
// Reads, maps and writes never pass the buffer: a read returns what remains,
// a map of more bytes than remain gives null.

#include <cstdint>

#include "master_libs/Kesto/stream/IStream.h"

namespace kesto {
namespace stream {

class MemoryStream : public IStream {
public:
    explicit MemoryStream(const String& name = String());
    // The buffer holds a copy of the bytes.
    MemoryStream(const void* bytes, uint32_t length, const String& name);
    ~MemoryStream() override;

    void Start() override { ++m_useCount; }
    void Finish() override {
        if (m_useCount > 0) --m_useCount;
    }
    uint32_t Read(void* dest, uint32_t count) override;
    void SeekBeg(uint32_t offset) override;
    void SeekCur(int32_t offset) override;
    uint32_t Tell() override { return m_position; }
    // The bytes at the position, or null for an empty buffer or when fewer
    // than `count` bytes remain.
    const uint8_t* Map(uint32_t count, bool ownBuffer) override;
    void Unmap() override { m_mapped = false; }
    uint32_t Size() override { return m_size; }
    String GetName() const override { return m_name; }
    uint32_t Write(const void* src, uint32_t count) override;
    // Drops the bytes from the position on, so a half-written block leaves
    // nothing behind; false for a stream over bytes it does not own.
    bool Truncate();
    virtual void SetName(const String& name) { m_name = name; }

    const uint8_t* GetData() const { return m_data; }
    uint32_t GetCapacity() const { return m_capacity; }
    bool IsMapped() const { return m_mapped; }

protected:
    // Drops the buffer (freeing it when owned) and leaves the stream empty.
    void ReleaseBuffer();
    // Makes `data` the buffer: owned ones are freed with kesto::Free.
    void AdoptBuffer(uint8_t* data, uint32_t size, bool owned);
    // Copies what fits of `count` bytes at the position and advances it.
    uint32_t CopyIn(const void* src, uint32_t count);

    uint8_t* m_data = nullptr;
    uint32_t m_size = 0;
    uint32_t m_capacity = 0;
    bool m_owned = true;
    uint32_t m_position = 0;
    bool m_mapped = false;
    int m_useCount = 0;
    String m_name;
};

}  // namespace stream
}  // namespace kesto
