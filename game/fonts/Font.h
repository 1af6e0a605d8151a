#pragma once
// Font: one loaded bitmap font. The glyph sprite's frames hold one frame
// module per glyph, in the order of the glyph table (the code points of the
// ".cod" file, ascending), kGlyphsPerFrame to a frame (a frame counts its
// modules in 8 bits): glyph i is module i % kGlyphsPerFrame of frame
// i / kGlyphsPerFrame. The sprite's first module gives the space width
// and the line height, its first frame module the character spacing (x
// offset) and the line spacing (y offset). Metrics are in sprite units and
// are multiplied by the sprite's current scale when used. The sprite belongs
// to the sprite cache; the font manager counts the font's use of it.

#include <cstdint>
#include <vector>

namespace kesto {
namespace Pellis {
class Sprite;
}
}  // namespace kesto

namespace game {

class Font {
public:
    static constexpr int kGlyphsPerFrame = 255;

    Font() = default;
    virtual ~Font() = default;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Stores the sprite (not owned, not null) and a copy of the code points,
    // reads the four metrics, sets alpha 255 and accent folding off.
    void Init(kesto::Pellis::Sprite* sprite, const std::vector<int>& codes);

    // The glyph to draw for code point `c`: French accents folded while the
    // text manager's language is French (all accents with accent folding,
    // else capitals only), 0x80 as the euro sign, else '?' when the font
    // lacks `c`; when '?' is missing too, the index where its search ended.
    // -1 only for a font without glyphs.
    int GetGlyphIndex(int c) const;
    // Paints the character at (x, y), pixel-aligned, and returns its advance
    // at the sprite's scale; a space (32) paints nothing and advances by the
    // space width.
    float DrawChar(int c, float x, float y);
    // The advance DrawChar would return.
    float GetCharAdvance(int c) const;
    // Line height times the sprite's scale.
    float GetLineHeight() const;
    // The sprite's current scale (x).
    float GetSpriteScale() const;

    // The sprite's draw colour: the colour's red, green and blue (ARGB) with
    // the font's alpha.
    void SetColour(std::uint32_t colour);
    // Stores the alpha clamped to 0..255.
    void SetAlpha(int alpha);
    int GetAlpha() const { return m_alpha; }
    void SetAccentFolding(bool on) { m_accentFolding = on; }
    bool HasAccentFolding() const { return m_accentFolding; }
    void SetScale(float scale) { m_scale = scale; }
    float GetScale() const { return m_scale; }

    kesto::Pellis::Sprite* GetSprite() const { return m_sprite; }
    int GetGlyphCount() const { return static_cast<int>(m_codes.size()); }
    const std::vector<int>& GetGlyphCodes() const { return m_codes; }
    // Unscaled metrics, in sprite units.
    float GetCharSpacing() const { return m_charSpacing; }
    void SetCharSpacing(float spacing) { m_charSpacing = spacing; }
    float GetSpaceWidth() const { return m_spaceWidth; }
    float GetLineSpacing() const { return m_lineSpacing; }
    float GetRawLineHeight() const { return m_lineHeight; }

private:
    // Index of the table entry where the search for `c` ends.
    int Search(int c) const;
    // The glyph's frame and module within it.
    static int GlyphFrame(int index) { return index / kGlyphsPerFrame; }
    static int GlyphModule(int index) { return index % kGlyphsPerFrame; }

    std::vector<int> m_codes;
    kesto::Pellis::Sprite* m_sprite = nullptr;
    int m_alpha = 255;
    float m_charSpacing = 0.0f;
    float m_spaceWidth = 0.0f;
    float m_lineSpacing = 0.0f;
    float m_lineHeight = 0.0f;
    float m_scale = 1.0f;
    bool m_accentFolding = false;
};

}  // namespace game
