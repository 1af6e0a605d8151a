#include "master_libs/Kesto/stream/MMapStream.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "master_libs/Kesto/stream/StreamUtil.h"

namespace kesto {
namespace stream {

MMapStream::MMapStream(const std::string& path) : m_path(path) {
    LowerCaseFileName(m_path);
}

MMapStream::~MMapStream() {
    UnmapFile();
}

void MMapStream::Start() {
    ++m_useCount;
    if (m_useCount != 1 || m_address != nullptr) return;
    const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        // Positions and sizes are 32-bit: a larger file is not served.
        if (st.st_size > 0 && static_cast<uint64_t>(st.st_size) <= UINT32_MAX) {
            m_size = static_cast<uint32_t>(st.st_size);
            void* at = ::mmap(nullptr, m_size, PROT_READ, MAP_SHARED, fd, 0);
            if (at != MAP_FAILED) m_address = static_cast<const uint8_t*>(at);
        }
    }
    ::close(fd);
    if (m_position > m_size) m_position = m_size;
}

void MMapStream::Finish() {
    if (m_useCount <= 0) return;
    --m_useCount;
    if (m_useCount == 0) UnmapFile();
}

void MMapStream::UnmapFile() {
    if (m_address != nullptr) ::munmap(const_cast<uint8_t*>(m_address), m_size);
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
