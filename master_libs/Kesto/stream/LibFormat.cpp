#include "master_libs/Kesto/stream/LibFormat.h"

#include "master_libs/Kesto/stream/ByteReader.h"
#include "master_libs/Kesto/stream/ByteWriter.h"
#include "master_libs/Kesto/stream/LittleEndian.h"
#include "master_libs/Kesto/stream/LzmaCodec.h"

namespace kesto {
namespace stream {

bool IsPackedEntry(const uint8_t* bytes, uint32_t length) {
    return bytes != nullptr && length > 3 && LoadU32(bytes) == kLzmaEntryMark;
}

bool ReadLibraryIndex(const uint8_t* data, uint32_t size, std::vector<LibEntry>& out) {
    out.clear();
    if (data == nullptr) return false;
    ByteReader index(data, size);
    uint32_t count = 0;
    if (!index.U32(count) || !index.CanHold(count, 4)) return false;
    std::vector<uint32_t> offsets(count);
    for (uint32_t& offset : offsets) index.U32(offset);
    std::vector<LibEntry> entries(count);
    for (LibEntry& entry : entries) {
        if (!index.Text16(entry.name)) return false;
    }
    uint64_t previous = index.Position();  // data starts after the names
    for (uint64_t i = 0; i < count; ++i) {
        const uint32_t offset = offsets[i];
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
    ByteWriter w(out);
    w.U32(static_cast<uint32_t>(entries.size()));
    w.Zeros(4 * entries.size());  // the offsets, known once the names are written
    for (const LibSource& entry : entries) w.Text16(entry.name);
    for (std::size_t i = 0; i < stored.size(); ++i) {
        w.PatchU32(4 + 4 * i, static_cast<uint32_t>(out.size()));
        w.Bytes(stored[i].data(), stored[i].size());
    }
    return true;
}

}  // namespace stream
}  // namespace kesto
