#pragma once
// The framework's stream interface and its defaults.

namespace ovf {

class IOStream {
public:
    // Result of an asynchronous read: the byte count, or -1.
    using ReadCallback = void (*)(int result, IOStream* stream, void* userData);

    IOStream() : m_open(false) {}
    virtual ~IOStream() = default;
    IOStream(const IOStream&) = delete;
    IOStream& operator=(const IOStream&) = delete;

    virtual void Close() = 0;
    virtual int Read(void* /*buffer*/, int /*length*/) { return 0; }
    virtual int ReadWithOffset(void* /*buffer*/, int /*length*/, int /*offset*/) { return 0; }
    virtual int Write(const void* /*buffer*/, int /*length*/) { return 0; }
    virtual bool ReadASync(void* /*buffer*/, int /*length*/, int /*offset*/, ReadCallback /*callback*/,
                           void* /*userData*/) {
        return false;
    }
    // Kept for callers written against the whole interface; every stream answers true.
    virtual bool Reserved0() { return true; }
    virtual bool Reserved1() { return true; }
    virtual bool Reserved2() { return true; }
    virtual bool CanWrite() = 0;
    virtual bool CanRead() = 0;
    bool IsOpen() const { return m_open; }
    virtual int GetSize() = 0;
    virtual bool IsFile() = 0;
    // Origin 0 start, 1 current position, 2 end.
    virtual bool Seek(int offset, int origin) = 0;
    virtual int Tell() = 0;
    // Reads without moving the position.
    virtual int Peek(void* buffer, int length) = 0;

protected:
    bool m_open;
};

class IOStreamBase : public IOStream {
public:
    bool IsFile() override { return false; }
    int Tell() override { return 0; }
};

}  // namespace ovf
