#include "platform/keystore/StoreFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace platform {

namespace {

const char kMagic[8] = {'L', 'K', 'S', 'T', 'O', 'R', 'E', '1'};

std::mutex& LogLock() {
    static std::mutex* lock = new std::mutex();  // lives for the whole process
    return *lock;
}

std::function<void(const std::string&)>& LogSink() {
    static auto* sink = new std::function<void(const std::string&)>();
    return *sink;
}

void PutU32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
}

std::uint64_t Fnv1a(const char* bytes, std::size_t size) {
    std::uint64_t hash = 14695981039346656037ull;
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= static_cast<unsigned char>(bytes[i]);
        hash *= 1099511628211ull;
    }
    return hash;
}

// Reads little-endian values from a byte text, never past its end.
class Cursor {
public:
    Cursor(const std::string& bytes, std::size_t end) : m_bytes(bytes), m_end(end) {}
    bool U32(std::uint32_t& value) {
        if (m_end - m_at < 4) return false;
        value = 0;
        for (int i = 0; i < 4; ++i) {
            value |= static_cast<std::uint32_t>(static_cast<unsigned char>(m_bytes[m_at + i])) << (8 * i);
        }
        m_at += 4;
        return true;
    }
    bool Text(std::uint32_t length, std::string& text) {
        if (m_end - m_at < length) return false;
        text.assign(m_bytes, m_at, length);
        m_at += length;
        return true;
    }
    bool AtEnd() const { return m_at == m_end; }
    std::size_t Left() const { return m_end - m_at; }

private:
    const std::string& m_bytes;
    std::size_t m_end;
    std::size_t m_at = sizeof(kMagic);
};

// The lock beside the store: shared for reads, exclusive for changes.
class FileLock {
public:
    FileLock(const std::string& path, bool exclusive) {
        m_fd = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0) return;
        int result;
        do {
            result = ::flock(m_fd, exclusive ? LOCK_EX : LOCK_SH);
        } while (result != 0 && errno == EINTR);
        if (result != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~FileLock() {
        if (m_fd >= 0) ::close(m_fd);  // closing releases the lock
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

void SetKeyStoreLog(std::function<void(const std::string&)> sink) {
    std::lock_guard<std::mutex> hold(LogLock());
    LogSink() = std::move(sink);
}

void KeyStoreLog(const std::string& line) {
    std::lock_guard<std::mutex> hold(LogLock());
    if (LogSink()) {
        LogSink()(line);
    } else {
        std::fprintf(stderr, "keystore: %s\n", line.c_str());
    }
}

std::string EncodeStoreRecords(const std::vector<StoreRecord>& records) {
    std::string out(kMagic, sizeof(kMagic));
    PutU32(out, static_cast<std::uint32_t>(records.size()));
    for (const StoreRecord& record : records) {
        PutU32(out, static_cast<std::uint32_t>(record.size()));
        for (const std::string& field : record) {
            PutU32(out, static_cast<std::uint32_t>(field.size()));
            out += field;
        }
    }
    const std::uint64_t sum = Fnv1a(out.data(), out.size());
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((sum >> (8 * i)) & 0xFFu));
    return out;
}

bool DecodeStoreRecords(const std::string& bytes, std::vector<StoreRecord>& records) {
    records.clear();
    if (bytes.size() < sizeof(kMagic) + 4 + 8 || std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) != 0) {
        return false;
    }
    const std::size_t body = bytes.size() - 8;
    std::uint64_t sum = 0;
    for (int i = 0; i < 8; ++i)
        sum |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[body + i])) << (8 * i);
    if (sum != Fnv1a(bytes.data(), body)) return false;
    Cursor cursor(bytes, body);
    std::uint32_t count = 0;
    if (!cursor.U32(count)) return false;
    std::vector<StoreRecord> read;
    for (std::uint32_t r = 0; r < count; ++r) {
        std::uint32_t fields = 0;
        // Every field takes at least its four length bytes.
        if (!cursor.U32(fields) || fields > cursor.Left() / 4) return false;
        StoreRecord record(fields);
        for (std::string& field : record) {
            std::uint32_t length = 0;
            if (!cursor.U32(length) || !cursor.Text(length, field)) return false;
        }
        read.push_back(std::move(record));
    }
    if (!cursor.AtEnd()) return false;
    records = std::move(read);
    return true;
}

StoreFile::StoreFile(std::string path) : m_path(std::move(path)) {}

bool StoreFile::Read(std::vector<StoreRecord>& records) const {
    FileLock lock(m_path, false);
    if (!lock.Held()) {
        KeyStoreLog("cannot lock " + m_path + ": " + std::strerror(errno));
        records.clear();
        return false;
    }
    return ReadLocked(records);
}

bool StoreFile::Update(const std::function<bool(std::vector<StoreRecord>&)>& change) const {
    FileLock lock(m_path, true);
    if (!lock.Held()) {
        KeyStoreLog("cannot lock " + m_path + ": " + std::strerror(errno));
        return false;
    }
    std::vector<StoreRecord> records;
    if (!ReadLocked(records)) return false;
    if (!change(records)) return true;
    return WriteLocked(records);
}

bool StoreFile::ReadLocked(std::vector<StoreRecord>& records) const {
    records.clear();
    const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return true;
        KeyStoreLog("cannot open " + m_path + ": " + std::strerror(errno));
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0 && (info.st_mode & 0077) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof(mode), "%04o", static_cast<unsigned>(info.st_mode & 07777));
        KeyStoreLog(m_path + " had mode " + mode + ": tightened to 0600");
        if (::fchmod(fd, 0600) != 0) KeyStoreLog("cannot tighten " + m_path + ": " + std::strerror(errno));
    }
    std::string bytes;
    char buffer[4096];
    bool failed = false;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed = true;
        if (n <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (failed) {
        KeyStoreLog("cannot read " + m_path);
        return false;
    }
    if (!DecodeStoreRecords(bytes, records)) {
        KeyStoreLog(m_path + " is damaged: read as empty, replaced at the next write");
    }
    return true;
}

bool StoreFile::WriteLocked(const std::vector<StoreRecord>& records) const {
    const std::string temporary = m_path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        KeyStoreLog("cannot write " + temporary + ": " + std::strerror(errno));
        return false;
    }
    // A left-over temporary file may carry wider permissions than O_CREAT gives.
    bool written = ::fchmod(fd, 0600) == 0 && WriteAll(fd, EncodeStoreRecords(records)) && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (written && m_beforeRename) m_beforeRename();
    if (!written || std::rename(temporary.c_str(), m_path.c_str()) != 0) {
        KeyStoreLog("cannot write " + m_path + ": " + std::strerror(errno));
        ::unlink(temporary.c_str());
        return false;
    }
    const int folder = ::open(FolderOf(m_path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

}  // namespace platform
