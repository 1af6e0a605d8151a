#pragma once
// The community state object's small files and texts: the 1,024-byte
// "trophy.sav" record, the 64-byte "profile.sav" record (its password field
// always zero: the key store keeps credentials), the game's trophy list in
// "|" entries and "^" fields, the plain save-file names and whole-file
// writes through a temporary file, a sync and a rename.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ovlive {

constexpr size_t kTrophyFileSize = 1024;
constexpr size_t kTrophyHeaderSize = 15;  // "_Trophy_Header_", no terminator
constexpr size_t kTrophyFlagCount = 1005;
constexpr int32_t kNoTrophyOwner = -1;

struct TrophyRecord {
    std::array<uint8_t, kTrophyFileSize> bytes{};

    bool HeaderMatches() const;
    int32_t Owner() const;
    // Zeroes the record and writes the header with `owner`.
    void Reset(int32_t owner);
    // Writes the header and `owner`, keeping the flags.
    void Stamp(int32_t owner);
};
// The first bytes of a file (at most 1,024) over a zeroed record.
TrophyRecord ReadTrophyRecord(const uint8_t* data, size_t size);
// The 1,005 flags when the header matches and `owner` is the stored one.
std::optional<std::vector<uint8_t>> TrophyFlagsFor(const TrophyRecord& record, int32_t owner);

constexpr size_t kProfileFileSize = 64;
constexpr size_t kProfileHeaderSize = 31;  // with its terminator
constexpr size_t kProfileFieldSize = 16;

// The record of a remembered login: the remember flag's low byte and the
// name cut at 16 bytes; the password field is 16 zero bytes.
std::array<uint8_t, kProfileFileSize> ProfileBytes(int remember, const char* name);
struct Profile {
    bool remember = false;
    std::string name;
};
// False unless the bytes are longer than the header and begin with it.
bool ReadProfileBytes(const uint8_t* data, size_t size, Profile& out);

struct TrophyInfo {
    int32_t id = 0;
    int32_t value = 0;
    std::string text1, text2, text3;
};
struct TrophyList {
    // Only the first 1,005 entries (those a flag can belong to) are kept.
    std::vector<TrophyInfo> entries;
    int count = 0;  // every entry of the text
};
TrophyList ParseTrophyList(const char* text, size_t length);

// Letters, digits, ".", "-" and "_", not empty and not starting with ".".
bool IsPlainFileName(const std::string& name);
// A-Z turned into a-z, nothing else changed.
std::string LowerAscii(std::string text);

// Writes `path` through "<path>.tmp", a sync and a rename, so the file holds
// the old bytes or the new, whole; false when any step failed.
bool WriteFileWhole(const std::string& path, const void* data, size_t length);
// Reads the whole file when it exists and is at most `limit` bytes.
bool ReadFileWhole(const std::string& path, std::vector<uint8_t>& out, size_t limit, const char* mode = "rb");

}  // namespace ovlive
