#include "tools/larktool/LibFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "master_libs/Kesto/stream/LibFormat.h"
#include "master_libs/Kesto/stream/LzmaCodec.h"
#include "master_libs/Kesto/stream/StreamUtil.h"

namespace larktool {

namespace {

constexpr std::size_t kCopyChunk = 1u << 20;

// Reads exactly `length` bytes from `offset`; false on an error or an early end.
bool ReadAt(int fd, uint8_t* out, std::size_t length, off_t offset) {
    while (length > 0) {
        const ssize_t n = ::pread(fd, out, length, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        out += n;
        offset += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

LibFileWriter::~LibFileWriter() {
    if (m_fd >= 0) {
        ::close(m_fd);
        ::unlink(m_temp.c_str());
    }
}

bool LibFileWriter::Open(const std::string& path, const std::vector<std::string>& names, std::string& error,
                         bool solid) {
    m_solid = solid;
    m_places.assign(solid ? names.size() : 0, kesto::stream::LibEntry{});
    for (std::size_t i = 0; i < m_places.size(); ++i) m_places[i].name = names[i];
    m_block.clear();
    m_members.clear();
    std::string index;
    if (solid ? !kesto::stream::WriteSolidLibraryIndex(m_places, index, error)
              : !kesto::stream::WriteLibraryIndex(names, {}, index, error)) {
        return false;
    }
    m_path = path;
    m_temp = path + ".writing";
    m_fd = ::open(m_temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (m_fd < 0) {
        error = "cannot write " + path;
        return false;
    }
    m_names = names;
    m_offsets.clear();
    m_offsets.reserve(names.size());
    m_end = index.size();
    if (::lseek(m_fd, static_cast<off_t>(m_end), SEEK_SET) < 0) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

bool LibFileWriter::Place(uint64_t length, std::string& error) {
    if (m_offsets.size() >= m_names.size()) {
        error = "more entries than names";
        return false;
    }
    if (m_end + length > UINT32_MAX) {
        error = "library would exceed 4 GiB";
        return false;
    }
    if (m_solid) {
        m_places[m_offsets.size()].offset = static_cast<uint32_t>(m_end);
        m_places[m_offsets.size()].length = static_cast<uint32_t>(length);
    }
    m_offsets.push_back(static_cast<uint32_t>(m_end));
    m_end += length;
    return true;
}

bool LibFileWriter::CloseBlock(std::string& error) {
    if (m_members.empty()) return true;
    std::string packed;
    if (!kesto::stream::LzmaPack(reinterpret_cast<const uint8_t*>(m_block.data()), m_block.size(), packed)) {
        error = "cannot pack " + m_names[m_members.front()];
        return false;
    }
    if (m_end + packed.size() > UINT32_MAX) {
        error = "library would exceed 4 GiB";
        return false;
    }
    if (!kesto::stream::WriteAll(m_fd, reinterpret_cast<const uint8_t*>(packed.data()), packed.size())) {
        error = "cannot write " + m_path;
        return false;
    }
    for (std::size_t m : m_members) {
        m_places[m].offset = static_cast<uint32_t>(m_end);
        m_places[m].length = static_cast<uint32_t>(packed.size());
    }
    m_end += packed.size();
    m_block.clear();
    m_members.clear();
    return true;
}

bool LibFileWriter::Append(const uint8_t* bytes, std::size_t length, std::string& error) {
    if (!Place(length, error)) return false;
    if (!kesto::stream::WriteAll(m_fd, bytes, length)) {
        error = "cannot write " + m_path;
        return false;
    }
    return true;
}

bool LibFileWriter::CopyFrom(int in, uint64_t length, std::string& error) {
    if (!Place(length, error)) return false;
    loff_t from = 0;
    uint64_t left = length;
    // The kernel copies between the files; where it cannot, a small buffer does.
    while (left > 0) {
        const ssize_t n = ::copy_file_range(in, &from, m_fd, nullptr, left, 0);
        if (n > 0) {
            left -= static_cast<uint64_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) break;  // the file shrank
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) {
            error = "cannot write " + m_path;
            return false;
        }
        std::unique_ptr<uint8_t[]> chunk(new uint8_t[kCopyChunk]);
        while (left > 0) {
            const std::size_t part = left < kCopyChunk ? static_cast<std::size_t>(left) : kCopyChunk;
            if (!ReadAt(in, chunk.get(), part, from)) break;
            if (!kesto::stream::WriteAll(m_fd, chunk.get(), part)) {
                error = "cannot write " + m_path;
                return false;
            }
            from += static_cast<loff_t>(part);
            left -= part;
        }
        break;
    }
    return left == 0;
}

bool LibFileWriter::AddFile(const std::string& source, bool pack, std::string& error) {
    if (m_fd < 0) {
        error = "library not open";
        return false;
    }
    FdCloser in{::open(source.c_str(), O_RDONLY | O_CLOEXEC)};
    struct stat st {};
    if (in.fd < 0 || ::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "cannot read " + source;
        return false;
    }
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    uint8_t head[4] = {};
    if (size >= sizeof head && !ReadAt(in.fd, head, sizeof head, 0)) {
        error = "cannot read " + source;
        return false;
    }
    pack = m_solid || kesto::stream::MustPackEntry(head, size, pack);
    const std::string name = m_offsets.size() < m_names.size() ? m_names[m_offsets.size()] : source;
    if (size > (pack ? kesto::stream::GetLzmaSizeLimit() : UINT32_MAX)) {
        error = "entry too large: " + name;
        return false;
    }
    uint8_t probe = 0;
    if (!pack) {
        error.clear();
        if (!CopyFrom(in.fd, size, error) || ::pread(in.fd, &probe, 1, static_cast<off_t>(size)) != 0) {
            if (error.empty()) error = source + " changed while being read";
            return false;
        }
        return true;
    }
    if (m_solid && size <= kSolidPieceLimit) {
        if (m_offsets.size() >= m_names.size()) {
            error = "more entries than names";
            return false;
        }
        const std::size_t at = m_block.size();
        m_block.resize(at + size);
        if (!ReadAt(in.fd, reinterpret_cast<uint8_t*>(m_block.data() + at), size, 0) ||
            ::pread(in.fd, &probe, 1, static_cast<off_t>(size)) != 0) {
            error = source + " changed while being read";
            return false;
        }
        const std::size_t entry = m_offsets.size();
        m_places[entry].solid = true;
        m_places[entry].pieceOffset = static_cast<uint32_t>(at);
        m_places[entry].pieceLength = static_cast<uint32_t>(size);
        m_members.push_back(entry);
        m_offsets.push_back(0);  // counts the entry; its place comes with the block
        return m_block.size() < kSolidBlockBytes || CloseBlock(error);
    }
    std::unique_ptr<uint8_t[]> content(new uint8_t[size > 0 ? size : 1]);
    if (!ReadAt(in.fd, content.get(), size, 0) || ::pread(in.fd, &probe, 1, static_cast<off_t>(size)) != 0) {
        error = source + " changed while being read";
        return false;
    }
    std::string packed;
    if (!kesto::stream::LzmaPack(content.get(), size, packed)) {
        error = "cannot pack " + name;
        return false;
    }
    content.reset();
    return Append(reinterpret_cast<const uint8_t*>(packed.data()), packed.size(), error);
}

bool LibFileWriter::Finish(std::string& error) {
    if (m_fd < 0) {
        error = "library not open";
        return false;
    }
    if (m_offsets.size() != m_names.size()) {
        error = "not every entry was added";
        return false;
    }
    if (m_solid && !CloseBlock(error)) return false;
    std::string index;
    if (m_solid ? !kesto::stream::WriteSolidLibraryIndex(m_places, index, error)
                : !kesto::stream::WriteLibraryIndex(m_names, m_offsets, index, error)) {
        return false;
    }
    bool ok = ::lseek(m_fd, 0, SEEK_SET) == 0 &&
              kesto::stream::WriteAll(m_fd, reinterpret_cast<const uint8_t*>(index.data()), index.size());
    ok = ::close(m_fd) == 0 && ok;
    m_fd = -1;
    if (ok) ok = std::rename(m_temp.c_str(), m_path.c_str()) == 0;
    if (!ok) {
        ::unlink(m_temp.c_str());
        error = "cannot write " + m_path;
        return false;
    }
    return true;
}

}  // namespace larktool
