#pragma once
// Small text rules of entity members: animation numbers and sprite paths.

#include <cstdint>
#include <string>

// The unsigned value that "%x" scanning reads from the start of `text`
// (leading blanks, a sign and a "0x" prefix allowed); 0 when nothing reads.
uint32_t ParseHex(const char* text);

// The animation number of a sprite reference's animation text: when the
// second character is 'x', the hexadecimal number after the "0x" prefix and
// at most one separator ("0x1a" and "0x?1a" are 26); otherwise the decimal
// number at its start (leading blanks and a sign allowed), 0 when there is none.
int ParseAnimationNumber(const std::string& text);

// A ".sprite" path in "sprites/" or "fonts/" as its packed sprite file name:
// the name between folder and extension with the extension ".bsprite"
// ("sprites/ui/icon.sprite" is "ui/icon.bsprite"). Any other path unchanged.
std::string ToBinarySpritePath(const std::string& path);
