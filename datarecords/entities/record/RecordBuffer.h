#pragma once
// Memory forms of the record streams: a read view over bytes owned elsewhere
// and a growable output that owns its bytes. Tests, tools and the save code
// use them where no engine stream is involved.

#include <cstdint>
#include <vector>

#include "datarecords/entities/record/RecordStreams.h"

// Reads bytes it does not own. Like the engine stream adapter, a read that
// asks for more bytes than remain reads nothing and returns 0.
class CRecordBufferInput : public IRecordInput {
public:
    CRecordBufferInput(const void* data, int size);
    explicit CRecordBufferInput(const std::vector<uint8_t>& bytes);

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
