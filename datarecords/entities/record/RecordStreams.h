#pragma once
// The two small stream interfaces the entity record layer reads from and
// writes to. Positions are byte offsets; Seek moves relative to the current
// position. Engine streams and memory buffers are adapted to them.

// Input of the record layer.
class IRecordInput {
public:
    virtual ~IRecordInput() = default;
    virtual int Size() const = 0;
    virtual int Tell() const = 0;
    // Moves by `delta` bytes, clamped to the stream; returns the new position.
    virtual int Seek(int delta) = 0;
    // Reads up to `count` bytes; returns the number read.
    virtual int Read(void* buffer, int count) = 0;
};

// Output of the record layer.
class IRecordOutput {
public:
    virtual ~IRecordOutput() = default;
    virtual int Size() const = 0;
    virtual int Tell() const = 0;
    // Moves by `delta` bytes, clamped to the stream; returns the new position.
    virtual int Seek(int delta) = 0;
    // Writes `count` bytes at the current position (overwriting, then
    // growing); returns the number written.
    virtual int Write(const void* buffer, int count) = 0;
    // Drops every byte from the current position on, so a failed record
    // leaves nothing behind; false when the output cannot shrink.
    virtual bool Truncate() = 0;
};
