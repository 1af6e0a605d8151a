#include "master_libs/Kesto/stream/StreamUtil.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "master_libs/Kesto/core/Memory.h"
#include "master_libs/Kesto/stream/IStream.h"
#include "master_libs/Kesto/stream/LittleEndian.h"
#include "master_libs/Kesto/stream/SaveBatch.h"
#include "master_libs/Kesto/stream/SaveCheck.h"

namespace kesto {
namespace stream {

namespace {

// Texts up to this length are read without a heap allocation. One buffer per
// thread: streams are read on the worker thread as well as the main thread.
constexpr uint32_t kStackTextBuffer = 16384;
thread_local char t_textBuffer[kStackTextBuffer];

bool ReadLength(IStream& stream, uint16_t& length) {
    uint8_t bytes[2] = {0, 0};
    length = 0;
    if (stream.Read(bytes, 2) != 2) return false;
    length = LoadU16(bytes);
    return true;
}

void WriteBytes(IStream& stream, const char* text, std::size_t length) {
    const uint16_t n = static_cast<uint16_t>(length & 0xFFFF);
    uint8_t bytes[2];
    StoreU16(bytes, n);
    stream.Write(bytes, 2);
    if (n != 0) stream.Write(text, n);
}

// Reads `length` bytes into a terminated buffer and hands it to `take`.
template <class Take>
bool ReadText(IStream& stream, uint16_t length, Take take) {
    char* buffer = t_textBuffer;
    char* heap = nullptr;
    if (length > kStackTextBuffer - 2) {
        heap = static_cast<char*>(kesto::Malloc(static_cast<std::size_t>(length) + 1));
        if (heap == nullptr) return false;
        buffer = heap;
    }
    const uint32_t got = stream.Read(buffer, length);
    buffer[got] = '\0';
    take(buffer, got);
    kesto::Free(heap);
    return got == length;
}

}  // namespace

bool ReadString(IStream& stream, String& out) {
    uint16_t length = 0;
    const bool haveLength = ReadLength(stream, length);
    if (length == 0) {
        out = static_cast<const char*>(nullptr);
        return haveLength;
    }
    return ReadText(stream, length, [&out](const char* text, uint32_t) { out = text; });
}

bool ReadString(IStream& stream, std::string& out) {
    uint16_t length = 0;
    const bool haveLength = ReadLength(stream, length);
    out.clear();
    if (length == 0) return haveLength;
    return ReadText(stream, length, [&out](const char* text, uint32_t got) { out.assign(text, got); });
}

void SkipString(IStream& stream) {
    uint16_t length = 0;
    ReadLength(stream, length);
    if (length != 0) stream.SeekCur(length);
}

void WriteString(IStream& stream, const String& text) {
    WriteBytes(stream, text.c_str(), text.length());
}

void WriteString(IStream& stream, const std::string& text) {
    WriteBytes(stream, text.data(), text.size());
}

bool FileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

int IsDirectory(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return -1;
    return S_ISDIR(st.st_mode) ? 1 : 0;
}

bool RemoveFile(const std::string& path) {
    return std::remove(path.c_str()) == 0;
}

void LowerCaseFileName(std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t from = (slash == std::string::npos || slash == 0) ? 0 : slash;
    for (std::size_t i = from; i < path.size(); ++i) {
        path[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(path[i])));
    }
}

bool WriteAll(int fd, const void* data, std::size_t length) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (length > 0) {
        const ssize_t n = ::write(fd, bytes, length);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

namespace {

std::atomic<SaveStepHook>& StepHook() {
    static std::atomic<SaveStepHook> hook{nullptr};
    return hook;
}

std::atomic<SyncHook>& SyncedHook() {
    static std::atomic<SyncHook> hook{nullptr};
    return hook;
}

bool Sync(int fd, const std::string& path) {
    const bool ok = ::fsync(fd) == 0;
    if (const SyncHook hook = SyncedHook().load()) hook(path);
    return ok;
}

std::string TemporaryPath(const std::string& path) {
    return path + ".saving";
}

// Opens and fills the temporary file of `path` and starts writing it out,
// so the syncs of a set overlap; -1 (nothing left behind) on failure.
int StartTemporary(const std::string& path, const void* data, std::size_t size) {
    const std::string temp = TemporaryPath(path);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    if (!WriteAll(fd, data, size)) {
        ::close(fd);
        ::unlink(temp.c_str());
        return -1;
    }
    // A hint only: the sync below is what makes the file durable.
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    return fd;
}

// Syncs and closes a temporary from StartTemporary; removes it on failure.
bool FinishTemporary(int fd, const std::string& path) {
    const std::string temp = TemporaryPath(path);
    bool ok = Sync(fd, temp);
    ok = (::close(fd) == 0) && ok;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

// Writes and syncs the temporary file of `path`; removes it on failure.
bool WriteTemporary(const std::string& path, const void* data, std::size_t size) {
    const int fd = StartTemporary(path, data, size);
    return fd >= 0 && FinishTemporary(fd, path);
}

// Whether the regular file at `path` holds exactly these bytes already.
bool HoldsAlready(const std::string& path, const void* data, std::size_t size) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uint64_t>(info.st_size) != size)
        return false;
    std::string held;
    if (!ReadWholeFile(path, held) || held.size() != size) return false;
    return size == 0 || std::memcmp(held.data(), data, size) == 0;
}

// A save of what the file at `path` holds already writes nothing: the file
// is synced where it is (no work when it was durable; a file put there
// without a sync becomes durable) and its folder with the batch.
bool KeepInPlace(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = Sync(fd, path);
    return (::close(fd) == 0) && ok;
}

// The folder part of `path` with its trailing '/', or "./".
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

void SyncFolder(const std::string& folder) {
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        Sync(dir, folder);
        ::close(dir);
    }
}

// This thread's save batch: its depth and the folders waiting for a sync.
struct Batch {
    int depth = 0;
    std::vector<std::string> waiting;
};
thread_local Batch t_batch;

void SyncFolderNow(const std::string& folder) {
    std::erase(t_batch.waiting, folder);
    SyncFolder(folder);
}

// The rename itself is durable once the folder is synced.
void SyncFolderOf(const std::string& path) {
    SyncFolderNow(FolderOf(path));
}

// As SyncFolderOf, or later, when the batch ends.
void SyncFolderOfLater(const std::string& path) {
    if (t_batch.depth == 0) {
        SyncFolderOf(path);
        return;
    }
    const std::string folder = FolderOf(path);
    if (std::find(t_batch.waiting.begin(), t_batch.waiting.end(), folder) == t_batch.waiting.end())
        t_batch.waiting.push_back(folder);
}

}  // namespace

SaveBatch::SaveBatch() {
    ++t_batch.depth;
}

SaveBatch::~SaveBatch() {
    if (--t_batch.depth == 0) SyncWaitingFolders();
}

void SyncWaitingFolders() {
    std::vector<std::string> waiting;
    waiting.swap(t_batch.waiting);
    for (const std::string& folder : waiting) SyncFolder(folder);
}

bool WriteFileAtomically(const std::string& path, const void* data, std::size_t size) {
    if (HoldsAlready(path, data, size) && KeepInPlace(path)) {
        SyncFolderOfLater(path);
        return true;
    }
    if (!WriteTemporary(path, data, size)) return false;
    const std::string temp = TemporaryPath(path);
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    SyncFolderOfLater(path);
    return true;
}

void SetSaveStepHook(SaveStepHook hook) {
    StepHook().store(hook);
}

void SetSyncHook(SyncHook hook) {
    SyncedHook().store(hook);
}

void ReportSaveStep(SaveStep step, const std::string& path) {
    if (const SaveStepHook hook = StepHook().load()) hook(step, path);
}

bool WriteFileSetAtomically(const std::vector<FileContent>& all) {
    for (const FileContent& file : all) {
        // One path a line: a name holding a line break cannot be journalled.
        if (file.path.empty() || file.path.find('\n') != std::string::npos) return false;
    }
    // The files that hold their new content already stay as they are (an
    // unchanged save writes nothing); the set is the others.
    std::vector<FileContent> changed;
    for (const FileContent& file : all) {
        if (HoldsAlready(file.path, file.bytes.data(), file.bytes.size()) && KeepInPlace(file.path)) {
            SyncFolderOfLater(file.path);
        } else {
            changed.push_back(file);
        }
    }
    const std::vector<FileContent>& files = changed;
    if (files.empty()) return true;
    std::string journal;
    for (const FileContent& file : files) journal += file.path + '\n';
    // An earlier set's journal must be gone for good before this set's
    // temporaries appear: a restart would finish them from it.
    SyncWaitingFolders();
    std::vector<int> fds;
    fds.reserve(files.size());
    bool written = true;
    for (const FileContent& file : files) {
        const int fd = StartTemporary(file.path, file.bytes.data(), file.bytes.size());
        if (fd < 0) {
            written = false;
            break;
        }
        fds.push_back(fd);
    }
    if (!written) {
        for (const int fd : fds) ::close(fd);
    } else {
        for (std::size_t i = 0; i < fds.size(); ++i)
            written = FinishTemporary(fds[i], files[i].path) && written;
    }
    if (!written) {
        for (const FileContent& file : files) ::unlink(TemporaryPath(file.path).c_str());
        return false;
    }
    ReportSaveStep(SaveStep::kSetWritten, files.front().path);
    const std::string journalPath = FolderOf(files.front().path) + kFileSetJournal;
    // The journal is durable before the first rename.
    const bool journalled = WriteFileAtomically(journalPath, journal.data(), journal.size());
    SyncWaitingFolders();
    if (!journalled) {
        for (const FileContent& file : files) ::unlink(TemporaryPath(file.path).c_str());
        return false;
    }
    ReportSaveStep(SaveStep::kJournalWritten, files.front().path);
    bool ok = true;
    std::vector<std::string> folders;
    for (const FileContent& file : files) {
        const std::string temp = TemporaryPath(file.path);
        if (std::rename(temp.c_str(), file.path.c_str()) != 0) {
            ::unlink(temp.c_str());
            ok = false;
        } else {
            ReportSaveStep(SaveStep::kRenamed, file.path);
        }
        const std::string folder = FolderOf(file.path);
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
    }
    // Every rename is durable before the journal goes.
    for (const std::string& folder : folders) SyncFolderNow(folder);
    ::unlink(journalPath.c_str());
    SyncFolderOfLater(journalPath);
    return ok;
}

bool FinishFileSet(const std::string& folder) {
    std::string dir = folder;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    const std::string journalPath = dir + kFileSetJournal;
    std::string journal;
    if (!FileExists(journalPath)) return true;
    if (!ReadWholeFile(journalPath, journal)) return false;
    bool ok = true;
    std::size_t start = 0;
    while (start < journal.size()) {
        std::size_t end = journal.find('\n', start);
        if (end == std::string::npos) end = journal.size();
        const std::string path = journal.substr(start, end - start);
        start = end + 1;
        const std::string temp = TemporaryPath(path);
        if (!path.empty() && FileExists(temp)) {
            if (std::rename(temp.c_str(), path.c_str()) != 0) ok = false;
            SyncFolderOf(path);
        }
    }
    if (ok) {
        ::unlink(journalPath.c_str());
        SyncFolderOf(journalPath);
    }
    return ok;
}

std::string KeepAside(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return {};
    for (int n = 1; n < 1000; ++n) {
        const std::string aside = path + ".damaged" + (n == 1 ? std::string() : std::to_string(n));
        if (::lstat(aside.c_str(), &info) == 0) continue;
        if (std::rename(path.c_str(), aside.c_str()) != 0) return {};
        // Its check goes with it: it names the damaged copy's content, and
        // would hold the next file written at `path` for damage.
        const std::string check = path + kCheckSuffix;
        if (::lstat(check.c_str(), &info) == 0) std::rename(check.c_str(), (aside + kCheckSuffix).c_str());
        SyncFolderOf(path);
        return aside;
    }
    return {};
}

bool ReadWholeFile(const std::string& path, std::string& out) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    std::string bytes;
    char chunk[65536];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, n);
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    if (ok) out = std::move(bytes);
    return ok;
}

}  // namespace stream
}  // namespace kesto
