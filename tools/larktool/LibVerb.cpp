#include "tools/larktool/LibVerb.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <unordered_set>

#include "master_libs/Kesto/core/String.h"
#include "master_libs/Kesto/stream/IStream.h"
#include "master_libs/Kesto/stream/LibFormat.h"
#include "master_libs/Kesto/stream/LibStreamFactory.h"
#include "master_libs/Kesto/stream/LzmaCodec.h"
#include "master_libs/Kesto/stream/StreamUtil.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/VerbUtil.h"

namespace larktool {

namespace {

using kesto::stream::LibEntry;

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

bool LoadIndex(const std::string& path, std::string& image, std::vector<LibEntry>& entries, std::string& error) {
    if (kesto::stream::IsDirectory(path) != 0 || !ReadFileBytes(path, image)) {
        error = "cannot read " + path;
        return false;
    }
    if (image.size() > UINT32_MAX ||
        !kesto::stream::ReadLibraryIndex(Bytes(image), static_cast<uint32_t>(image.size()), entries)) {
        error = path + ": not a valid library";
        return false;
    }
    return true;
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
    std::vector<kesto::stream::LibSource> sources;
    std::unordered_set<kesto::String> seen;
    for (const std::string& file : files) {
        std::string name = file;
        while (name.rfind("./", 0) == 0) name.erase(0, 2);
        if (!IsSafeEntryName(name)) return Fail("entry name must be a relative path inside the folder: " + file);
        // Lookups ignore case, so a second spelling could never be served.
        if (!seen.insert(kesto::String(name)).second) return Fail("duplicate entry name (case ignored): " + name);
        kesto::stream::LibSource source;
        source.name = name;
        source.pack = pack;
        if (kesto::stream::IsDirectory(file) != 0 || !ReadFileBytes(file, source.bytes)) {
            return Fail("cannot read " + file);
        }
        sources.push_back(std::move(source));
    }
    std::string image, error;
    if (!kesto::stream::WriteLibrary(sources, image, error)) return Fail(error);
    if (!WriteFileBytes(out, image)) return Fail("cannot write " + out);
    return 0;
}

int LibList(const std::vector<std::string>& args) {
    if (args.size() != 2) return Fail("usage: larktool lib list LIB");
    std::string image, error;
    std::vector<LibEntry> entries;
    if (!LoadIndex(args[1], image, entries, error)) return Fail(error);
    std::string listing;
    for (const LibEntry& entry : entries) {
        uint32_t unpacked = entry.length;
        const uint8_t* at = Bytes(image) + entry.offset;
        if (kesto::stream::IsPackedEntry(at, entry.length) &&
            !kesto::stream::ReadLzmaSize(at, entry.length, unpacked)) {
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
    std::string image, error;
    std::vector<LibEntry> entries;
    if (!LoadIndex(args[1], image, entries, error)) return Fail(error);
    // Check every name before writing anything.
    for (const LibEntry& entry : entries) {
        if (!IsSafeEntryName(entry.name))
            return Fail(args[1] + ": unsafe entry name '" + Printable(entry.name) + "'");
    }
    const std::filesystem::path root(args[2]);
    for (const LibEntry& entry : entries) {
        const uint8_t* at = Bytes(image) + entry.offset;
        uint32_t declared = 0;
        if (kesto::stream::IsPackedEntry(at, entry.length) &&
            !kesto::stream::ReadLzmaSize(at, entry.length, declared)) {
            return Fail(args[1] + ": entry '" + Printable(entry.name) + "' has a damaged packed header");
        }
        // Read through the same stream the game gets for the entry.
        std::unique_ptr<kesto::stream::IStream> stream(
            kesto::stream::LibStreamFactory::MakeEntryStream(at, entry.length, kesto::String(entry.name)));
        std::string content;
        stream->Start();
        if (stream->Size() != 0) {
            const uint8_t* mapped = stream->Map(stream->Size(), false);
            if (mapped == nullptr)
                return Fail(args[1] + ": entry '" + Printable(entry.name) + "' does not unpack");
            content.assign(reinterpret_cast<const char*>(mapped), stream->Size());
            stream->Unmap();
        }
        stream->Finish();
        const std::filesystem::path target = root / entry.name;
        std::error_code ec;
        std::filesystem::create_directories(target.parent_path(), ec);
        if (ec || !WriteFileBytes(target.string(), content)) return Fail("cannot write " + target.string());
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
