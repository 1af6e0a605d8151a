#pragma once
// The packed resource library file (numbers little-endian):
//
//   0          u32      N, the number of entries
//   4          N x u32  offset of each entry's data from the start of the file
//   4 + 4N     N names in entry order, each a u16 length and its bytes
//   after them entry data; entry i runs to offset i+1, the last to the end
//
// An entry longer than 3 bytes that starts with 5D 00 00 80 is packed in the
// LZMA-alone layout; any other entry is stored as is.
//
// Libraries arrive with content packs, so the reader checks the whole index
// before anything is served: the count fits the file, every name lies inside
// it, and offsets start after the names, never decrease and stay inside.
//
// A solid library packs many entries into one LZMA-alone stream (a block), so
// small entries share one dictionary. It opens with a mark no count of the
// first layout can take (that count would not fit in a 4 GiB file):
//
//   0          u32      kSolidLibraryMark
//   4          u32      N, the number of entries
//   8          N x 20   per entry: u32 kind, u32 offset, u32 length,
//                       u32 piece offset, u32 piece length
//   8 + 20N    N names in entry order, each a u16 length and its bytes
//   after them entry data and blocks
//
// Kind 0: the entry is the `length` bytes at `offset` (stored or packed, as
// in the first layout; the piece fields are 0). Kind 1: the `length` bytes at
// `offset` are a block, and the entry is the `piece length` bytes at `piece
// offset` of its unpacked content. The reader checks that every range lies
// after the names and inside the file, that a block's header declares a size
// within the limit and that every piece lies inside that size.

#include <cstdint>
#include <string>
#include <vector>

namespace kesto {
namespace stream {

constexpr uint32_t kSolidLibraryMark = 0x44534B4Cu;  // "LKSD"

struct LibEntry {
    std::string name;
    uint32_t offset = 0;  // the entry's bytes, or for a piece its block's
    uint32_t length = 0;
    bool solid = false;  // a piece of the block at offset
    uint32_t pieceOffset = 0;
    uint32_t pieceLength = 0;
};

// Indexes a library image of either layout; false, with `out` empty, for a
// damaged one.
bool ReadLibraryIndex(const uint8_t* data, uint32_t size, std::vector<LibEntry>& out);

// The index of a solid library for `entries` (names and places, in entry
// order); its size depends on the names only, so it may be written with the
// places left zero to size it first. False, with a message in `error`, for a
// bad name or an index beyond 4 GiB.
bool WriteSolidLibraryIndex(const std::vector<LibEntry>& entries, std::string& out, std::string& error);

// True for the bytes of a packed entry.
bool IsPackedEntry(const uint8_t* bytes, uint32_t length);

struct LibSource {
    std::string name;   // 1 to 65535 bytes
    std::string bytes;  // the unpacked content
    bool pack = false;  // store LZMA-packed
};

// The index of a library (count, data offsets, names) whose entries start at
// `offsets`; with `offsets` empty the offsets are left zero, to size the index
// before the data is placed. False, with a message in `error`, for a name
// that is empty or longer than 65535 bytes.
bool WriteLibraryIndex(const std::vector<std::string>& names, const std::vector<uint32_t>& offsets,
                       std::string& out, std::string& error);

// Whether an entry is stored packed: asked to be, or its content begins like a
// packed entry and would otherwise read back as one.
bool MustPackEntry(const uint8_t* bytes, uint64_t length, bool pack);

// Writes a library. An entry asked to be stored whose bytes happen to begin
// like a packed one is packed instead, so it reads back unchanged. False,
// with a message in `error`, for a bad name or a file beyond 4 GiB.
bool WriteLibrary(const std::vector<LibSource>& entries, std::string& out, std::string& error);

// Writes a solid library: entries of up to `pieceLimit` bytes go in order into
// blocks of about `blockBytes` unpacked bytes each (a block is closed once it
// reaches that size); larger ones are packed alone. `pack` is not consulted:
// every entry is packed. False, with a message, as WriteLibrary.
bool WriteSolidLibrary(const std::vector<LibSource>& entries, uint32_t blockBytes, uint32_t pieceLimit,
                       std::string& out, std::string& error);

}  // namespace stream
}  // namespace kesto
