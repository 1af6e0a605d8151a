#pragma once
// A read-only stream over a file's bytes in memory: a file of up to
// kReadLimit bytes is read whole with one read, a larger one memory-mapped.
// The bytes exist from the first Start to the last Finish; Map returns
// addresses inside them, so callers read them in place without a copy of their own.

#include <cstdint>
#include <memory>
#include <string>

#include "master_libs/Kesto/stream/IStream.h"

struct stat;

namespace kesto {
namespace stream {

struct WholeFile;
enum class WholeRead;

class MMapStream : public IStream {
public:
    // The largest file read into memory rather than mapped.
    static constexpr uint32_t kReadLimit = 64 * 1024;

    // Lower-cases the file-name part of `path`. Unnamed until SetName.
    explicit MMapStream(const std::string& path);
    // With `exactName` the path is opened as given, capitals kept (files the
    // game writes itself, named by outside content).
    MMapStream(const std::string& path, bool exactName);
    ~MMapStream() override;

    void Start() override;
    void Finish() override;
    uint32_t Read(void* dest, uint32_t count) override;
    void SeekBeg(uint32_t offset) override;
    void SeekCur(int32_t offset) override;
    uint32_t Tell() override { return m_position; }
    // The mapped bytes at the position; null when not mapped or when fewer
    // than `count` bytes remain.
    const uint8_t* Map(uint32_t count, bool ownBuffer) override;
    void Unmap() override { m_mapped = false; }
    uint32_t Size() override { return m_size; }
    String GetName() const override { return m_name; }
    bool IsOpen() const override { return m_address != nullptr; }
    // True when Start could serve the file: a readable regular file, not
    // empty, under 4 GiB. Reads nothing; Size is the file's from now on,
    // before any Start. The descriptor it opened is kept for the first Start
    // (so that one walks the path once, with a stat, instead of twice), while
    // fewer than kHeldLimit are kept across all streams; it is closed by that
    // Start, a Finish, another Look or the destructor.
    bool Look();
    void SetName(const String& name) { m_name = name; }
    // The file at `path` (its file-name part lower-cased, as a stream opens
    // it) read whole with one open, fstat, read and close, when it is one
    // Look accepts of at most kReadLimit bytes: kRead. kFailed when Look would
    // refuse it or Start would serve nothing; kAsStream for a larger file,
    // which a stream maps.
    static WholeRead ReadSmallFile(std::string path, WholeFile& out);

    // The most descriptors Look keeps at once: streams looked at but not yet
    // started (a resource may hold one for long) never use up the process's.
    static constexpr int kHeldLimit = 16;

private:
    // What tells Start that the path still names, unchanged, the file Look opened.
    struct FileId {
        uint64_t device = 0;
        uint64_t inode = 0;
        int64_t changedSec = 0;
        int64_t changedNsec = 0;
        uint32_t mode = 0;
        uint32_t owner = 0;
        uint32_t group = 0;
        bool operator==(const FileId&) const = default;
    };

    static FileId IdOf(const struct stat& st);
    void UnmapFile();
    // Closes the descriptor Look kept, if any.
    void ReleaseHeld();
    // The descriptor Look kept and the file's size, when the path still names
    // that file unchanged; otherwise -1, the descriptor closed.
    int TakeHeld(uint32_t& size);

    std::string m_path;
    const uint8_t* m_address = nullptr;  // into m_buffer, or the mapping
    std::unique_ptr<uint8_t[]> m_buffer;
    uint32_t m_size = 0;
    uint32_t m_position = 0;
    bool m_mapped = false;
    int m_useCount = 0;
    int m_heldFd = -1;  // opened by Look for the first Start
    FileId m_heldId;
    String m_name;
};

}  // namespace stream
}  // namespace kesto
