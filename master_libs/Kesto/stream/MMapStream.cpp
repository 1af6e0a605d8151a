#include "master_libs/Kesto/stream/MMapStream.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "master_libs/Kesto/stream/IStreamFactory.h"
#include "master_libs/Kesto/stream/StreamUtil.h"

namespace kesto {
namespace stream {

namespace {

// The size of a regular file this stream can serve (positions and sizes are
// 32-bit, an empty file is not served); 0 for any other.
uint32_t ServedSize(const struct stat& st) {
    if (!S_ISREG(st.st_mode)) return 0;
    if (st.st_size <= 0 || static_cast<uint64_t>(st.st_size) > UINT32_MAX) return 0;
    return static_cast<uint32_t>(st.st_size);
}

uint32_t ServedSize(int fd) {
    struct stat st;
    return ::fstat(fd, &st) == 0 ? ServedSize(st) : 0;
}

int OpenForReading(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
}

// Descriptors kept by Look across all streams.
std::atomic<int> g_held{0};

bool TakeHeldSlot() {
    if (g_held.fetch_add(1, std::memory_order_relaxed) < MMapStream::kHeldLimit) return true;
    g_held.fetch_sub(1, std::memory_order_relaxed);
    return false;
}

// Reads up to `size` bytes from the start of `fd`; the count read, or -1.
int64_t ReadAll(int fd, uint8_t* dest, uint32_t size) {
    uint32_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, dest + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;  // the file shrank since fstat
        done += static_cast<uint32_t>(n);
    }
    return done;
}

}  // namespace

MMapStream::MMapStream(const std::string& path) : MMapStream(path, false) {}

MMapStream::MMapStream(const std::string& path, bool exactName) : m_path(path) {
    if (!exactName) LowerCaseFileName(m_path);
}

MMapStream::~MMapStream() {
    ReleaseHeld();
    UnmapFile();
}

MMapStream::FileId MMapStream::IdOf(const struct stat& st) {
    FileId id;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.changedSec = st.st_ctim.tv_sec;
    id.changedNsec = st.st_ctim.tv_nsec;
    id.mode = st.st_mode;
    id.owner = st.st_uid;
    id.group = st.st_gid;
    return id;
}

bool MMapStream::Look() {
    ReleaseHeld();
    // Opening is the one sound test that the file can be read.
    const int fd = OpenForReading(m_path);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || ServedSize(st) == 0) {
        ::close(fd);
        return false;
    }
    if (m_address == nullptr) m_size = ServedSize(st);
    if (m_useCount == 0 && TakeHeldSlot()) {
        m_heldFd = fd;
        m_heldId = IdOf(st);
    } else {
        ::close(fd);
    }
    return true;
}

void MMapStream::ReleaseHeld() {
    if (m_heldFd < 0) return;
    ::close(m_heldFd);
    m_heldFd = -1;
    g_held.fetch_sub(1, std::memory_order_relaxed);
}

int MMapStream::TakeHeld(uint32_t& size) {
    if (m_heldFd < 0) return -1;
    const int fd = m_heldFd;
    m_heldFd = -1;
    g_held.fetch_sub(1, std::memory_order_relaxed);
    // Anything done to the path or the file since Look (replaced, removed,
    // written, its access changed) makes Start open the path afresh, so it
    // serves exactly what a fresh open would.
    struct stat st;
    if (::stat(m_path.c_str(), &st) == 0 && IdOf(st) == m_heldId) {
        size = ServedSize(st);
        return fd;
    }
    ::close(fd);
    return -1;
}

WholeRead MMapStream::ReadSmallFile(std::string path, WholeFile& out) {
    LowerCaseFileName(path);
    const int fd = OpenForReading(path);
    if (fd < 0) return WholeRead::kFailed;
    const uint32_t size = ServedSize(fd);
    WholeRead result = WholeRead::kFailed;
    if (size > kReadLimit) {
        result = WholeRead::kAsStream;
    } else if (size > 0) {
        std::unique_ptr<uint8_t[]> bytes(new uint8_t[size]);  // not zeroed: the read fills it
        const int64_t got = ReadAll(fd, bytes.get(), size);
        if (got > 0) {
            out.bytes = std::move(bytes);
            out.size = static_cast<uint32_t>(got);
            result = WholeRead::kRead;
        }
    }
    ::close(fd);
    return result;
}

void MMapStream::Start() {
    ++m_useCount;
    if (m_useCount != 1 || m_address != nullptr) return;
    uint32_t size = 0;
    int fd = TakeHeld(size);
    if (fd < 0) {
        fd = OpenForReading(m_path);
        if (fd < 0) return;
        size = ServedSize(fd);
    }
    if (size > 0 && size <= kReadLimit) {
        // A small file costs less read once than mapped, faulted in and unmapped.
        m_buffer.reset(new uint8_t[size]);  // not zeroed: the read fills it
        const int64_t got = ReadAll(fd, m_buffer.get(), size);
        if (got > 0) {
            m_size = static_cast<uint32_t>(got);
            m_address = m_buffer.get();
        } else {
            m_buffer.reset();
        }
    } else if (size > 0) {
        void* at = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
        if (at != MAP_FAILED) {
            m_size = size;
            m_address = static_cast<const uint8_t*>(at);
        }
    }
    ::close(fd);
    if (m_position > m_size) m_position = m_size;
}

void MMapStream::Finish() {
    ReleaseHeld();
    if (m_useCount <= 0) return;
    --m_useCount;
    if (m_useCount == 0) UnmapFile();
}

void MMapStream::UnmapFile() {
    if (m_buffer != nullptr) {
        m_buffer.reset();
    } else if (m_address != nullptr) {
        ::munmap(const_cast<uint8_t*>(m_address), m_size);
    }
    m_address = nullptr;
    m_mapped = false;
}

uint32_t MMapStream::Read(void* dest, uint32_t count) {
    if (m_address == nullptr || m_position >= m_size) return 0;
    const uint32_t remaining = m_size - m_position;
    const uint32_t n = count < remaining ? count : remaining;
    std::memcpy(dest, m_address + m_position, n);
    m_position += n;
    return n;
}

void MMapStream::SeekBeg(uint32_t offset) {
    m_position = offset < m_size ? offset : m_size;
}

void MMapStream::SeekCur(int32_t offset) {
    const int64_t to = static_cast<int64_t>(m_position) + offset;
    m_position = to < 0 ? 0 : (to > m_size ? m_size : static_cast<uint32_t>(to));
}

const uint8_t* MMapStream::Map(uint32_t count, bool /*ownBuffer*/) {
    if (m_address == nullptr || count > m_size - m_position) return nullptr;
    m_mapped = true;
    return m_address + m_position;
}

}  // namespace stream
}  // namespace kesto
