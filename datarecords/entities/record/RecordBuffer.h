#pragma once
// Memory forms of the record streams: a read view over bytes owned elsewhere
// and a growable output that owns its bytes. Tests, tools and the save code
// use them where no engine stream is involved.

#include <cstdint>
#include <cstring>
#include <vector>

#include "datarecords/entities/record/RecordStreams.h"

// Copies `count` bytes of a record. Records are read a field value at a
// time: the usual sizes are copied in place rather than through a call.
inline void CopyRecordBytes(void* to, const uint8_t* from, int count) {
    switch (count) {
        case 1:
            *static_cast<uint8_t*>(to) = *from;
            break;
        case 2:
            std::memcpy(to, from, 2);
            break;
        case 4:
            std::memcpy(to, from, 4);
            break;
        case 8:
            std::memcpy(to, from, 8);
            break;
        default:
            std::memcpy(to, from, static_cast<size_t>(count));
            break;
    }
}

// Reads bytes it does not own. Like the engine stream adapter, a read that
// asks for more bytes than remain reads nothing and returns 0.
class CRecordBufferInput final : public IRecordInput {
public:
    CRecordBufferInput(const void* data, int size);
    explicit CRecordBufferInput(const std::vector<uint8_t>& bytes);

    // The bytes read, from position 0 to Size().
    const uint8_t* Data() const { return m_data; }

    int Size() const override { return m_size; }
    int Tell() const override { return m_pos; }
    int Seek(int delta) override;
    int Read(void* buffer, int count) override;

private:
    const uint8_t* m_data = nullptr;
    int m_size = 0;
    int m_pos = 0;
};

// Growable output over its own byte vector.
class CRecordBufferOutput : public IRecordOutput {
public:
    int Size() const override { return static_cast<int>(m_bytes.size()); }
    int Tell() const override { return m_pos; }
    int Seek(int delta) override;
    int Write(const void* buffer, int count) override;
    bool Truncate() override;

    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
    int m_pos = 0;
};
