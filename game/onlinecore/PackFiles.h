#pragma once
// The files of a content pack in the cache folder; every number is
// little-endian.
//
// Descriptor, 44 bytes (the same bytes in the server's pack list and in the
// state file): eleven u32 words
//   0 version   4 id   8 required level   12 withdrawn   16 kind   20 packed
//   24 checksum head   28 end date (u8 day, u8 month, u16 year)   32 offset
//   36 checksum tail   40 size
// The checksum words are the first 8 bytes of the SHA-256 of the pack's
// `size` bytes (head bytes 0-3, tail bytes 4-7, each read little-endian).
//
// State file NAME.mtd, 56 bytes: u16 format 2, u16 descriptor size 44, the
// descriptor, u16 downloaded, u16 installed, u32 received bytes.
//
// Pack list "packs.dat": per pack a u8 length n and n bytes of name, with no
// header and no terminator; a length of 0 is skipped.
//
// Packed download NAME.lzm (LZMA-alone), and the library NAME.VERSION.pak.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace game {
namespace DLC {

// A calendar day; month 1..12.
struct PackDate {
    int year = 0;
    int month = 0;
    int day = 0;
};

struct PackInfo {
    uint32_t version = 0;
    uint32_t id = 0;
    uint32_t requiredLevel = 0;
    uint32_t withdrawn = 0;
    uint32_t kind = 0;
    uint32_t packed = 0;
    uint32_t checksumHead = 0;
    PackDate endDate;  // the first day the pack is no longer valid
    uint32_t offset = 0;
    uint32_t checksumTail = 0;
    uint32_t size = 0;

    bool HasChecksum() const { return checksumHead != 0 || checksumTail != 0; }
};

constexpr std::size_t kPackInfoSize = 44;
constexpr std::size_t kPackStateSize = 56;
constexpr uint16_t kPackStateFormat = 2;

void WritePackInfo(const PackInfo& info, uint8_t* out);  // kPackInfoSize bytes
PackInfo ReadPackInfo(const uint8_t* in);                // kPackInfoSize bytes

struct PackState {
    PackInfo info;
    uint16_t downloaded = 0;
    uint16_t installed = 0;
    uint32_t receivedBytes = 0;
};

// False when the bytes are fewer than a state file's or do not start with
// format 2 and descriptor size 44.
bool ReadPackState(const uint8_t* bytes, std::size_t length, PackState& state);
std::vector<uint8_t> WritePackState(const PackState& state);

// A name that may stand in a cache file's name: 1 to 64 of A-Z a-z 0-9 _ . -
// and not starting with '.'.
bool IsValidPackName(const std::string& name);

// The names of a list file in order; a name that is not valid is dropped
// with a log line.
std::vector<std::string> ReadPackNames(const std::vector<uint8_t>& bytes);
// The list file of `names`; a name that is not valid is left out.
std::vector<uint8_t> WritePackNames(const std::vector<std::string>& names);

// The three files of a pack under `folder` (which ends in '/'), names kept
// exactly as given.
struct PackPaths {
    std::string state;    // NAME.mtd
    std::string packed;   // NAME.lzm
    std::string library;  // NAME.VERSION.pak
};
PackPaths GetPackPaths(const std::string& folder, const std::string& name, uint32_t version);

// The checksum words of `length` bytes.
void ComputePackChecksum(const uint8_t* bytes, std::size_t length, uint32_t& head, uint32_t& tail);
// The checksum words of the first `length` bytes of the file at `path`,
// read in pieces; false when the file holds fewer.
bool ComputeFileChecksum(const std::string& path, uint64_t length, uint32_t& head, uint32_t& tail);

}  // namespace DLC
}  // namespace game
