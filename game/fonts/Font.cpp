/*
 * Turns code points into glyphs of a sprite, paints them and gives their advances. GetCharAdvance
 * and DrawChar both go through GetGlyphIndex, which folds accents and then bisects the code table
 * with Search, so a measured character and a painted one agree. Sizes are multiplied by the
 * sprite's scale at each call, so a caller sets that scale first.
 */
#include "game/fonts/Font.h"

#include <algorithm>
#include <cmath>

#include "game/core/framework/StringMgr.h"
#include "master_libs/Pellis/Sprite.h"

namespace game {

namespace {

// French accents: the capitals, and (for fonts with accent folding) the
// small letters too, fold to their base letters.
int FoldCapital(int c) {
    if (c >= 0xC0 && c <= 0xC4) return 'A';
    if (c == 0xC7) return 'C';
    if (c >= 0xC8 && c <= 0xCB) return 'E';
    if (c >= 0xCC && c <= 0xCF) return 'I';
    if (c == 0xD1) return 'N';
    // 0xD7 is left out because it is the multiplication sign, not a letter.
    if ((c >= 0xD2 && c <= 0xD6) || c == 0xD8) return 'O';
    if (c >= 0xD9 && c <= 0xDC) return 'U';
    return c;
}

int FoldAll(int c) {
    if (c >= 0xE0 && c <= 0xE4) return 'a';
    if (c == 0xE7) return 'c';
    if (c >= 0xE8 && c <= 0xEB) return 'e';
    if (c >= 0xEC && c <= 0xEF) return 'i';
    if (c == 0xF1) return 'n';
    if ((c >= 0xF2 && c <= 0xF6) || c == 0xF8) return 'o';
    if (c >= 0xF9 && c <= 0xFC) return 'u';
    return FoldCapital(c);
}

bool IsFrench() {
    const StringMgr* texts = StringMgr::GetInstance();
    return texts != nullptr && texts->GetLanguage() == StringMgr::LANG_FR;
}

}  // namespace

void Font::Init(kesto::Pellis::Sprite* sprite, const std::vector<int>& codes) {
    m_sprite = sprite;
    m_codes = codes;
    const kesto::Pellis::ModuleInfo& first = sprite->GetModule(0);
    m_spaceWidth = first.width;
    m_lineHeight = first.height;
    const kesto::Pellis::FModuleData& firstPlaced = sprite->GetFModule(0, 0);
    m_charSpacing = firstPlaced.x;
    m_lineSpacing = firstPlaced.y;
    m_alpha = 255;
    m_accentFolding = false;
}

// Needs ascending codes. With {32, 63, 65} and c = 64 it ends at index 1, the last code not above
// c; the caller has to compare, since 63 is not 64. An empty table gives 0, which is no valid
// index.
int Font::Search(int c) const {
    std::size_t low = 0;
    std::size_t high = m_codes.size();
    while (high - low > 1) {
        const std::size_t mid = low + (high - low) / 2;
        if (m_codes[mid] <= c) {
            low = mid;
        } else {
            high = mid;
        }
    }
    return static_cast<int>(low);
}

int Font::GetGlyphIndex(int c) const {
    if (m_codes.empty()) return -1;
    // Runs at most twice: the second pass looks for '?' and returns whatever Search gives. The
    // language is asked on each lookup, so a change of language needs no new font.
    for (;;) {
        if (IsFrench()) c = m_accentFolding ? FoldAll(c) : FoldCapital(c);
        if (c == 0x80) c = 0x20AC;
        const int index = Search(c);
        if (m_codes[static_cast<std::size_t>(index)] == c || c == '?') return index;
        c = '?';
    }
}

float Font::GetSpriteScale() const {
    return m_sprite != nullptr ? m_sprite->GetScale().x : 1.0f;
}

float Font::GetCharAdvance(int c) const {
    if (m_sprite == nullptr) return 0.0f;
    if (c == ' ') return m_spaceWidth * GetSpriteScale();
    const int index = GetGlyphIndex(c);
    if (index < 0) return 0.0f;
    const kesto::Pellis::FModuleData& placed = m_sprite->GetFModule(GlyphFrame(index), GlyphModule(index));
    return m_sprite->GetModule(placed.module).width * GetSpriteScale();
}

float Font::DrawChar(int c, float x, float y) {
    if (m_sprite == nullptr) return 0.0f;
    if (c == ' ') return m_spaceWidth * GetSpriteScale();
    const int index = GetGlyphIndex(c);
    if (index < 0) return 0.0f;
    const int frame = GlyphFrame(index);
    const int module = GlyphModule(index);
    // Only the painted position is rounded (10.6 becomes 11). The returned advance keeps its
    // fraction, so rounding errors do not add up along a line.
    m_sprite->PaintFModule(frame, module, std::floor(x + 0.5f), std::floor(y + 0.5f), 0);
    const kesto::Pellis::FModuleData& placed = m_sprite->GetFModule(frame, module);
    return m_sprite->GetModule(placed.module).width * GetSpriteScale();
}

float Font::GetLineHeight() const {
    return m_lineHeight * GetSpriteScale();
}

void Font::SetColour(std::uint32_t colour) {
    if (m_sprite == nullptr) return;
    // The colour's own top byte is dropped: alpha 128 with 0xFF1B528A gives 0x801B528A. SetAlpha
    // does not touch the sprite, so it has to be called before this.
    m_sprite->color =
        kesto::video::Color((static_cast<std::uint32_t>(m_alpha) << 24) | (colour & 0x00FFFFFFu));
}

void Font::SetAlpha(int alpha) {
    m_alpha = std::clamp(alpha, 0, 255);
}

}  // namespace game
