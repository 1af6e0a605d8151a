#include "master_libs/Kesto/stream/LibFormat.h"

#include "master_libs/Kesto/stream/LzmaCodec.h"

namespace kesto {
namespace stream {

namespace {

uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

void PutU32(std::string& out, std::size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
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
        const uint32_t length = data[at] | (data[at + 1] << 8);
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

bool WriteLibrary(const std::vector<LibSource>& entries, std::string& out, std::string& error) {
    out.clear();
    std::vector<std::string> stored(entries.size());
    uint64_t headerSize = 4 + 4 * static_cast<uint64_t>(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const LibSource& entry = entries[i];
        if (entry.name.empty() || entry.name.size() > 0xFFFF) {
            error = "entry name must be 1 to 65535 bytes: '" + entry.name.substr(0, 64) + "'";
            return false;
        }
        headerSize += 2 + entry.name.size();
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(entry.bytes.data());
        const bool pack = entry.pack || (entry.bytes.size() <= UINT32_MAX &&
                                         IsPackedEntry(bytes, static_cast<uint32_t>(entry.bytes.size())));
        if (entry.bytes.size() > (pack ? GetLzmaSizeLimit() : UINT32_MAX)) {
            error = "entry too large: " + entry.name;
            return false;
        }
        if (pack) {
            if (!LzmaPack(bytes, entry.bytes.size(), stored[i])) {
                error = "cannot pack " + entry.name;
                return false;
            }
        } else {
            stored[i] = entry.bytes;
        }
    }
    uint64_t total = headerSize;
    for (const std::string& s : stored) total += s.size();
    if (total > UINT32_MAX) {
        error = "library would exceed 4 GiB";
        return false;
    }
    out.assign(headerSize, '\0');
    PutU32(out, 0, static_cast<uint32_t>(entries.size()));
    std::size_t at = 4 + 4 * entries.size();
    for (const LibSource& entry : entries) {
        out[at] = static_cast<char>(entry.name.size() & 0xFF);
        out[at + 1] = static_cast<char>(entry.name.size() >> 8);
        out.replace(at + 2, entry.name.size(), entry.name);
        at += 2 + entry.name.size();
    }
    for (std::size_t i = 0; i < stored.size(); ++i) {
        PutU32(out, 4 + 4 * i, static_cast<uint32_t>(out.size()));
        out += stored[i];
    }
    return true;
}

}  // namespace stream
}  // namespace kesto
