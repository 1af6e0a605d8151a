#include "tools/larktool/LibVerb.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <unordered_set>

#include "master_libs/Kesto/core/String.h"
#include "master_libs/Kesto/stream/FileStream.h"
#include "master_libs/Kesto/stream/LibFormat.h"
#include "master_libs/Kesto/stream/LzmaCodec.h"
#include "master_libs/Kesto/stream/LzmaStreamConverter.h"
#include "master_libs/Kesto/stream/MemLinkStream.h"
#include "master_libs/Kesto/stream/StreamConverterList.h"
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
    std::vector<std::string> files;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--lzma") {
            pack = true;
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
    if (!writer.Open(out, names, error)) return Fail(error);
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
    for (const LibEntry& entry : lib.Entries()) {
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

int LibExtract(const std::vector<std::string>& args) {
    if (args.size() != 3) return Fail("usage: larktool lib extract LIB DIR");
    std::string error;
    MappedLibrary lib;
    if (!lib.Open(args[1], error)) return Fail(error);
    // Check every name before writing anything.
    for (const LibEntry& entry : lib.Entries()) {
        if (!IsSafeEntryName(entry.name)) {
            return Fail(args[1] + ": unsafe entry name '" + Printable(entry.name) + "'");
        }
    }
    const std::filesystem::path root(args[2]);
    std::unordered_set<std::string> folders;
    for (const LibEntry& entry : lib.Entries()) {
        uint8_t head[kesto::stream::kLzmaHeaderSize];
        uint32_t got = 0;
        if (!lib.ReadHead(entry, head, got)) return Fail("cannot read " + args[1]);
        const std::filesystem::path target = root / entry.name;
        const std::string folder = target.parent_path().string();
        if (folders.insert(folder).second) {
            std::error_code ec;
            std::filesystem::create_directories(folder, ec);
            if (ec) return Fail("cannot write " + target.string());
        }
        if (!kesto::stream::IsPackedEntry(head, got)) {
            if (!WriteEntryFile(target.string(), lib, entry)) return Fail("cannot write " + target.string());
            continue;
        }
        uint32_t declared = 0;
        if (!kesto::stream::ReadLzmaSize(head, got, declared)) {
            return Fail(args[1] + ": entry '" + Printable(entry.name) + "' has a damaged packed header");
        }
        // Streamed from the mapped library into the file: a packed entry of
        // any size is never held whole in memory.
        auto* output = new kesto::stream::FileStream();
        if (!output->Open(target.string(), kesto::stream::FileStream::kWrite)) {
            delete output;
            return Fail("cannot write " + target.string());
        }
        auto* input = new kesto::stream::MemLinkStream(static_cast<const void*>(lib.Data() + entry.offset),
                                                       entry.length, kesto::String(entry.name));
        bool unpacked = false;
        {
            kesto::stream::StreamConverterList list(0x40000, 0x100000);
            list.Add(new kesto::stream::LzmaStreamConverter(input, output));
            unpacked = list.Run();
        }
        if (!unpacked) {
            kesto::stream::RemoveFile(target.string());
            return Fail(args[1] + ": entry '" + Printable(entry.name) + "' does not unpack");
        }
    }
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
