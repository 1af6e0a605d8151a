#include "lib/ovf/source/FileStream.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "lib/ovf/source/Clock.h"
#include "lib/ovf/source/Console.h"
#include "lib/ovf/source/Core.h"
#include "lib/ovf/source/FileSystem.h"
#include "lib/ovf/source/FrameworkHooks.h"
#include "lib/ovf/source/ReadASyncThread.h"

namespace ovf {
namespace {

// Added (modulo 256) to the first four bytes of a file opened with the
// altered-header flag; writers subtract them.
constexpr unsigned char kHeaderKey[4] = {0x4c, 0xa7, 0x13, 0xe9};

bool HasSeparator(const char* path) {
    return std::strchr(path, '/') != nullptr || std::strchr(path, '\\') != nullptr;
}

const char* AfterLastSeparator(const char* path) {
    const char* last = path;
    for (const char* c = path; *c != '\0'; ++c) {
        if (*c == '/' || *c == '\\') last = c + 1;
    }
    return last;
}

}  // namespace

// The C standard I/O part of a file stream.
class FileStreamImpl::Impl {
public:
    explicit Impl(FileStreamImpl* owner) : m_owner(owner), m_file(nullptr), m_lastWasRead(false) {}
    virtual ~Impl() { Close(); }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    virtual bool Open(const char* path, int flags) {
        m_file = nullptr;
        if ((flags & (kFileRead | kFileWrite)) == 0) return false;
        if ((flags & kFileCreate) != 0 || (flags & (kFileRead | kFileWrite)) == (kFileRead | kFileWrite)) {
            std::FILE* created = std::fopen(path, "a+b");
            if (created == nullptr) return false;
            std::fclose(created);
        }
        if ((flags & kFileTruncate) != 0) {
            std::FILE* emptied = std::fopen(path, "wb");
            if (emptied != nullptr) std::fclose(emptied);
        }
        m_file = std::fopen(path, (flags & kFileWrite) != 0 ? "r+b" : "rb");
        if (m_file == nullptr) return false;
        // Folders open as streams on this platform but hold no bytes.
        struct stat info {};
        if (fstat(fileno(m_file), &info) != 0 || !S_ISREG(info.st_mode)) {
            Close();
            return false;
        }
        std::fseek(m_file, 0, SEEK_END);
        const long size = std::ftell(m_file);
        m_owner->m_size.store(size > 0 ? static_cast<int>(size) : 0);
        m_owner->m_position = m_owner->m_size.load();
        if ((flags & kFileAtEnd) == 0) {
            std::fseek(m_file, 0, SEEK_SET);
            m_owner->m_position = 0;
        }
        m_lastWasRead = false;
        return true;
    }

    virtual void Close() {
        if (m_file != nullptr) std::fclose(m_file);
        m_file = nullptr;
    }

    virtual bool Seek(int offset, int origin) {
        static const int kOrigins[3] = {SEEK_SET, SEEK_CUR, SEEK_END};
        if (m_file == nullptr || origin < 0 || origin > 2) return false;
        m_lastWasRead = false;
        return std::fseek(m_file, offset, kOrigins[origin]) == 0;
    }

    virtual int Tell() { return m_file != nullptr ? static_cast<int>(std::ftell(m_file)) : -1; }

    virtual int Read(void* buffer, int length) {
        if (m_file == nullptr) return -1;
        if (length <= 0) return 0;
        m_lastWasRead = true;
        const std::size_t read = std::fread(buffer, 1, static_cast<std::size_t>(length), m_file);
        if (read == 0 && std::ferror(m_file)) {
            std::clearerr(m_file);
            return -1;
        }
        return static_cast<int>(read);
    }

    virtual int ReadWithOffset(void* buffer, int length, int offset) {
        if (m_file == nullptr) return -1;
        if (length <= 0) return 0;
        return static_cast<int>(pread(fileno(m_file), buffer, static_cast<std::size_t>(length), offset));
    }

    virtual int Write(const void* buffer, int length) {
        if (m_file == nullptr) return -1;
        if (length <= 0) return 0;
        // An update stream may only switch from reading to writing after a seek.
        if (m_lastWasRead) std::fseek(m_file, 0, SEEK_CUR);
        m_lastWasRead = false;
        const std::size_t written = std::fwrite(buffer, 1, static_cast<std::size_t>(length), m_file);
        std::fflush(m_file);
        if (written == 0 && std::ferror(m_file)) {
            std::clearerr(m_file);
            return -1;
        }
        return static_cast<int>(written);
    }

private:
    FileStreamImpl* m_owner;
    std::FILE* m_file;
    bool m_lastWasRead;
};

FileStreamImpl::FileStreamImpl()
    : m_errorCode(kErrorNone),
      m_blocked(false),
      m_reserved{0, 0, 0},
      m_size(0),
      m_position(0),
      m_name(),
      m_flags(0),
      m_pendingReads(0),
      m_impl(FrameworkNew<Impl>(this)) {}

FileStreamImpl::FileStreamImpl(const char* path, int flags) : FileStreamImpl() {
    Open(path, flags);
}

FileStreamImpl::~FileStreamImpl() {
    Close();
    FrameworkDelete(m_impl);
}

bool FileStreamImpl::Open(const char* path, int flags) {
    if (path == nullptr) return false;
    if (((flags & kFileBareNameFirst) != 0 || FileTables::Get().bareNames) && HasSeparator(path)) {
        if (OpenOnce(AfterLastSeparator(path), flags)) return true;
    }
    return OpenOnce(path, flags);
}

bool FileStreamImpl::OpenOnce(const char* path, int flags) {
    if (m_blocked) {
        m_errorCode = kErrorBlocked;
        return false;
    }
    Close();
    m_flags = flags;
    Core* core = Core::Get();
    if (core == nullptr || m_impl == nullptr) return false;
    std::string resolved;
    int effective = 0;
    if (!core->GetFileSystem().ResolvePath(path, flags, &resolved, &effective)) return false;
    std::size_t skip = 0;
    while (resolved.size() - skip >= 2 && resolved[skip] == '.' &&
           (resolved[skip + 1] == '/' || resolved[skip + 1] == '\\')) {
        skip += 2;
    }
    m_name = resolved.substr(skip);
    m_flags |= effective & (kFileAlteredHeader | kFileCrcCheck);

    const FileTables& tables = FileTables::Get();
    for (const char* folder : tables.searchFolders) {
        if (folder[0] == '\0') continue;
        std::string candidate = folder;
        const char last = candidate.back();
        if (last != '/' && last != '\\') candidate += '/';
        candidate += m_name;
        if (m_impl->Open(candidate.c_str(), effective)) {
            m_open = true;
            return PassesCrcCheck(path);
        }
    }
    m_open = m_impl->Open(m_name.c_str(), effective);
    if (!m_open) return false;
    return PassesCrcCheck(path);
}

bool FileStreamImpl::PassesCrcCheck(const char* path) {
    m_errorCode = kErrorNone;
    if ((m_flags & kFileCrcCheck) == 0) return true;
    const auto entry = FileTables::Get().crcs.find(path);
    if (entry == FileTables::Get().crcs.end()) return true;
    const int size = GetSize();
    if (size < 1) {
        Println("Empty file. No crc check to do : %s", path);
        return true;
    }
    std::vector<unsigned char> contents(static_cast<std::size_t>(size), 0);
    const int remembered = Tell();
    Seek(0, 0);
    Read(contents.data(), size);
    Seek(remembered, 0);
    const uLong crc = crc32(0L, contents.data(), static_cast<uInt>(size));
    if (crc == entry->second.crc) return true;
    Println("Corrupted file : %s", path);
    m_errorCode = kErrorCorrupted;
    Close();
    return false;
}

void FileStreamImpl::Close() {
    WaitForAsyncReads(-1);
    if (m_impl != nullptr) m_impl->Close();
    m_open = false;
}

bool FileStreamImpl::WaitForAsyncReads(int limitMs) {
    // A stream with no read pending has none queued that could still touch it.
    if (m_pendingReads.load() == 0) return true;
    return ReadASyncThread::Get().WaitForStream(this, limitMs);
}

void FileStreamImpl::RestoreHeaderBytes(void* buffer, int length, int position) const {
    if ((m_flags & kFileAlteredHeader) == 0 || position < 0 || position >= 4 || length <= 0) return;
    unsigned char* bytes = static_cast<unsigned char*>(buffer);
    const int count = (4 - position) < length ? 4 - position : length;
    for (int i = 0; i < count; ++i)
        bytes[i] = static_cast<unsigned char>(bytes[i] + kHeaderKey[position + i]);
}

void FileStreamImpl::AlterHeaderBytes(unsigned char* bytes, int length) {
    for (int i = 0; i < 4 && i < length; ++i) bytes[i] = static_cast<unsigned char>(bytes[i] - kHeaderKey[i]);
}

int FileStreamImpl::Read(void* buffer, int length) {
    if (m_impl == nullptr) return -1;
    if (m_blocked) {
        m_errorCode = kErrorBlocked;
        return -1;
    }
    const int start = m_position;
    const int available = GetSize() - start;
    const int wanted = length < available ? length : (available > 0 ? available : 0);
    const int result = m_impl->Read(buffer, wanted);
    if (result >= 0) m_position += result;
    m_errorCode = kErrorNone;
    if (result > 0) RestoreHeaderBytes(buffer, result, start);
    return result;
}

int FileStreamImpl::ReadWithOffset(void* buffer, int length, int offset) {
    if (m_impl == nullptr) return -1;
    const int available = GetSize() - offset;
    const int wanted = length < available ? length : (available > 0 ? available : 0);
    const int result = m_impl->ReadWithOffset(buffer, wanted, offset);
    if (result < 0) {
        Print("ReadWithOffset error: %d\n", errno);
        return result;
    }
    RestoreHeaderBytes(buffer, result, offset);
    return result;
}

int FileStreamImpl::Write(const void* buffer, int length) {
    if (m_impl == nullptr) return -1;
    if (m_blocked) {
        m_errorCode = kErrorBlocked;
        return -1;
    }
    const int result = m_impl->Write(buffer, length);
    if (result >= 0) {
        m_position += result;
        if (m_position > GetSize()) m_size.store(m_position);
    }
    m_errorCode = kErrorNone;
    return result;
}

bool FileStreamImpl::Seek(int offset, int origin) {
    if (m_impl == nullptr) return false;
    if (m_blocked) {
        m_errorCode = kErrorBlocked;
        return false;
    }
    if (origin == 0) {
        m_position = offset;
    } else if (origin == 1) {
        m_position += offset;
    } else if (origin == 2) {
        m_position = GetSize() + offset;
    }
    const bool moved = m_impl->Seek(offset, origin);
    m_errorCode = kErrorNone;
    return moved;
}

int FileStreamImpl::Tell() {
    return m_impl != nullptr ? m_impl->Tell() : -1;
}

int FileStreamImpl::Peek(void* buffer, int length) {
    if (m_impl == nullptr) return -1;
    if (m_blocked) {
        m_errorCode = kErrorBlocked;
        return -1;
    }
    const int remembered = Tell();
    const int result = Read(buffer, length);
    Seek(remembered, 0);
    m_errorCode = kErrorNone;
    return result;
}

bool FileStreamImpl::ReadASync(void* buffer, int length, int offset, ReadCallback callback, void* userData) {
    return ReadASyncThread::Get().Enqueue(this, buffer, length, offset, callback, userData);
}

}  // namespace ovf
