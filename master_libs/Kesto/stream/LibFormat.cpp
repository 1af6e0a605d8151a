/*
 * Converts library images to entry tables and back, for both layouts. ReadLibraryIndex picks the
 * layout from the first number and hands over its table only after the last check passes, so a
 * caller gets a complete table or an empty one. The writers rely on an index whose size follows
 * from the names alone: they build it with zero places to learn where data begins, then place the
 * data. WriteLibrary then patches the offsets in place, while WriteSolidLibrary writes the index a
 * second time. Bounds on numbers read from a file are summed in 64 bits, so a large u32 cannot
 * wrap past a check.
 */
#include "master_libs/Kesto/stream/LibFormat.h"

#include "master_libs/Kesto/stream/LittleEndian.h"
#include "master_libs/Kesto/stream/LzmaCodec.h"

namespace kesto {
namespace stream {

namespace {

uint32_t ReadU32(const uint8_t* p) {
    return LoadU32(p);
}

// Overwrites four bytes in place and does not grow the string, so `out` must already hold `at` + 4
// bytes.
void PutU32(std::string& out, std::size_t at, uint32_t value) {
    StoreU32(reinterpret_cast<uint8_t*>(out.data() + at), value);
}

}  // namespace

// The length test has to come before the load, which touches four bytes; an entry of 0 to 3 bytes
// therefore counts as stored.
bool IsPackedEntry(const uint8_t* bytes, uint32_t length) {
    return bytes != nullptr && length > 3 && ReadU32(bytes) == kLzmaEntryMark;
}

namespace {

// Five u32 fields per entry. Reader and writer both step by this, so a change here changes the
// file layout.
constexpr uint32_t kSolidRecordBytes = 20;

// Reads `count` names from `at`; false when one runs past the end.
bool ReadNames(const uint8_t* data, uint32_t size, uint64_t& at, std::vector<LibEntry>& entries) {
    // The caller sizes `entries` to the count beforehand. On success `at` is left on the first
    // byte after the names, which is the lowest offset data may have.
    for (LibEntry& entry : entries) {
        if (at + 2 > size) return false;
        const uint32_t length = LoadU16(data + at);
        at += 2;
        if (at + length > size) return false;
        entry.name.assign(reinterpret_cast<const char*>(data + at), length);
        at += length;
    }
    return true;
}

bool ReadSolidIndex(const uint8_t* data, uint32_t size, std::vector<LibEntry>& out) {
    // The caller has only made sure of 4 bytes, and the count sits in bytes 4 to 7.
    if (size < 8) return false;
    const uint64_t count = ReadU32(data + 4);
    // This also bounds the allocation below: a damaged count cannot ask for more entries than the
    // file has room to describe.
    if (8 + kSolidRecordBytes * count > size) return false;
    std::vector<LibEntry> entries(count);
    uint64_t at = 8 + kSolidRecordBytes * count;
    if (!ReadNames(data, size, at, entries)) return false;
    const uint64_t dataStart = at;
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t* record = data + 8 + kSolidRecordBytes * i;
        const uint32_t kind = ReadU32(record);
        LibEntry& entry = entries[i];
        entry.offset = ReadU32(record + 4);
        entry.length = ReadU32(record + 8);
        entry.pieceOffset = ReadU32(record + 12);
        entry.pieceLength = ReadU32(record + 16);
        // Offsets need not increase here, unlike in the first layout, because pieces of one block
        // repeat the same offset and length.
        if (kind > 1 || entry.offset < dataStart || uint64_t{entry.offset} + entry.length > size)
            return false;
        entry.solid = kind == 1;
        if (!entry.solid) {
            if (entry.pieceOffset != 0 || entry.pieceLength != 0) return false;
            continue;
        }
        // The piece must lie inside what the block's header declares.
        uint32_t unpacked = 0;
        // Only the header is looked at, so indexing stays cheap; whether the block really unpacks
        // shows when a piece is opened.
        if (!ReadLzmaSize(data + entry.offset, entry.length, unpacked)) return false;
        if (uint64_t{entry.pieceOffset} + entry.pieceLength > unpacked) return false;
    }
    out.swap(entries);
    return true;
}

}  // namespace

bool ReadLibraryIndex(const uint8_t* data, uint32_t size, std::vector<LibEntry>& out) {
    out.clear();
    if (data == nullptr || size < 4) return false;
    if (ReadU32(data) == kSolidLibraryMark) return ReadSolidIndex(data, size, out);
    const uint64_t count = ReadU32(data);
    if (4 + 4 * count > size) return false;
    std::vector<LibEntry> entries(count);
    uint64_t at = 4 + 4 * count;
    if (!ReadNames(data, size, at, entries)) return false;
    uint64_t previous = at;  // data starts after the names
    for (uint64_t i = 0; i < count; ++i) {
        const uint32_t offset = ReadU32(data + 4 + 4 * i);
        // Equal offsets are allowed and give an empty entry, as does an offset equal to the file
        // size. With the single name "a.txt" the names end at 4 + 4 + 2 + 5 = 15, so 15 is the
        // smallest offset accepted.
        if (offset < previous || offset > size) return false;
        entries[i].offset = offset;
        previous = offset;
    }
    // Lengths need the following offset, hence a second pass. Offsets 18 and 28 in a 40-byte file
    // give lengths 10 and 12; the order checked above keeps the subtraction from wrapping.
    for (uint64_t i = 0; i < count; ++i) {
        const uint32_t end = i + 1 < count ? entries[i + 1].offset : size;
        entries[i].length = end - entries[i].offset;
    }
    out.swap(entries);
    return true;
}

bool MustPackEntry(const uint8_t* bytes, uint64_t length, bool pack) {
    // The range test guards the cast: a length of 2^32 + 2 would otherwise be cut to 2.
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
    // Offsets not supplied keep the zeros from the fill above, which is how a sizing call with no
    // offsets works.
    for (std::size_t i = 0; i < offsets.size() && i < names.size(); ++i) PutU32(out, 4 + 4 * i, offsets[i]);
    std::size_t at = 4 + 4 * names.size();
    for (const std::string& name : names) {
        StoreU16(reinterpret_cast<uint8_t*>(out.data() + at), static_cast<uint16_t>(name.size()));
        out.replace(at + 2, name.size(), name);
        at += 2 + name.size();
    }
    return true;
}

// Works in two passes: the first packs and adds up sizes, the second appends the data.
// MustPackEntry is asked again in the second pass and gives the same answer, since its inputs have
// not changed.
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
        // A packed entry is held to the size limit that ReadLzmaSize applies when reading; a
        // stored one only has to fit a u32 length.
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
    // Must precede the second pass, where each offset is narrowed to 32 bits.
    if (total > UINT32_MAX) {
        error = "library would exceed 4 GiB";
        return false;
    }
    out.swap(index);
    out.reserve(total);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // `out` already holds the whole index, so its current size is exactly where this entry's
        // data will start.
        PutU32(out, 4 + 4 * i, static_cast<uint32_t>(out.size()));
        const bool pack = MustPackEntry(reinterpret_cast<const uint8_t*>(entries[i].bytes.data()),
                                        entries[i].bytes.size(), entries[i].pack);
        out += pack ? packed[i] : entries[i].bytes;
    }
    return true;
}

bool WriteSolidLibraryIndex(const std::vector<LibEntry>& entries, std::string& out, std::string& error) {
    // For one entry named "a.txt" this comes to 8 + 20 + 2 + 5 = 35 bytes, whatever its places
    // are.
    uint64_t size = 8 + uint64_t{kSolidRecordBytes} * entries.size();
    for (const LibEntry& entry : entries) {
        if (entry.name.empty() || entry.name.size() > 0xFFFF) {
            error = "entry name must be 1 to 65535 bytes: '" + entry.name.substr(0, 64) + "'";
            return false;
        }
        size += 2 + entry.name.size();
    }
    if (size > UINT32_MAX) {
        error = "library would exceed 4 GiB";
        return false;
    }
    out.assign(size, '\0');
    PutU32(out, 0, kSolidLibraryMark);
    PutU32(out, 4, static_cast<uint32_t>(entries.size()));
    std::size_t at = 8;
    for (const LibEntry& entry : entries) {
        PutU32(out, at, entry.solid ? 1 : 0);
        PutU32(out, at + 4, entry.offset);
        PutU32(out, at + 8, entry.length);
        PutU32(out, at + 12, entry.pieceOffset);
        PutU32(out, at + 16, entry.pieceLength);
        at += kSolidRecordBytes;
    }
    for (const LibEntry& entry : entries) {
        StoreU16(reinterpret_cast<uint8_t*>(out.data() + at), static_cast<uint16_t>(entry.name.size()));
        out.replace(at + 2, entry.name.size(), entry.name);
        at += 2 + entry.name.size();
    }
    return true;
}

// With `blockBytes` 100 and `pieceLimit` 60, entries of 40, 70, 50 and 30 bytes go as follows: 40
// opens a block at piece offset 0, 70 is packed alone and placed at once, 50 lands at piece offset
// 40 and 30 at 90. The block then holds 120 bytes and closes, so its data follows that of the
// 70-byte entry although it was opened earlier. The index keeps entry order regardless.
bool WriteSolidLibrary(const std::vector<LibSource>& entries, uint32_t blockBytes, uint32_t pieceLimit,
                       std::string& out, std::string& error) {
    out.clear();
    std::vector<LibEntry> index(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) index[i].name = entries[i].name;
    std::string head;
    if (!WriteSolidLibraryIndex(index, head, error)) return false;
    std::string data;
    std::string block;
    std::vector<std::size_t> members;  // entries in the open block
    // Offsets count from the start of the file, so the zero-filled `head` must already have its
    // final size.
    auto place = [&](const std::string& packed, std::size_t entry) {
        if (head.size() + data.size() + packed.size() > UINT32_MAX) return false;
        index[entry].offset = static_cast<uint32_t>(head.size() + data.size());
        index[entry].length = static_cast<uint32_t>(packed.size());
        data += packed;
        return true;
    };
    auto closeBlock = [&]() {
        // Tests the members and not the block's bytes, because a block made only of empty entries
        // still has to be placed.
        if (members.empty()) return true;
        std::string packed;
        if (!LzmaPack(reinterpret_cast<const uint8_t*>(block.data()), block.size(), packed)) return false;
        if (!place(packed, members.front())) return false;
        // Only the first member went through `place`; the others take over its range and differ in
        // their piece fields alone.
        for (std::size_t m : members) {
            index[m].offset = index[members.front()].offset;
            index[m].length = index[members.front()].length;
        }
        block.clear();
        members.clear();
        return true;
    };
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string& bytes = entries[i].bytes;
        if (bytes.size() > GetLzmaSizeLimit()) {
            error = "entry too large: " + entries[i].name;
            return false;
        }
        // A small entry that would push the open block past the size limit is packed alone, since
        // ReadSolidIndex refuses a block declaring more than that. The block stays open for later
        // entries.
        if (bytes.size() <= pieceLimit && block.size() + bytes.size() <= GetLzmaSizeLimit()) {
            index[i].solid = true;
            index[i].pieceOffset = static_cast<uint32_t>(block.size());
            index[i].pieceLength = static_cast<uint32_t>(bytes.size());
            block += bytes;
            members.push_back(i);
            if (block.size() >= blockBytes && !closeBlock()) {
                error = "library would exceed 4 GiB";
                return false;
            }
            continue;
        }
        std::string packed;
        if (!LzmaPack(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), packed) ||
            !place(packed, i)) {
            error = "cannot pack " + entries[i].name;
            return false;
        }
    }
    // The last block usually has not reached `blockBytes`, so it is still open here and its
    // members have no offsets yet.
    if (!closeBlock()) {
        error = "library would exceed 4 GiB";
        return false;
    }
    // The names are unchanged, so the new index has the same size as the first and the offsets
    // computed from it hold.
    if (!WriteSolidLibraryIndex(index, head, error)) return false;
    out.swap(head);
    out += data;
    return true;
}

}  // namespace stream
}  // namespace kesto
