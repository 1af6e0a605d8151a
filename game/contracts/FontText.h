#pragma once
// What text drawing asks of the font manager: font names by slot and
// language, measuring, wrapping and drawing a string. The session holds the
// font manager's answer; the null form answers: no fonts, nothing measured
// or drawn.

#include <cstdint>
#include <string>
#include <vector>

namespace game {

// Lines a text was wrapped into, with their total height in pixels. Each line
// keeps the space, '|' or line feed it broke at: joined, they give the text.
struct TextLines {
    std::vector<std::string> lines;
    float height = 0.0f;
};

// Placement flags of the text calls: vertical top 0, middle 2, bottom 32;
// horizontal left 0, centre 1, right 8.
constexpr std::uint32_t kTextMiddle = 2;
constexpr std::uint32_t kTextBottom = 32;
constexpr std::uint32_t kTextCentre = 1;
constexpr std::uint32_t kTextRight = 8;

struct TextDraw {
    float x = 0.0f;
    float y = 0.0f;
    std::uint32_t flags = 0;      // placement of the text at (x, y)
    std::uint32_t lineFlags = 0;  // alignment of the lines among themselves
    std::uint32_t colour = 0;     // ARGB
    std::uint32_t colour2 = 0;    // ARGB second colour
    float size = 1.0f;
    bool halfWidthFit = false;  // passed on: the text was shrunk to fit half-width
    float maxHeight = 0.0f;     // wrapped text only
};

class IFontText {
public:
    virtual ~IFontText() = default;

    // The font of slot 0, 1 or 2 in the language; empty for other slots.
    virtual std::string GetFontName(int slot, int language) = 0;
    virtual bool HasFont(const std::string& font) = 0;
    // The font's own size factor; 1 for a missing font.
    virtual float GetSizeFactor(const std::string& font) = 0;
    virtual void SetFontScale(const std::string& font, float scale) = 0;
    // Splits `text` into lines of at most `width` pixels; `anyCharacter`
    // breaks between any two characters. False for a missing font.
    virtual bool WrapText(const std::string& text, float width, TextLines& lines, const std::string& font,
                          bool anyCharacter) = 0;
    // The width of at most `maxBytes` bytes of `text` at `size`; 0 for a
    // missing font.
    virtual float GetStringWidthScaled(const std::string& font, const std::string& text, int maxBytes,
                                       float size) = 0;
    virtual void DrawString(const std::string& font, const std::string& text, const TextDraw& draw) = 0;
    virtual void DrawWrappedText(const std::string& font, const TextLines& lines, const TextDraw& draw) = 0;
    // The height of one line at `size` (as GetStringWidthScaled's); 0 for a
    // missing font.
    virtual float GetLineHeightScaled(const std::string& /*font*/, float /*size*/) { return 0.0f; }
    // The font's colour back to opaque white, keeping its alpha.
    virtual void ResetFontColour(const std::string& font) = 0;
    // The space between characters, in the font's units; 0 and nothing
    // changed for a missing font.
    virtual float GetCharSpacing(const std::string& /*font*/) { return 0.0f; }
    virtual void SetCharSpacing(const std::string& /*font*/, float /*spacing*/) {}
    // While on, texts are plain: '#' and '|' are measured, wrapped and drawn
    // as characters, not read as escapes (the game's texts are not plain).
    virtual void SetPlainText(bool /*plain*/) {}
};

// No fonts: names are empty, nothing is measured, wrapped or drawn (tests
// derive their recorders from it).
class NoFontText : public IFontText {
public:
    std::string GetFontName(int slot, int language) override;
    bool HasFont(const std::string& font) override;
    float GetSizeFactor(const std::string& font) override;
    void SetFontScale(const std::string& font, float scale) override;
    bool WrapText(const std::string& text, float width, TextLines& lines, const std::string& font,
                  bool anyCharacter) override;
    float GetStringWidthScaled(const std::string& font, const std::string& text, int maxBytes,
                               float size) override;
    void DrawString(const std::string& font, const std::string& text, const TextDraw& draw) override;
    void DrawWrappedText(const std::string& font, const TextLines& lines, const TextDraw& draw) override;
    void ResetFontColour(const std::string& font) override;
};

// The null form.
IFontText& NullFontText();

}  // namespace game
