#pragma once
// The engine streams as record-layer streams: DataStreamReader over any
// engine stream (a table file, a memory link over a save block) and
// DataStreamWriter over the memory stream a save block is written into.
// Neither owns its stream.

#include "datarecords/entities/record/RecordStreams.h"

namespace kesto {
namespace stream {
class IStream;
class MemoryStream;
}  // namespace stream
}  // namespace kesto

class DataStreamReader : public IRecordInput {
public:
    explicit DataStreamReader(kesto::stream::IStream& stream) : m_stream(stream) {}

    int Size() const override;
    int Tell() const override;
    int Seek(int delta) override;
    // Reads nothing and returns 0 when fewer than `count` bytes remain.
    int Read(void* buffer, int count) override;

private:
    kesto::stream::IStream& m_stream;
};

class DataStreamWriter : public IRecordOutput {
public:
    explicit DataStreamWriter(kesto::stream::MemoryStream& stream) : m_stream(stream) {}

    int Size() const override;
    int Tell() const override;
    int Seek(int delta) override;
    int Write(const void* buffer, int count) override;
    bool Truncate() override;

private:
    kesto::stream::MemoryStream& m_stream;
};
