/*
 * Answers each text call with a fixed value and keeps no state, so one object, built on the first
 * NullFontText call, can serve every caller.
 */
#include "game/contracts/FontText.h"

namespace game {

std::string NoFontText::GetFontName(int, int) {
    return std::string();
}
bool NoFontText::HasFont(const std::string&) {
    return false;
}
// One, not zero, leaves a size multiplied or divided by it unchanged.
float NoFontText::GetSizeFactor(const std::string&) {
    return 1.0f;
}
void NoFontText::SetFontScale(const std::string&, float) {}
// The caller's TextLines is left untouched, so lines from an earlier wrap stay in it.
bool NoFontText::WrapText(const std::string&, float, TextLines&, const std::string&, bool) {
    return false;
}
float NoFontText::GetStringWidthScaled(const std::string&, const std::string&, int, float) {
    return 0.0f;
}
void NoFontText::DrawString(const std::string&, const std::string&, const TextDraw&) {}
void NoFontText::DrawWrappedText(const std::string&, const TextLines&, const TextDraw&) {}
void NoFontText::ResetFontColour(const std::string&) {}

IFontText& NullFontText() {
    static NoFontText fonts;
    return fonts;
}

}  // namespace game
