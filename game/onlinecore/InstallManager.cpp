/*
 * Turns a packed LZMA download into a pack's library file and tells whether a pack's files are
 * present. Unpack reads the header first and holds the size it gives against the limits before
 * anything is written. Decode then streams the data through two fixed buffers into a temporary
 * file, which is synced, closed and renamed over the library in that order. An installer holds no
 * state but its folder, while the step hook is shared by all installers.
 */
#include "game/onlinecore/InstallManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "game/onlinecore/Pack.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/LzmaCodec.h"
#include "master_libs/Kesto/stream/StreamUtil.h"

namespace game {
namespace DLC {

namespace {

constexpr std::size_t kInputBuffer = 0x10000;
constexpr std::size_t kOutputBuffer = 0x20000;
// Unpack multiplies the pack's size by this in 64 bits: a pack of size 1000 allows a header size
// of up to 64000.
constexpr uint64_t kMaxExpansion = 64;

void (*g_stepHook)(PackInstaller::UnpackStep) = nullptr;

void Step(PackInstaller::UnpackStep step) {
    if (g_stepHook != nullptr) g_stepHook(step);
}

class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return m_fd; }
    // The member is cleared first, so the destructor can't close the same number again after
    // another open has reused it. A second call does nothing and returns true.
    bool Close() {
        const int fd = m_fd;
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

// Reads up to `length` bytes, again after an interruption; -1 on an error.
ssize_t ReadSome(int fd, uint8_t* out, std::size_t length) {
    for (;;) {
        const ssize_t got = ::read(fd, out, length);
        if (got >= 0 || errno != EINTR) return got;
    }
}

bool ReadFull(int fd, uint8_t* out, std::size_t length) {
    std::size_t at = 0;
    while (at < length) {
        const ssize_t got = ReadSome(fd, out + at, length - at);
        if (got <= 0) return false;
        at += static_cast<std::size_t>(got);
    }
    return true;
}

// Streams the LZMA data of `in` into `out` until `size` bytes were written.
bool Decode(kesto::stream::LzmaDecoder& decoder, int in, int out, uint32_t size) {
    std::vector<uint8_t> input(kInputBuffer), output(kOutputBuffer);
    std::size_t inAt = 0, inEnd = 0;
    uint64_t written = 0;
    bool halfWay = false;
    while (written < size) {
        // At the end of the file both indices become 0 and the decoder runs without input, so
        // output it still holds can come out.
        if (inAt == inEnd) {
            const ssize_t got = ReadSome(in, input.data(), input.size());
            if (got < 0) return false;
            inAt = 0;
            inEnd = static_cast<std::size_t>(got);
        }
        // Capped by what is still missing, so the file never grows past `size`: with 150000 bytes
        // wanted and 131072 written, the next call may produce 18928.
        const std::size_t room = static_cast<std::size_t>(
            std::min<uint64_t>(output.size(), static_cast<uint64_t>(size) - written));
        std::size_t consumed = 0, produced = 0;
        if (!decoder.Decode(input.data() + inAt, inEnd - inAt, consumed, output.data(), room, produced))
            return false;
        // No input left and nothing more decoded: the stream ends short.
        if (inEnd == inAt && produced == 0) return false;
        inAt += consumed;
        if (!kesto::stream::WriteAll(out, output.data(), produced)) return false;
        written += produced;
        if (!halfWay && written * 2 >= size) {
            halfWay = true;
            Step(PackInstaller::UnpackStep::kHalfWay);
        }
    }
    return true;
}

// The bytes free for this process on the file system of `folder`.
bool HasFreeBytes(const std::string& folder, uint64_t bytes) {
    struct statvfs fs {};
    if (::statvfs(folder.c_str(), &fs) != 0) return false;
    return static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize > bytes;
}

// Makes the rename itself durable, which syncing the file alone does not. A failure is not
// reported, and the library is already in place by then.
void SyncFolder(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

InstallManager::InstallManager() : PackInstaller(kesto::System::GetCacheFolder("")) {}

// An empty folder must stay empty: with a slash added it would name the root, and Unpack could no
// longer refuse it.
PackInstaller::PackInstaller(std::string folder) : m_folder(std::move(folder)) {
    if (!m_folder.empty() && m_folder.back() != '/') m_folder += '/';
}

std::string PackInstaller::GetStatePath(const std::string& name) const {
    return GetPackPaths(m_folder, name, 0).state;
}

// Unpack opens this path, built with version 0, while GetDownloadPath passes the pack's own
// version, so the packed path must not depend on the version.
std::string PackInstaller::GetPackedPath(const std::string& name) const {
    return GetPackPaths(m_folder, name, 0).packed;
}

std::string PackInstaller::GetLibraryPath(const Pack& pack) const {
    return GetPackPaths(m_folder, pack.name, pack.version).library;
}

std::string PackInstaller::GetDownloadPath(const Pack& pack) const {
    const PackPaths paths = GetPackPaths(m_folder, pack.name, pack.version);
    return pack.packed != 0 ? paths.packed : paths.library;
}

// Not a pure query: a state file whose download is gone is removed here. Without a state file the
// download isn't looked at.
bool PackInstaller::HasFiles(const Pack& pack) const {
    const std::string state = GetStatePath(pack.name);
    if (!kesto::stream::FileExists(state)) return false;
    if (kesto::stream::FileExists(GetDownloadPath(pack))) return true;
    kesto::stream::RemoveFile(state);
    return false;
}

bool PackInstaller::Unpack(const Pack& pack, const std::function<bool(uint64_t)>& hasSpace) const {
    if (m_folder.empty()) return false;
    Fd in(::open(GetPackedPath(pack.name).c_str(), O_RDONLY | O_CLOEXEC));
    uint8_t header[kesto::stream::kLzmaHeaderSize];
    if (in.Get() < 0 || !ReadFull(in.Get(), header, sizeof(header))) return false;
    uint32_t size = 0;
    if (!kesto::stream::ReadLzmaSize(header, sizeof(header), size)) return false;  // above the engine's limit
    if (size > kMaxExpansion * pack.size || !HasFreeBytes(m_folder, size) || (hasSpace && !hasSpace(size)))
        return false;
    kesto::stream::LzmaDecoder decoder;
    if (!decoder.Init(header)) return false;

    // Beside the library, the temporary file is on the same file system, so the rename swaps the
    // name in one step and existing mappings keep the old file.
    const std::string library = GetLibraryPath(pack), temp = library + ".tmp";
    Fd out(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (out.Get() < 0) return false;
    // Syncing comes before the rename, so the library's name never points to data not yet stored;
    // closing can still report a failed write.
    const bool written = Decode(decoder, in.Get(), out.Get(), size) && ::fsync(out.Get()) == 0 && out.Close();
    if (!written) {
        out.Close();
        ::unlink(temp.c_str());
        return false;
    }
    Step(UnpackStep::kWritten);
    if (::rename(temp.c_str(), library.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    SyncFolder(library);
    Step(UnpackStep::kRenamed);
    return true;
}

void PackInstaller::SetStepHook(void (*hook)(UnpackStep)) {
    g_stepHook = hook;
}

}  // namespace DLC
}  // namespace game
