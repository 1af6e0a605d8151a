#include "master_libs/Kesto/stream/LibFormat.h"

#include "master_libs/Kesto/stream/LittleEndian.h"
#include "master_libs/Kesto/stream/LzmaCodec.h"

namespace kesto {
namespace stream {

namespace {

uint32_t ReadU32(const uint8_t* p) {
    return LoadU32(p);
}

void PutU32(std::string& out, std::size_t at, uint32_t value) {
    StoreU32(reinterpret_cast<uint8_t*>(out.data() + at), value);
}

}  // namespace

bool IsPackedEntry(const uint8_t* bytes, uint32_t length) {
    return bytes != nullptr && length > 3 && ReadU32(bytes) == kLzmaEntryMark;
}

bool ReadLibraryIndex(const uint8_t* data, uint32_t size, std::vector<LibEntry>& out) {
    out.clear();
    if (data == nullptr || size < 4) return false;
    const uint64_t count = ReadU32(data);
    if (4 + 4 * count > size) return false;
    std::vector<LibEntry> entries(count);
    uint64_t at = 4 + 4 * count;
    for (uint64_t i = 0; i < count; ++i) {
        if (at + 2 > size) return false;
        const uint32_t length = LoadU16(data + at);
        at += 2;
        if (at + length > size) return false;
        entries[i].name.assign(reinterpret_cast<const char*>(data + at), length);
        at += length;
    }
    uint64_t previous = at;  // data starts after the names
    for (uint64_t i = 0; i < count; ++i) {
        const uint32_t offset = ReadU32(data + 4 + 4 * i);
        if (offset < previous || offset > size) return false;
        entries[i].offset = offset;
        previous = offset;
    }
    for (uint64_t i = 0; i < count; ++i) {
        const uint32_t end = i + 1 < count ? entries[i + 1].offset : size;
        entries[i].length = end - entries[i].offset;
    }
    out.swap(entries);
    return true;
}

bool MustPackEntry(const uint8_t* bytes, uint64_t length, bool pack) {
    return pack || (length <= UINT32_MAX && IsPackedEntry(bytes, static_cast<uint32_t>(length)));
}

bool WriteLibraryIndex(const std::vector<std::string>& names, const std::vector<uint32_t>& offsets,
                       std::string& out, std::string& error) {
    uint64_t size = 4 + 4 * static_cast<uint64_t>(names.size());
    for (const std::string& name : names) {
        if (name.empty() || name.size() > 0xFFFF) {
            error = "entry name must be 1 to 65535 bytes: '" + name.substr(0, 64) + "'";
            return false;
        }
        size += 2 + name.size();
    }
    if (size > UINT32_MAX) {
        error = "library would exceed 4 GiB";
        return false;
    }
    out.assign(size, '\0');
    PutU32(out, 0, static_cast<uint32_t>(names.size()));
    for (std::size_t i = 0; i < offsets.size() && i < names.size(); ++i) PutU32(out, 4 + 4 * i, offsets[i]);
    std::size_t at = 4 + 4 * names.size();
    for (const std::string& name : names) {
        StoreU16(reinterpret_cast<uint8_t*>(out.data() + at), static_cast<uint16_t>(name.size()));
        out.replace(at + 2, name.size(), name);
        at += 2 + name.size();
    }
    return true;
}

bool WriteLibrary(const std::vector<LibSource>& entries, std::string& out, std::string& error) {
    out.clear();
    std::vector<std::string> names;
    names.reserve(entries.size());
    for (const LibSource& entry : entries) names.push_back(entry.name);
    std::string index;
    if (!WriteLibraryIndex(names, {}, index, error)) return false;
    // Packed entries are packed first: their sizes place everything after them.
    std::vector<std::string> packed(entries.size());
    uint64_t total = index.size();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const LibSource& entry = entries[i];
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(entry.bytes.data());
        const bool pack = MustPackEntry(bytes, entry.bytes.size(), entry.pack);
        if (entry.bytes.size() > (pack ? GetLzmaSizeLimit() : UINT32_MAX)) {
            error = "entry too large: " + entry.name;
            return false;
        }
        if (pack && !LzmaPack(bytes, entry.bytes.size(), packed[i])) {
            error = "cannot pack " + entry.name;
            return false;
        }
        total += pack ? packed[i].size() : entry.bytes.size();
    }
    if (total > UINT32_MAX) {
        error = "library would exceed 4 GiB";
        return false;
    }
    out.swap(index);
    out.reserve(total);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        PutU32(out, 4 + 4 * i, static_cast<uint32_t>(out.size()));
        const bool pack = MustPackEntry(reinterpret_cast<const uint8_t*>(entries[i].bytes.data()),
                                        entries[i].bytes.size(), entries[i].pack);
        out += pack ? packed[i] : entries[i].bytes;
    }
    return true;
}

}  // namespace stream
}  // namespace kesto
