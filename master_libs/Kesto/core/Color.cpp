/*
 * Defines the named colours as 32-bit ARGB words, all fully opaque with 0xFF in the top byte. The
 * constructor is constexpr and its arguments are constants, so they are ready before any dynamic
 * initialisation runs.
 */
#include "master_libs/Kesto/core/Color.h"

namespace kesto {
namespace video {

const Color Color::DarkGreen(0xFF00AA00);
const Color Color::LightGreen(0xFF55FF55);
const Color Color::White(0xFFFFFFFF);
const Color Color::LightGrey(0xFFBFBFBF);
const Color Color::Green(0xFF00FF00);
const Color Color::LightCyan(0xFF55FFFF);
const Color Color::Yellow(0xFFFFFF00);
// Blue sits in the low byte; GetAsABGR turns this into 0xFFAA0000, the same number as DarkRed, so
// the two orders must not be mixed.
const Color Color::DarkBlue(0xFF0000AA);
const Color Color::LightYellow(0xFFFFFF55);
const Color Color::Grey(0xFF7F7F7F);
const Color Color::LightBlue(0xFF5555FF);
const Color Color::Blue(0xFF0000FF);
const Color Color::Red(0xFFFF0000);
const Color Color::DarkCyan(0xFF00AAAA);
const Color Color::Cyan(0xFF00FFFF);
const Color Color::LightRed(0xFFFF5555);
const Color Color::Black(0xFF000000);
const Color Color::DarkMagenta(0xFFAA00AA);
const Color Color::DarkRed(0xFFAA0000);
const Color Color::DarkYellow(0xFFAAAA00);
const Color Color::LightMagenta(0xFFFF55FF);
const Color Color::DarkGrey(0xFF3F3F3F);
const Color Color::Magenta(0xFFFF00FF);

}  // namespace video
}  // namespace kesto
