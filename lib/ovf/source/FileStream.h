#pragma once
// File streams over the C standard I/O library: open flags, names resolved
// under the framework core's base folders, an optional CRC-32 check of the
// contents, and asynchronous reads served by one background reader.

#include <atomic>
#include <string>

#include "lib/ovf/source/IOStream.h"

namespace ovf {

class FileStreamImpl : public IOStreamBase {
public:
    class Impl;

    // Error codes.
    static constexpr int kErrorNone = 0;
    static constexpr int kErrorCorrupted = 1;
    static constexpr int kErrorBlocked = 11;

    FileStreamImpl();
    FileStreamImpl(const char* path, int flags);
    // Waits for this stream's asynchronous reads, then closes the file.
    ~FileStreamImpl() override;

    // Opens `path` with the open flags (FileSystem.h); needs a framework core.
    // Re-opening closes first. False when nothing was opened or the CRC check failed.
    bool Open(const char* path, int flags);
    // Waits without limit for this stream's asynchronous reads, then closes.
    void Close() override;
    int Read(void* buffer, int length) override;
    // Positioned read: the stream's position does not move.
    int ReadWithOffset(void* buffer, int length, int offset) override;
    // Writes and flushes at once.
    int Write(const void* buffer, int length) override;
    // Queues a read for the background reader; the callback runs on its
    // thread. False (callback never called) when the reader cannot run.
    bool ReadASync(void* buffer, int length, int offset, ReadCallback callback, void* userData) override;
    bool CanWrite() override { return (m_flags & 0x2) != 0; }
    bool CanRead() override { return (m_flags & 0x1) != 0; }
    int GetSize() override { return m_size.load(); }
    bool IsFile() override { return true; }
    bool Seek(int offset, int origin) override;
    int Tell() override;
    int Peek(void* buffer, int length) override;

    int GetErrorCode() const { return m_errorCode; }
    // The resolved name of the open file.
    const std::string& GetName() const { return m_name; }
    int GetFlags() const { return m_flags; }
    // A blocked stream refuses Open, Read, Write, Seek and Peek with error code 11.
    void SetBlocked(bool blocked) { m_blocked = blocked; }
    bool IsBlocked() const { return m_blocked; }
    int GetPendingReads() const { return m_pendingReads.load(); }
    void AddPendingRead() { ++m_pendingReads; }
    void RemovePendingRead() { --m_pendingReads; }
    // Waits until no asynchronous read of this stream is queued or running;
    // a negative limit waits for ever. False when the limit passed first.
    bool WaitForAsyncReads(int limitMs);

    // Stores the first four bytes of a file the way streams opened with the
    // altered-header flag restore them: writers of such files call this.
    static void AlterHeaderBytes(unsigned char* bytes, int length);

private:
    bool OpenOnce(const char* path, int flags);
    bool PassesCrcCheck(const char* path);
    void RestoreHeaderBytes(void* buffer, int length, int position) const;

    int m_errorCode;
    bool m_blocked;
    int m_reserved[3];
    std::atomic<int> m_size;
    int m_position;
    std::string m_name;
    int m_flags;
    std::atomic<int> m_pendingReads;
    Impl* m_impl;
};

class FileStream : public FileStreamImpl {
public:
    FileStream() : FileStreamImpl() {}
    FileStream(const char* path, int flags) : FileStreamImpl(path, flags) {}
    ~FileStream() override = default;
};

}  // namespace ovf
