#pragma once
// "packs.dat": the list of installed content packs in the cache folder. The
// pack installer owns the format; this is the least of it that the pack
// list needs, all integers little-endian:
//   "LPKS", u32 format 1, u32 count, then per pack: u16 name length, name,
//   u32 version, i32 id, i32 kind, u16 end year, u8 end month, u8 end day,
//   u8 flags (bit 0 installed, bit 1 enabled).

#include <cstdint>
#include <vector>

#include "game/online/Pack.h"

namespace game {
namespace DLC {

// The packs of a list file; false (and no packs) when the bytes are not a
// whole list: a wrong mark or format, a count or name past the end, a byte
// left over, an empty name or a month or day out of range.
bool ReadPackList(const std::vector<uint8_t>& bytes, std::vector<Pack>& packs);
// The list file of `packs`; false when a name is empty or longer than 65535
// bytes, or a date does not fit.
bool WritePackList(const std::vector<Pack>& packs, std::vector<uint8_t>& bytes);

}  // namespace DLC
}  // namespace game
