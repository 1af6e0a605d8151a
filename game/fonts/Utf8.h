#pragma once
// The UTF-8 decoder of all text code: one character at a time as a 16-bit
// code point, with the spaces folded and the euro sign moved to 0x80 (the
// fonts list it there). It never reads past a text's terminating zero.

#include <cstdint>

namespace game {

// Reads the character at `cursor` and moves the cursor past it.
// - 0x00..0xBF: one byte, its own value (a stray continuation byte too);
// - 0xC0..0xDF: two bytes; 0xE0..0xFF: three bytes (a four-byte sequence is
//   read as three and its last byte later as a character of its own);
// - a sequence cut short by the terminator or by a byte that does not
//   continue it, and a lead byte of 0xF0 or more, give '?'; the cursor then
//   moves past the lead byte only (past all three bytes for 0xF0 or more);
// - tab, the no-break space and the ideographic space give 32, the euro
//   sign gives 0x80.
// At the terminator it returns 0 and leaves the cursor there.
std::uint16_t DecodeUtf8Char(const char*& cursor);

// The character at `position`, decoded without moving.
std::uint16_t PeekUtf8Char(const char* position);

}  // namespace game
