/*
 * Holds the one pointer through which callers reach the font code, and answers with a do-nothing
 * object while none is set, so GetFontText can return a reference without callers testing for
 * null.
 */
#include "game/core/graphics/FontText.h"

namespace game {

namespace {

IFontText* g_fonts = nullptr;

}  // namespace

std::string NullFontText::GetFontName(int, int) {
    return std::string();
}
bool NullFontText::HasFont(const std::string&) {
    return false;
}
float NullFontText::GetSizeFactor(const std::string&) {
    return 1.0f;
}
void NullFontText::SetFontScale(const std::string&, float) {}
bool NullFontText::WrapText(const std::string&, float, TextLines&, const std::string&, bool) {
    return false;
}
float NullFontText::GetStringWidthScaled(const std::string&, const std::string&, int, float) {
    return 0.0f;
}
void NullFontText::DrawString(const std::string&, const std::string&, const TextDraw&) {}
void NullFontText::DrawWrappedText(const std::string&, const TextLines&, const TextDraw&) {}
void NullFontText::ResetFontColour(const std::string&) {}

IFontText& GetFontText() {
    static NullFontText null;
    return g_fonts != nullptr ? *g_fonts : null;
}

// The pointer is stored without ownership: the object must outlive its registration, and null
// brings the do-nothing one back.
void SetFontText(IFontText* fonts) {
    g_fonts = fonts;
}

}  // namespace game
