#pragma once
// The engine's byte stream. Every file, library entry, save block and
// downloaded file is read and written through this interface.
//
// Protocol: obtain a stream, Start, any number of reads, seeks and maps,
// Finish, then hand it back (StreamManager::Close) or delete it. Start and
// Finish nest; a stream is used by one thread at a time.

#include <cstdint>

#include "master_libs/Kesto/core/String.h"

namespace kesto {
namespace stream {

class IStream {
public:
    virtual ~IStream() = default;

    // Begins one use of the stream (file streams open their file on the first).
    virtual void Start() = 0;
    // Ends one use (file streams close their file on the last).
    virtual void Finish() = 0;
    // Copies up to `count` bytes from the position; returns the number copied.
    virtual uint32_t Read(void* dest, uint32_t count) = 0;
    virtual void SeekBeg(uint32_t offset) = 0;
    virtual void SeekCur(int32_t offset) = 0;
    virtual uint32_t Tell() = 0;
    // Address of `count` bytes starting at the position, valid until Unmap; null
    // when they cannot be provided. `ownBuffer` asks for a block that stays the
    // stream's own (file streams only).
    virtual const uint8_t* Map(uint32_t count, bool ownBuffer) = 0;
    virtual void Unmap() = 0;
    virtual uint32_t Size() = 0;
    virtual String GetName() const = 0;
    virtual bool IsOpen() const { return true; }
    // Copies `count` bytes to the position; returns the number written. Streams
    // that cannot be written (mapped files) write nothing.
    virtual uint32_t Write(const void* src, uint32_t count) {
        (void)src;
        (void)count;
        return 0;
    }

protected:
    IStream() = default;
    IStream(const IStream&) = delete;
    IStream& operator=(const IStream&) = delete;
};

}  // namespace stream
}  // namespace kesto
