/*
 * Text drawing reaches its font services through one process-wide pointer, set by SetFontServices
 * and read by GetFontServices. While none is set, callers get a shared null object that draws
 * nothing and measures every string as 0 wide.
 */
#include "game/core/framework/FontServices.h"

namespace game {

namespace {

IFontServices* g_fonts = nullptr;

}  // namespace

std::string NullFontServices::GetFontName(int, int) {
    return std::string();
}
bool NullFontServices::HasFont(const std::string&) {
    return false;
}
float NullFontServices::GetSizeFactor(const std::string&) {
    return 1.0f;
}
void NullFontServices::SetFontScale(const std::string&, float) {}
bool NullFontServices::WrapText(const std::string&, float, TextLines&, const std::string&, bool) {
    return false;
}
float NullFontServices::GetStringWidthScaled(const std::string&, const std::string&, int, float) {
    return 0.0f;
}
void NullFontServices::DrawString(const std::string&, const std::string&, const TextDraw&) {}
void NullFontServices::DrawWrappedText(const std::string&, const TextLines&, const TextDraw&) {}
void NullFontServices::ResetFontColour(const std::string&) {}

IFontServices& GetFontServices() {
    static NullFontServices null;
    return g_fonts != nullptr ? *g_fonts : null;
}

// The pointer is kept without ownership, so the object must outlive its use here; null brings back
// the null object.
void SetFontServices(IFontServices* fonts) {
    g_fonts = fonts;
}

}  // namespace game
