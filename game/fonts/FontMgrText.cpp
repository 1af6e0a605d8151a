/*
 * Translates between a text as separate line strings and the font manager's form, one text with
 * the byte offsets of its line ends. WrapText cuts the text at those ends; DrawWrappedText joins
 * the pieces and rebuilds the layout from their lengths, so a caller may drop trailing lines if it
 * lowers the height to match. Calls that name a font look it up by name each time, and the
 * measuring ones answer with a neutral value when it is missing.
 */
#include "game/fonts/FontMgrText.h"

#include <cstddef>

#include "game/fonts/Font.h"
#include "game/fonts/FontMgr.h"
#include "game/fonts/WrappedTextLayout.h"
#include "master_libs/Pellis/Sprite.h"

namespace game {

namespace {

constexpr int kLinesPerPage = 100;

}  // namespace

// Null for an unknown name and also without a manager. A font found therefore proves that the
// instance exists, which WrapText and GetStringWidthScaled rely on when they use GetInstance()
// unchecked.
Font* FontMgrText::Find(const std::string& font) {
    FontMgr* fonts = FontMgr::GetInstance();
    return fonts != nullptr ? fonts->GetFont(FontMgr::FontName(font.c_str())) : nullptr;
}

std::string FontMgrText::GetFontName(int slot, int language) {
    FontMgr* fonts = FontMgr::GetInstance();
    if (fonts == nullptr) return std::string();
    switch (slot) {
        case 0:
            return fonts->GetFontName0(language);
        case 1:
            return fonts->GetFontName1(language);
        case 2:
            return fonts->GetFontName4(language);
        default:
            return std::string();
    }
}

bool FontMgrText::HasFont(const std::string& font) {
    return Find(font) != nullptr;
}

float FontMgrText::GetSizeFactor(const std::string& font) {
    const Font* f = Find(font);
    return f != nullptr ? f->GetScale() : 1.0f;
}

// The scale is set as given, not multiplied by the font's own. WrapText measures at this scale, so
// it changes where lines break; GetSizeFactor's value puts the sprite back to its normal size.
void FontMgrText::SetFontScale(const std::string& font, float scale) {
    const Font* f = Find(font);
    if (f != nullptr && f->GetSprite() != nullptr) f->GetSprite()->SetScale(scale);
}

bool FontMgrText::WrapText(const std::string& text, float width, TextLines& lines, const std::string& font,
                           bool anyCharacter) {
    // Emptied before the font is looked up, so a failed call leaves no lines of an earlier text.
    lines = TextLines();
    if (Find(font) == nullptr) return false;
    WrappedTextLayout layout;
    const float height = FontMgr::GetInstance()->WrapText(text.c_str(), width, layout, font.c_str(), 1,
                                                          kLinesPerPage, anyCharacter ? 1 : 0);
    // The font is known by now, so a negative height means an empty text: a success without lines.
    if (height < 0.0f) return true;
    std::size_t start = 0;
    // Each end is the offset just past its line, and -1 stands for the rest. "ab cd" broken at its
    // space has the ends 3 and -1, giving "ab " and "cd".
    for (const int end : layout.lineEnds) {
        const std::size_t stop = end < 0 ? text.size() : static_cast<std::size_t>(end);
        lines.lines.push_back(text.substr(start, stop - start));
        start = stop;
    }
    lines.height = height;
    return true;
}

float FontMgrText::GetStringWidthScaled(const std::string& font, const std::string& text, int maxBytes,
                                        float size) {
    if (Find(font) == nullptr) return 0.0f;
    return FontMgr::GetInstance()->GetStringWidthScaled(text.c_str(), maxBytes, font.c_str(), size);
}

float FontMgrText::GetLineHeightScaled(const std::string& font, float size) {
    const Font* f = Find(font);
    if (f == nullptr) return 0.0f;
    float scale = size * f->GetScale();
    // The same fallback as GetStringWidthScaled, so width and height agree: a size of 0 measures
    // at scale 1.0, not as nothing.
    if (scale < 0.01f) scale = 1.0f;
    return f->GetRawLineHeight() * scale;
}

void FontMgrText::DrawString(const std::string& font, const std::string& text, const TextDraw& draw) {
    FontMgr* fonts = FontMgr::GetInstance();
    if (fonts == nullptr) return;
    // A copy, because "#F3" in the text writes red through the pointer and the caller's draw data
    // must stay as it was.
    std::uint32_t colour = draw.colour;
    fonts->DrawString(text.c_str(), draw.x, draw.y, static_cast<int>(draw.flags), font.c_str(),
                      static_cast<int>(draw.lineFlags), &colour, draw.colour2, draw.size,
                      draw.halfWidthFit ? 1 : 0);
}

void FontMgrText::DrawWrappedText(const std::string& font, const TextLines& lines, const TextDraw& draw) {
    FontMgr* fonts = FontMgr::GetInstance();
    if (fonts == nullptr || lines.lines.empty()) return;
    std::string text;
    WrappedTextLayout layout;
    for (const std::string& line : lines.lines) {
        text += line;
        layout.lineEnds.push_back(static_cast<int>(text.size()));
    }
    // The last line runs to the text's end, marked as WrapText's layout marks it: "ab " and "cd"
    // give 3 and 5, then 3 and -1. There is a last line because empty input returned above, which
    // also keeps the division below from dividing by zero.
    layout.lineEnds.back() = -1;
    layout.lineCount = static_cast<int>(lines.lines.size());
    // The font manager gives every line the same height.
    layout.lineHeights.assign(lines.lines.size(), lines.height / static_cast<float>(layout.lineCount));
    layout.totalHeight = lines.height;
    layout.firstLine = 0;
    layout.linesPerPage = kLinesPerPage;
    layout.paging = 1;
    // The caller already moved y by the block's height for its vertical
    // placement; the font manager would move it a second time.
    const int anchor = static_cast<int>(draw.flags) & ~(FontMgr::kVCenter | FontMgr::kBottom);
    fonts->DrawWrappedText(text.c_str(), draw.x, draw.y, static_cast<int>(draw.maxHeight), anchor, layout,
                           font.c_str(), static_cast<int>(draw.lineFlags), kLinesPerPage, draw.colour,
                           draw.colour2, draw.size);
}

void FontMgrText::ResetFontColour(const std::string& font) {
    if (Font* f = Find(font)) f->SetColour(0xFFFFFFFFu);
}

float FontMgrText::GetCharSpacing(const std::string& font) {
    const Font* f = Find(font);
    return f != nullptr ? f->GetCharSpacing() : 0.0f;
}

void FontMgrText::SetCharSpacing(const std::string& font, float spacing) {
    if (Font* f = Find(font)) f->SetCharSpacing(spacing);
}

void FontMgrText::SetPlainText(bool plain) {
    if (FontMgr* fonts = FontMgr::GetInstance()) fonts->SetPlainText(plain);
}

}  // namespace game
