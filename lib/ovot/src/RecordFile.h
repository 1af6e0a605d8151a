#pragma once
// One event file of the tracking client ("w_ev.dat" appended to, "r_ev.dat"
// read back): framed records, each a 4-byte size N and a 4-byte CRC-32 of the
// N message bytes (both little-endian), then the bytes. State bits are those
// of a standard stream (bad 1, end of file 2, fail 4), as the error texts
// carry them. Every writer holds the file's one lock, so records of several
// threads never interleave; whoever closes, renames or reopens the file holds
// it too. Reading takes no lock of the file's own.

#include <cstddef>
#include <cstdint>
#include <string>

#include "webtools/Mutex.h"

namespace ovot {

// The largest message a record may hold: readers refuse larger ones.
inline constexpr std::int32_t kMaxRecordMessage = 4999;
inline constexpr std::size_t kRecordHeader = 8;

class RecordFile {
public:
    static constexpr int kBadBit = 1;
    static constexpr int kEofBit = 2;
    static constexpr int kFailBit = 4;

    RecordFile() = default;
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    // Opens `path` for appending, creating it when missing. The file is first
    // cut back to the end of its last whole record, so a record torn by a
    // kill is never followed by whole ones the reader could not reach. False
    // when it cannot be opened (the file stays closed).
    bool OpenForAppend(const std::string& path);
    // Opens `path` for reading; false when it cannot be opened.
    bool OpenForRead(const std::string& path);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    const std::string& GetPath() const { return m_path; }
    // The file's size in bytes; -1 when closed or unreadable.
    std::int64_t Size() const;

    int GetState() const { return m_state; }
    void ClearState() { m_state = 0; }

    // Appends one record of `message` (size, CRC, bytes) with one write;
    // false (bad bit set) unless all of it was written. A closed file sets
    // the fail bit.
    bool AppendRecord(const std::string& message);
    // Reads up to `size` bytes at `offset`; the count read. A short read sets
    // the end-of-file and fail bits, a read error the bad bit.
    std::size_t ReadAt(std::int64_t offset, void* out, std::size_t size);

    ovwebtools::Mutex& WriterLock() { return m_lock; }

private:
    int m_fd = -1;
    int m_state = 0;
    std::string m_path;
    ovwebtools::Mutex m_lock;
};

}  // namespace ovot
