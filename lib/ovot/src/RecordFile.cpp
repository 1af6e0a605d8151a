/*
 * Appends framed records to a file and reads bytes back at given offsets, over a plain descriptor.
 * OpenForAppend first walks the records from the start and cuts off what follows the last one that
 * checks out; OpenForRead leaves the file as it is. Both close what was open before. State bits
 * gather over calls until ClearState, Close or a successful open resets them.
 */
#include "lib/ovot/src/RecordFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "lib/ovot/src/DeviceHelpers.h"
#include "lib/ovot/src/FileBytes.h"

namespace ovot {

namespace {

// Where the whole records of the file end, read from the start.
std::int64_t EndOfWholeRecords(int fd) {
    // Records with 10 and 20 message bytes followed by a torn one give 18, then 46, and 46 is
    // returned.
    std::int64_t end = 0;
    std::vector<std::uint8_t> message;
    for (;;) {
        std::uint8_t header[kRecordHeader];
        if (ReadFullyAt(fd, end, header, sizeof header) != static_cast<long long>(sizeof header)) return end;
        const auto size = GetLittleEndian<std::int32_t>(header);
        // Checked before the resize, so a damaged size field cannot ask for a huge buffer.
        if (size < 1 || size > kMaxRecordMessage) return end;
        message.resize(static_cast<std::size_t>(size));
        if (ReadFullyAt(fd, end + 8, message.data(), message.size()) != size) return end;
        if (Crc32(message.data(), message.size()) != GetLittleEndian<std::uint32_t>(header + 4)) return end;
        end += 8 + size;
    }
}

}  // namespace

RecordFile::~RecordFile() {
    Close();
}

bool RecordFile::OpenForAppend(const std::string& path) {
    Close();
    if (path.empty()) return false;
    // Reading is needed for the walk over the records, and O_APPEND puts later writes at the end
    // whatever was read or cut before.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    struct stat info {};
    if (::fstat(fd, &info) == 0) {
        const std::int64_t whole = EndOfWholeRecords(fd);
        if (whole < info.st_size && ::ftruncate(fd, static_cast<off_t>(whole)) != 0) {
            // Records appended after a torn one would be lost to the reader.
            ::close(fd);
            return false;
        }
    }
    // Members are set only once all steps succeeded, so a failure leaves the object closed.
    m_fd = fd;
    m_path = path;
    m_state = 0;
    return true;
}

bool RecordFile::OpenForRead(const std::string& path) {
    Close();
    if (path.empty()) return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    m_fd = fd;
    m_path = path;
    m_state = 0;
    return true;
}

// Harmless on a closed file. m_path stays, so GetPath still names the last file opened.
void RecordFile::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_state = 0;
}

std::int64_t RecordFile::Size() const {
    struct stat info {};
    if (m_fd < 0 || ::fstat(m_fd, &info) != 0) return -1;
    return info.st_size;
}

bool RecordFile::AppendRecord(const std::string& message) {
    if (m_fd < 0) {
        m_state |= kFailBit;
        return false;
    }
    std::string record(kRecordHeader, '\0');
    auto* header = reinterpret_cast<std::uint8_t*>(record.data());
    PutLittleEndian(header, static_cast<std::int32_t>(message.size()));
    PutLittleEndian(header + 4, Crc32(message.data(), message.size()));
    record += message;
    // One write: a record is never split between writers, and a kill leaves
    // at most this one torn.
    if (WriteFully(m_fd, record.data(), record.size())) return true;
    m_state |= kBadBit;
    return false;
}

std::size_t RecordFile::ReadAt(std::int64_t offset, void* out, std::size_t size) {
    if (m_fd < 0 || offset < 0) {
        m_state |= kFailBit;
        return 0;
    }
    const long long got = ReadFullyAt(m_fd, offset, out, size);
    if (got < 0) {
        m_state |= kBadBit | kFailBit;
        return 0;
    }
    // Fewer bytes than asked still count: the caller gets what was there and finds the end in the
    // state.
    if (static_cast<std::size_t>(got) < size) m_state |= kEofBit | kFailBit;
    return static_cast<std::size_t>(got);
}

}  // namespace ovot
