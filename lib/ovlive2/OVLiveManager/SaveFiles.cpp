/*
 * Converts the trophy and profile records to and from bytes, parses the trophy list reply, checks
 * file names, and reads and writes whole files. The record functions work on memory only: their
 * callers fetch the bytes from disk beforehand and hand results to WriteFileWhole. That function
 * replaces a file by renaming a finished copy over it, so a failed write leaves the previous file
 * in place. Nothing here takes a lock, so callers keep writers of the same path apart.
 */
#include "lib/ovlive2/OVLiveManager/SaveFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lib/ovlive2/client/Utility.h"

namespace ovlive {
namespace {

constexpr char kTrophyHeader[] = "_Trophy_Header_";
constexpr char kProfileHeader[] = "_OVLive_Profile_Head_V_0.0.0.1";
// The trophy header is stored without its closing zero (15 bytes), the profile header with it (31
// bytes). These checks tie the texts to the sizes that fix the offsets of all later fields.
static_assert(sizeof(kTrophyHeader) - 1 == kTrophyHeaderSize);
static_assert(sizeof(kProfileHeader) == kProfileHeaderSize);

constexpr size_t kEntryLimit = 255;
constexpr size_t kFieldLimit = 127;

// Writes the owner lowest byte first on any machine: 258 becomes 2, 1, 0, 0. The unsigned copy
// keeps the shifts well defined for a negative owner.
void PutOwner(uint8_t* at, int32_t owner) {
    const uint32_t bits = static_cast<uint32_t>(owner);
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(bits >> (8 * i));
}

// The n-th piece of `text` split at `sep` (empty when absent), cut at `limit`.
std::string Piece(const std::string& text, int n, char sep, size_t limit) {
    size_t start = 0;
    for (int i = 0; i < n; ++i) {
        const size_t next = text.find(sep, start);
        if (next == std::string::npos) return std::string();
        start = next + 1;
    }
    // find returns npos, the largest size_t, when no separator follows, so min then picks the end
    // of the text. In "7^Win^^50" piece 2 is empty and piece 3 is "50".
    const size_t end = std::min(text.find(sep, start), text.size());
    return text.substr(start, std::min(end - start, limit));
}

// Text that does not start with a number, such as an absent piece, gives 0.
int32_t Decimal(const std::string& text) {
    return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
}

}  // namespace

bool TrophyRecord::HeaderMatches() const {
    return std::memcmp(bytes.data(), kTrophyHeader, kTrophyHeaderSize) == 0;
}

int32_t TrophyRecord::Owner() const {
    uint32_t bits = 0;
    // The reverse of PutOwner: 2, 1, 0, 0 gives 258 again.
    for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(bytes[kTrophyHeaderSize + i]) << (8 * i);
    return static_cast<int32_t>(bits);
}

void TrophyRecord::Reset(int32_t owner) {
    bytes.fill(0);
    Stamp(owner);
}

// Leaves the flags alone; Reset is the one that clears them first.
void TrophyRecord::Stamp(int32_t owner) {
    std::memcpy(bytes.data(), kTrophyHeader, kTrophyHeaderSize);
    PutOwner(bytes.data() + kTrophyHeaderSize, owner);
}

TrophyRecord ReadTrophyRecord(const uint8_t* data, size_t size) {
    TrophyRecord record;
    if (data != nullptr) std::memcpy(record.bytes.data(), data, std::min(size, kTrophyFileSize));
    return record;
}

std::optional<std::vector<uint8_t>> TrophyFlagsFor(const TrophyRecord& record, int32_t owner) {
    // No value means the flags are not this owner's, which differs from a vector of zeros, where
    // nothing is unlocked.
    if (!record.HeaderMatches() || record.Owner() != owner) return std::nullopt;
    const auto first = record.bytes.begin() + kTrophyHeaderSize + 4;
    return std::vector<uint8_t>(first, first + kTrophyFlagCount);
}

// Layout: header in bytes 0 to 30, remember in byte 31, name from byte 32, zeros after it. A name
// that fills its field has no closing zero there, so the reader must bound its length.
std::array<uint8_t, kProfileFileSize> ProfileBytes(int remember, const char* name) {
    std::array<uint8_t, kProfileFileSize> bytes{};
    std::memcpy(bytes.data(), kProfileHeader, kProfileHeaderSize);
    bytes[kProfileHeaderSize] = static_cast<uint8_t>(remember & 0xFF);
    if (name != nullptr)
        std::memcpy(bytes.data() + kProfileHeaderSize + 1, name, strnlen(name, kProfileFieldSize));
    return bytes;
}

bool ReadProfileBytes(const uint8_t* data, size_t size, Profile& out) {
    // Reset first, so a false result leaves a default profile and not an earlier one.
    out = Profile();
    // At least 32 bytes are needed, so that the remember byte exists.
    if (data == nullptr || size <= kProfileHeaderSize) return false;
    if (std::memcmp(data, kProfileHeader, kProfileHeaderSize) != 0) return false;
    out.remember = (data[kProfileHeaderSize] & 1) != 0;
    const size_t start = kProfileHeaderSize + 1;
    // A file of exactly 32 bytes has no name part; the test avoids a subtraction below zero and
    // the name comes out empty.
    const size_t room = std::min(kProfileFieldSize, size > start ? size - start : 0);
    const char* name = reinterpret_cast<const char*>(data + start);
    out.name.assign(name, strnlen(name, room));
    return true;
}

// Entries are split at '|' and their fields at '^'. "5^a^b^10^c|6^d" gives two entries; the second
// has id 6, text1 "d", value 0 and its other texts empty.
TrophyList ParseTrophyList(const char* text, size_t length) {
    TrophyList list;
    if (text == nullptr || length == 0) return list;
    size_t start = 0;
    while (true) {
        const void* bar = std::memchr(text + start, '|', length - start);
        const size_t end = bar ? static_cast<size_t>(static_cast<const char*>(bar) - text) : length;
        // Counts every entry, while at most kTrophyFlagCount are kept, so count can exceed
        // entries.size(). A closing '|' is followed by one more, empty entry.
        ++list.count;
        if (list.entries.size() < kTrophyFlagCount) {
            const std::string entry(text + start, std::min(end - start, kEntryLimit));
            TrophyInfo info;
            info.id = Decimal(Piece(entry, 0, '^', kFieldLimit));
            info.text1 = Piece(entry, 1, '^', kFieldLimit);
            info.text2 = Piece(entry, 2, '^', kFieldLimit);
            info.value = Decimal(Piece(entry, 3, '^', kFieldLimit));
            info.text3 = Piece(entry, 4, '^', kFieldLimit);
            list.entries.push_back(std::move(info));
        }
        if (bar == nullptr) break;
        start = end + 1;
    }
    return list;
}

bool IsPlainFileName(const std::string& name) {
    // Refusing a leading dot rules out "." and ".."; the set below has no slash, so a name cannot
    // lead out of its folder.
    if (name.empty() || name[0] == '.') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
               c == '-' || c == '_';
    });
}

std::string LowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool WriteFileWhole(const std::string& path, const void* data, size_t length) {
    // The copy sits in the same folder, so the rename stays within one file system. Its name is
    // fixed per path, so two writers of one path must not overlap.
    const std::string temporary = path + ".tmp";
    const int handle = FileOpen(temporary.c_str(), "wb");
    if (handle == 0) return false;
    // The data must be on disk before the rename; otherwise a power loss could leave the new name
    // on an incomplete file.
    const bool written = FileWrite(data, 1, length, handle) == length && FileSync(handle) == 1;
    FileClose(handle);
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    // The rename itself reaches the disk with its folder.
    const size_t slash = path.rfind('/');
    // "a/b/save.dat" gives "a/b/"; a bare name means the current folder.
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // By now the new file is in place, so a folder that cannot be opened does not turn the result
    // into a failure.
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return true;
}

bool ReadFileWhole(const std::string& path, std::vector<uint8_t>& out, size_t limit, const char* mode) {
    out.clear();
    const int handle = FileOpen(path.c_str(), mode);
    if (handle == 0) return false;
    const long size = FileSize(handle);
    // A negative size means the size could not be had; it is tested before the cast, which would
    // turn it into a huge number.
    const bool fits = size >= 0 && static_cast<unsigned long>(size) <= limit;
    if (fits) {
        out.resize(static_cast<size_t>(size));
        // Shrinks the buffer to what was really read, which lets the return line detect a short
        // read. In that case out still holds the partial bytes, so go by the result and not by the
        // content.
        out.resize(FileRead(out.data(), 1, out.size(), handle));
    }
    FileClose(handle);
    return fits && out.size() == static_cast<size_t>(size);
}

}  // namespace ovlive
