#include "tools/larktool/LibVerb.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "master_libs/Kesto/core/String.h"
#include "master_libs/Kesto/stream/LibFormat.h"
#include "master_libs/Kesto/stream/LzmaCodec.h"
#include "master_libs/Kesto/stream/StreamUtil.h"
#include "tools/larktool/LibFileWriter.h"
#include "tools/larktool/VerbUtil.h"

namespace larktool {

namespace {

using kesto::stream::LibEntry;

// A library file mapped read-only: the index is read in place; entries are read
// with pread or copied by the kernel, so they never become resident here.
class MappedLibrary {
public:
    ~MappedLibrary() {
        if (m_data != nullptr) ::munmap(const_cast<uint8_t*>(m_data), m_size);
        if (m_fd >= 0) ::close(m_fd);
    }
    bool Open(const std::string& path, std::string& error) {
        m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (m_fd < 0 || ::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            error = "cannot read " + path;
            return false;
        }
        if (static_cast<uint64_t>(st.st_size) > UINT32_MAX || st.st_size < 4) {
            error = path + ": not a valid library";
            return false;
        }
        m_size = static_cast<std::size_t>(st.st_size);
        void* at = ::mmap(nullptr, m_size, PROT_READ, MAP_PRIVATE, m_fd, 0);
        if (at == MAP_FAILED) {
            error = "cannot read " + path;
            return false;
        }
        m_data = static_cast<const uint8_t*>(at);
        if (!kesto::stream::ReadLibraryIndex(m_data, static_cast<uint32_t>(m_size), m_entries)) {
            error = path + ": not a valid library";
            return false;
        }
        return true;
    }
    const uint8_t* Data() const { return m_data; }
    // Reads bytes of the file without touching the mapping, so entries never
    // become resident in this process; false on an error or a short read.
    bool ReadAt(uint32_t offset, std::size_t length, uint8_t* out) const {
        while (length > 0) {
            const ssize_t n = ::pread(m_fd, out, length, static_cast<off_t>(offset));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            out += n;
            offset += static_cast<uint32_t>(n);
            length -= static_cast<std::size_t>(n);
        }
        return true;
    }
    // The first bytes of an entry, enough for a packed entry's header.
    bool ReadHead(const LibEntry& entry, uint8_t (&head)[kesto::stream::kLzmaHeaderSize],
                  uint32_t& got) const {
        got = entry.length < sizeof head ? entry.length : static_cast<uint32_t>(sizeof head);
        return ReadAt(entry.offset, got, head);
    }
    int Fd() const { return m_fd; }
    const std::vector<LibEntry>& Entries() const { return m_entries; }

private:
    int m_fd = -1;
    const uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    std::vector<LibEntry> m_entries;
};

// Writes one stored entry, copied by the kernel from the library file.
bool WriteEntryFile(const std::string& path, const MappedLibrary& lib, const LibEntry& entry) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok = true;
    loff_t from = entry.offset;
    std::size_t left = entry.length;
    while (ok && left > 0) {
        const ssize_t n = ::copy_file_range(lib.Fd(), &from, fd, nullptr, left, 0);
        if (n > 0) {
            left -= static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // No kernel copy here (or an early end): write the mapped bytes.
            const std::size_t done = entry.length - left;
            ok = kesto::stream::WriteAll(fd, lib.Data() + entry.offset + done, left);
            left = 0;
        }
    }
    return ::close(fd) == 0 && ok;
}

int LibCreate(const std::vector<std::string>& args) {
    std::string out;
    bool pack = false;
    bool solid = false;
    std::vector<std::string> files;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--lzma") {
            pack = true;
        } else if (args[i] == "--solid") {
            solid = true;
        } else if (out.empty()) {
            out = args[i];
        } else {
            files.push_back(args[i]);
        }
    }
    if (out.empty()) return Fail("lib create: missing OUT.lib");
    std::vector<std::string> names;
    names.reserve(files.size());
    std::unordered_set<kesto::String> seen;
    for (const std::string& file : files) {
        std::string name = file;
        while (name.rfind("./", 0) == 0) name.erase(0, 2);
        if (!IsSafeEntryName(name))
            return Fail("entry name must be a relative path inside the folder: " + file);
        // Lookups ignore case, so a second spelling could never be served.
        if (!seen.insert(kesto::String(name)).second)
            return Fail("duplicate entry name (case ignored): " + name);
        names.push_back(std::move(name));
    }
    // Entries go to the file one by one: memory holds at most one of them.
    LibFileWriter writer;
    std::string error;
    if (!writer.Open(out, names, error, solid)) return Fail(error);
    for (const std::string& file : files) {
        if (!writer.AddFile(file, pack, error)) return Fail(error);
    }
    if (!writer.Finish(error)) return Fail(error);
    return 0;
}

int LibList(const std::vector<std::string>& args) {
    if (args.size() != 2) return Fail("usage: larktool lib list LIB");
    std::string error;
    MappedLibrary lib;
    if (!lib.Open(args[1], error)) return Fail(error);
    std::string listing;
    uint32_t lastBlock = 0;
    for (const LibEntry& entry : lib.Entries()) {
        if (entry.solid) {
            // A block's packed size is listed with its first piece, so the
            // column adds up to the library's data.
            const uint32_t stored = entry.offset != lastBlock ? entry.length : 0;
            lastBlock = entry.offset;
            listing += Printable(entry.name) + "\t" + std::to_string(stored) + "\t" +
                       std::to_string(entry.pieceLength) + "\n";
            continue;
        }
        uint32_t unpacked = entry.length;
        uint8_t head[kesto::stream::kLzmaHeaderSize];
        uint32_t got = 0;
        if (!lib.ReadHead(entry, head, got)) return Fail("cannot read " + args[1]);
        if (kesto::stream::IsPackedEntry(head, got) && !kesto::stream::ReadLzmaSize(head, got, unpacked)) {
            return Fail(args[1] + ": entry '" + Printable(entry.name) + "' has a damaged packed header");
        }
        // A name with a tab or line break would break the row.
        listing += Printable(entry.name) + "\t" + std::to_string(entry.length) + "\t" +
                   std::to_string(unpacked) + "\n";
    }
    std::fputs(listing.c_str(), stdout);
    return 0;
}

// What the decoding thread hands the writer, in entry order: a stored entry
// to copy, or unpacked bytes of an entry (pieces of one entry follow each
// other, the first opens its file, the last closes it), or a failure.
struct Unpacked {
    std::size_t entry = 0;
    bool stored = false;
    bool failed = false;
    bool first = true;
    bool last = true;
    std::shared_ptr<const std::vector<uint8_t>> buffer;  // holds `data`
    const uint8_t* data = nullptr;
    std::size_t length = 0;
};

// A queue bounded by the bytes it holds (one item of any size always fits),
// so decoding runs ahead of the writes by at most that much.
class UnpackedQueue {
public:
    explicit UnpackedQueue(std::size_t limit) : m_limit(limit) {}
    // False when the reader stopped.
    bool Push(Unpacked item) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_room.wait(lock, [&] { return m_stopped || m_items.empty() || m_bytes + item.length <= m_limit; });
        if (m_stopped) return false;
        m_bytes += item.length;
        m_items.push_back(std::move(item));
        m_ready.notify_one();
        return true;
    }
    Unpacked Pop() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_ready.wait(lock, [&] { return !m_items.empty(); });
        Unpacked item = std::move(m_items.front());
        m_items.pop_front();
        m_bytes -= item.length;
        m_room.notify_one();
        return item;
    }
    void Stop() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopped = true;
        m_room.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready, m_room;
    std::deque<Unpacked> m_items;
    std::size_t m_bytes = 0;
    std::size_t m_limit;
    bool m_stopped = false;
};

constexpr std::size_t kUnpackChunk = 1u << 20;
constexpr std::size_t kQueueBytes = 32u << 20;

using Block = std::shared_ptr<std::vector<uint8_t>>;

// The unpacked content of a block; null when it does not unpack.
Block UnpackBlock(const MappedLibrary& lib, uint32_t offset, uint32_t length) {
    uint32_t size = 0;
    if (!kesto::stream::ReadLzmaSize(lib.Data() + offset, length, size)) return nullptr;
    auto block = std::make_shared<std::vector<uint8_t>>(size);
    if (!kesto::stream::LzmaUnpack(lib.Data() + offset, length, block->data(), size)) return nullptr;
    return block;
}

// Unpacks a library's blocks on a few threads, a few blocks ahead of the one
// asked for, handing them out in the order they are first used.
class BlockUnpacker {
public:
    static constexpr std::size_t kThreads = 2;
    static constexpr std::size_t kAhead = 3;

    explicit BlockUnpacker(const MappedLibrary& lib) : m_lib(lib) {
        for (std::size_t i = 0; i < lib.Entries().size(); ++i) {
            const LibEntry& entry = lib.Entries()[i];
            if (entry.solid && m_jobOf.try_emplace(entry.offset, m_jobs.size()).second) m_jobs.push_back(i);
        }
        m_blocks.resize(m_jobs.size());
        m_done.assign(m_jobs.size(), false);
        for (std::size_t t = 0; t < kThreads && t < m_jobs.size(); ++t)
            m_threads.emplace_back([this] { Work(); });
    }
    ~BlockUnpacker() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopped = true;
        }
        m_changed.notify_all();
        for (std::thread& t : m_threads) t.join();
    }
    // The block of a piece, null when it does not unpack.
    Block Get(const LibEntry& entry) {
        const auto found = m_jobOf.find(entry.offset);
        const std::size_t job = found != m_jobOf.end() ? found->second : 0;
        std::unique_lock<std::mutex> lock(m_mutex);
        if (found == m_jobOf.end() || job < m_wanted) {
            // Used again after later blocks (an index may list pieces in any order).
            lock.unlock();
            return UnpackBlock(m_lib, entry.offset, entry.length);
        }
        m_wanted = job;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_done[job]; });
        return std::move(m_blocks[job]);
    }

private:
    void Work() {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_changed.wait(
                lock, [&] { return m_stopped || (m_next < m_jobs.size() && m_next < m_wanted + kAhead); });
            if (m_stopped) return;
            const std::size_t job = m_next++;
            const LibEntry& entry = m_lib.Entries()[m_jobs[job]];
            lock.unlock();
            Block block = UnpackBlock(m_lib, entry.offset, entry.length);
            lock.lock();
            m_blocks[job] = std::move(block);
            m_done[job] = true;
            m_changed.notify_all();
        }
    }

    const MappedLibrary& m_lib;
    std::unordered_map<uint32_t, std::size_t> m_jobOf;  // block offset -> job
    std::vector<std::size_t> m_jobs;                    // the first entry of each block
    std::vector<Block> m_blocks;
    std::vector<bool> m_done;
    std::size_t m_next = 0;    // the next job a thread takes
    std::size_t m_wanted = 0;  // the job the decoding thread waits for or uses
    bool m_stopped = false;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::thread> m_threads;
};

// Decodes every entry in order into the queue; stops at the first failure
// (after handing it on) or when the writer stops.
void DecodeEntries(const MappedLibrary& lib, const std::vector<bool>& packed, UnpackedQueue& queue) {
    const std::vector<LibEntry>& entries = lib.Entries();
    BlockUnpacker unpacker(lib);
    Block block;
    uint32_t blockOffset = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const LibEntry& entry = entries[i];
        Unpacked item;
        item.entry = i;
        if (entry.solid) {
            if (!block || blockOffset != entry.offset) {
                block = unpacker.Get(entry);
                blockOffset = entry.offset;
            }
            if (!block) {
                item.failed = true;
                queue.Push(std::move(item));
                return;
            }
            item.buffer = block;
            item.data = block->data() + entry.pieceOffset;
            item.length = entry.pieceLength;
            if (!queue.Push(std::move(item))) return;
            continue;
        }
        if (!packed[i]) {
            item.stored = true;
            if (!queue.Push(std::move(item))) return;
            continue;
        }
        // A packed entry goes in chunks: one of any size is never held whole.
        kesto::stream::LzmaDecoder decoder;
        if (entry.length < kesto::stream::kLzmaHeaderSize || !decoder.Init(lib.Data() + entry.offset)) {
            item.failed = true;
            queue.Push(std::move(item));
            return;
        }
        const uint8_t* in = lib.Data() + entry.offset + kesto::stream::kLzmaHeaderSize;
        std::size_t inLeft = entry.length - kesto::stream::kLzmaHeaderSize;
        std::size_t outLeft = decoder.UnpackedSize();
        bool first = true;
        do {
            const std::size_t want = outLeft < kUnpackChunk ? outLeft : kUnpackChunk;
            auto chunk = std::make_shared<std::vector<uint8_t>>(want);
            std::size_t filled = 0;
            bool ok = true;
            while (ok && filled < want) {
                std::size_t consumed = 0, produced = 0;
                ok = decoder.Decode(in, inLeft, consumed, chunk->data() + filled, want - filled, produced) &&
                     (consumed > 0 || produced > 0);
                in += consumed;
                inLeft -= consumed;
                filled += produced;
            }
            Unpacked part;
            part.entry = i;
            part.first = first;
            if (!ok) {
                part.failed = true;
                queue.Push(std::move(part));
                return;
            }
            outLeft -= want;
            part.last = outLeft == 0;
            part.data = chunk->data();
            part.length = want;
            part.buffer = std::move(chunk);
            if (!queue.Push(std::move(part))) return;
            first = false;
        } while (outLeft > 0);
    }
}

int LibExtract(const std::vector<std::string>& args) {
    if (args.size() != 3) return Fail("usage: larktool lib extract LIB DIR");
    std::string error;
    MappedLibrary lib;
    if (!lib.Open(args[1], error)) return Fail(error);
    // Check every name and packed header before writing anything. Headers
    // are read, not mapped, so stored entries never become resident here.
    std::vector<bool> packed(lib.Entries().size(), false);
    bool decode = false;
    for (std::size_t i = 0; i < lib.Entries().size(); ++i) {
        const LibEntry& entry = lib.Entries()[i];
        if (!IsSafeEntryName(entry.name)) {
            return Fail(args[1] + ": unsafe entry name '" + Printable(entry.name) + "'");
        }
        if (entry.solid) {
            decode = true;
            continue;
        }
        uint8_t head[kesto::stream::kLzmaHeaderSize];
        uint32_t got = 0, declared = 0;
        if (!lib.ReadHead(entry, head, got)) return Fail("cannot read " + args[1]);
        packed[i] = kesto::stream::IsPackedEntry(head, got);
        decode = decode || packed[i];
        if (packed[i] && !kesto::stream::ReadLzmaSize(head, got, declared)) {
            return Fail(args[1] + ": entry '" + Printable(entry.name) + "' has a damaged packed header");
        }
    }
    // Entries are decoded on a second thread, ahead of the writes here; a
    // library of stored entries only is copied straight.
    UnpackedQueue queue(kQueueBytes);
    std::thread decoding;
    if (decode) decoding = std::thread([&lib, &packed, &queue] { DecodeEntries(lib, packed, queue); });
    const std::filesystem::path root(args[2]);
    std::unordered_set<std::string> folders;
    std::string failure;
    std::string target;
    int fd = -1;
    for (std::size_t done = 0; done < lib.Entries().size() && failure.empty();) {
        Unpacked item;
        if (decode) {
            item = queue.Pop();
        } else {
            item.entry = done;
            item.stored = true;
        }
        const LibEntry& entry = lib.Entries()[item.entry];
        if (item.first) {
            target = (root / entry.name).string();
            const std::string folder = std::filesystem::path(target).parent_path().string();
            if (folders.insert(folder).second) {
                std::error_code ec;
                std::filesystem::create_directories(folder, ec);
                if (ec) {
                    failure = "cannot write " + target;
                    break;
                }
            }
        }
        if (item.failed) {
            if (fd >= 0) ::close(fd);
            fd = -1;
            kesto::stream::RemoveFile(target);
            failure = args[1] + ": entry '" + Printable(entry.name) + "' does not unpack";
            break;
        }
        if (item.stored) {
            if (!WriteEntryFile(target, lib, entry)) failure = "cannot write " + target;
            ++done;
            continue;
        }
        if (item.first) fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        bool ok = fd >= 0 && kesto::stream::WriteAll(fd, item.data, item.length);
        if (item.last && fd >= 0) {
            ok = ::close(fd) == 0 && ok;
            fd = -1;
        }
        if (!ok) {
            if (fd >= 0) ::close(fd);
            fd = -1;
            failure = "cannot write " + target;
            break;
        }
        if (item.last) ++done;
    }
    queue.Stop();
    if (decoding.joinable()) decoding.join();
    if (fd >= 0) ::close(fd);
    if (!failure.empty()) return Fail(failure);
    return 0;
}

}  // namespace

bool IsSafeEntryName(const std::string& name) {
    if (name.empty() || name.front() == '/') return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        const std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == ".." || part.find('\0') != std::string::npos) return false;
        start = end + 1;
    }
    return true;
}

int RunLib(const std::vector<std::string>& args) {
    if (args.empty()) return Fail("usage: larktool lib create|list|extract ...");
    if (args[0] == "create") return LibCreate(args);
    if (args[0] == "list") return LibList(args);
    if (args[0] == "extract") return LibExtract(args);
    return Fail("lib: unknown command '" + args[0] + "'");
}

}  // namespace larktool
