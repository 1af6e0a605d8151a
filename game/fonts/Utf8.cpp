/*
 * Turns UTF-8 into 16-bit codes one character at a time: the lead byte picks the length, the
 * continuation bytes are checked before the cursor moves over them, and the result goes through
 * the folding of spaces and euro sign.
 */
#include "game/fonts/Utf8.h"

namespace game {

namespace {

bool IsContinuation(unsigned char b) {
    return (b & 0xC0u) == 0x80u;
}

std::uint16_t Fold(std::uint16_t c) {
    if (c == 0x3000 || c == 0x00A0 || c == 9) return 32;
    if (c == 0x20AC) return 0x80;
    return c;
}

}  // namespace

std::uint16_t DecodeUtf8Char(const char*& cursor) {
    const auto* p = reinterpret_cast<const unsigned char*>(cursor);
    const unsigned char lead = p[0];
    if (lead == 0) return 0;
    if (lead < 0xC0) {
        ++cursor;
        return Fold(lead);
    }
    if (lead < 0xE0) {
        // p[1] is read only after p[0] was not the terminator.
        if (!IsContinuation(p[1])) {
            ++cursor;
            return '?';
        }
        cursor += 2;
        return Fold(static_cast<std::uint16_t>(((lead & 0x1Fu) << 6) | (p[1] & 0x3Fu)));
    }
    // A terminator in p[1] ends the test at once, so p[2] is not read past the text.
    if (!IsContinuation(p[1]) || !IsContinuation(p[2])) {
        ++cursor;
        return '?';
    }
    cursor += 3;
    if (lead >= 0xF0) return '?';
    return Fold(static_cast<std::uint16_t>(((lead & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu)));
}

// `position` is a copy, so moving it leaves the caller's pointer alone.
std::uint16_t PeekUtf8Char(const char* position) {
    return DecodeUtf8Char(position);
}

}  // namespace game
