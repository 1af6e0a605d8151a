#pragma once
// The window layout file "level<N>.layers": records of 16-bit little-endian
// signed words, no header. A record is 5 header words (type, id, x, y, n)
// followed by n parameter words. Files can arrive in content packs, so the
// reader checks every count against the bytes there.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace game {

enum LayoutElementType : int {
    kLayoutSprite = 0,
    kLayoutTextBox = 1,
    kLayoutBox = 2,
    kLayoutColourBox = 3,
    kLayoutNested = 4,
    kLayoutTouchZone = 5,
    // A colour box's record with a sprite frame drawn over its rectangle in
    // nine pieces: corners kept, edges and middle stretched. Its colour is the
    // fill drawn when the frame's sprite is missing.
    kLayoutFrame = 6,
};

// A rectangle filled flat or by a framed sprite: the words of both agree.
inline bool IsFilledBox(int type) {
    return type == kLayoutColourBox || type == kLayoutFrame;
}

// Header words of every record.
constexpr int kLayoutWordType = 0;
constexpr int kLayoutWordId = 1;
constexpr int kLayoutWordX = 2;
constexpr int kLayoutWordY = 3;
constexpr int kLayoutWordCount = 4;
constexpr int kLayoutHeaderWords = 5;

// One record as it is stored: header and parameters.
using LayoutRecord = std::vector<std::int16_t>;

// The words a record of `type` needs so every word its operations read is
// there; the header alone for types outside 0-6.
int LayoutMinimumWords(int type);

// "level<number>.layers".
std::string LayoutFileName(int number);

// Reads the records of a file's bytes (an odd last byte is ignored). A
// record shorter than its type's minimum is padded with zeros to it, and its
// count word raised to match. False, with `out` empty and a message in
// `error`, for a negative count or a record running past the end.
bool ReadLayoutRecords(const std::uint8_t* data, std::size_t size, std::vector<LayoutRecord>& out,
                       std::string& error);

// Appends the records' words as they are; false (nothing appended) when a
// record is shorter than its header or its count word does not match its
// length.
bool WriteLayoutRecords(const std::vector<LayoutRecord>& records, std::vector<std::uint8_t>& out);

}  // namespace game
