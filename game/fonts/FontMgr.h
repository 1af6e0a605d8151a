#pragma once
// FontMgr: the fonts of the current language and the text engine over them.
// Each language has templates in "languagetemplate.data" (TLanguageManager)
// naming six fonts, the font slots 0 to 5, with their stream groups and
// scale; the manager picks the template that fits the screen, loads the six
// fonts (a font named by two slots loads once), reloads them when the
// language changes and refreshes them when a content pack brings language
// data. Slots 2, 3 and 5 are the outline fonts drawn under text that has an
// outline colour: slot 3 under slot 1's font, slot 5 under slot 4's, slot 2
// under any other.
//
// Text is zero-terminated UTF-8; lengths and offsets count bytes. Fonts are
// found by name, without regard to case. Escapes inside texts: '|' is never
// drawn and takes no room (a break opportunity when wrapping); a line feed,
// "#N" and "#n" break the line; "#F1", "#F2", "#F3" + one character draw on
// in black, blue (27, 82, 138) and red ("#F3" also makes the caller's colour
// red); "#C", "#P" + one character, "#D" + three, "#T" + digits and '#' +
// any other character draw nothing. Escapes never read past the text's end.
// Plain texts (SetPlainText) have none: '#' and '|' are characters there.
//
// Measuring and wrapping need no GL: they read the sprite's tables at its
// current scale. Drawing paints the glyph sprites into the sprite batch; the
// frame flushes it. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "master_libs/Kesto/core/CiString.h"
#include "master_libs/Kesto/core/Singleton.h"
#include "master_libs/Kesto/core/String.h"

class CLanguageTemplateEntity;

namespace kesto {
namespace Pellis {
class Sprite;
}
}  // namespace kesto

namespace game {

class Font;
class IFontHost;
struct WrappedTextLayout;

class FontMgr : public Singleton<FontMgr> {
public:
    using FontName = kesto::ci_string;

    static constexpr int kSlotCount = 6;
    static constexpr int kLanguageCount = 10;

    // Anchor flags, for a whole text and, in wrapped drawing, for each line.
    enum Anchor : int {
        kHCenter = 1,  // centred on x
        kVCenter = 2,  // centred on y
        kRight = 8,    // right edge at x (wins over kHCenter)
        kBottom = 32,  // bottom at y (wins over kVCenter)
    };

    // Registers the singleton and fills the no-break set; no fonts yet. It
    // asks `host` (which outlives it) about the screen, the refresh flags and
    // the language setting; without one, the null form.
    FontMgr();
    explicit FontMgr(IFontHost& host);
    // Forgets fonts, slots and templates; gives back no sprite uses.
    ~FontMgr() override;

    // --- Languages and loading ---

    // The chosen template of a language (0..9), cached: of its templates with
    // scaling 0 on a high-resolution screen (else 1), or of all its templates
    // when none has that scaling, the one of the highest priority, the lowest
    // id among equals. Empty when the language has none (not cached).
    std::shared_ptr<CLanguageTemplateEntity> GetLanguageTemplate(int language);
    bool HasLanguage(int language) { return GetLanguageTemplate(language) != nullptr; }
    // Font names of slots 0, 1 and 4 of the language's template; empty when
    // the language has no template.
    std::string GetFontName0(int language);
    std::string GetFontName1(int language);
    std::string GetFontName4(int language);
    // Both languages have templates and their slot-0 font names are equal.
    bool IsSameFontSet(int a, int b);
    // Empties the template cache.
    void ResetLanguageTemplates();

    // Loads the six slots of the language's template; reload 1 first gives
    // back the slot sprites (a sprite nobody else uses leaves the sprite
    // cache) and drops every font. A language without a template uses the
    // first language that has one. False, loading nothing and with a message
    // on stderr, when no language has a template.
    bool LoadLanguageFonts(int language, int reload);
    // Loads one font into a slot (0..5): its sprite (fonts/x.sprite and
    // sprites/x.sprite name x.bsprite) from the sprite cache, its glyph table
    // (x.cod) from the same group. Nothing is loaded when the glyph table is
    // missing or empty, or a font of that name is loaded (the slot then keeps
    // no sprite of its own); without a sprite the slot stays empty.
    void LoadFont(int slot, const std::string& name, const std::string& group, float scale);
    // The code points of a font sprite's glyph table (its name with the first
    // "bsprite" made "cod") in `group`; empty when the name has no "bsprite",
    // the file is missing, counts 0 glyphs or is shorter than its count says.
    static std::vector<int> LoadGlyphCodeTable(const std::string& spriteFileName, const kesto::String& group);

    // Switches the game to a language: without a template nothing changes
    // (but the language-changed flag). Otherwise its texts are loaded, the
    // fonts reloaded (not when the slot-0 fonts of both languages are the
    // same and loaded), the setting stored, and the profile marked for upload
    // when the language changed.
    void SetLanguage(int language);
    // Once per update step: applies the game's "fontTemplatesChanged" (reload
    // the templates from every pack, then the language) and "fontRefresh"
    // (the language again).
    void Update();
    // Set by SetLanguage when asked for another language; never cleared.
    bool HasLanguageChanged() const { return m_languageChanged; }

    // The font of that name, or null.
    Font* GetFont(const FontName& name) const;
    std::size_t GetFontCount() const { return m_fonts.size(); }
    // The sprite a slot loaded, or null (no sprite of its own, or out of range).
    kesto::Pellis::Sprite* GetSlotSprite(int slot) const;
    int GetSlotCount() const { return static_cast<int>(m_slots.size()); }
    // "!?:;%$-+0123456789": no line break before these.
    bool IsNoBreak(int c) const { return m_noBreak.count(c) != 0; }

    // --- Drawing, measuring, wrapping ---

    // Texts are plain (no escapes) until set back; off at start.
    void SetPlainText(bool plain) { m_plainText = plain; }
    bool IsPlainText() const { return m_plainText; }

    // DrawStringRange over the whole text.
    void DrawString(const char* text, float x, float y, int anchor, const FontName& font, int lineFlags,
                    std::uint32_t* colour, std::uint32_t outlineColour, float scale, int doubleSize);
    // Draws the bytes [start, end) (end below 0: the rest of the text) with
    // the anchor (Anchor bits) at (x, y) in the colour (ARGB; "#F3" writes
    // red into it; null draws white), first in the outline font when the
    // outline colour's alpha is not 0, scaled by the font's scale (2.0 with
    // double size) times `scale`. An unknown font draws nothing of its own;
    // line flags have no effect here.
    void DrawStringRange(const char* text, int start, int end, float x, float y, int anchor,
                         const FontName& font, int lineFlags, std::uint32_t* colour,
                         std::uint32_t outlineColour, float scale, int doubleSize);
    // The drawing loop DrawStringRange runs per font; leaves the sprite at
    // the scale it drew with. Painting must have begun with the font's sprite.
    void DrawGlyphs(const char* text, int start, int end, float x, float y, int anchor, const FontName& font,
                    int lineFlags, std::uint32_t* colour, std::uint32_t outlineColour, float scale,
                    int doubleSize);

    // Width of the first line of the first `byteCount` bytes (below 0: all)
    // at the sprite's current scale; "#N" does not end it, a space ending the
    // range is not counted. 0 for an unknown font or no text.
    float GetStringWidth(const char* text, int byteCount, const FontName& font) const;
    // The same at `factor` times the font's scale (1.0 when that is below
    // 0.01); the sprite's scale is left as it was. 1.0 for an unknown font.
    float GetStringWidthScaled(const char* text, int byteCount, const FontName& font, float factor) const;
    // Height of the block of lines in the first `byteCount` bytes: a line
    // height, plus line height and spacing for each line break after which
    // bytes remain. 0 for an unknown font or no text.
    float GetTextHeight(const char* text, int byteCount, const FontName& font) const;
    // Breaks the text into lines of at most `maxWidth` (a word longer than
    // that stays whole, no break before a no-break character), with
    // `paging` 1 into pages of `linesPerPage` lines (below 1: 1), with
    // `charMode` 1 after any character until the line had a space or '|'
    // (texts without spaces). Returns the total height; -1 for no text, an
    // empty text or an unknown font, leaving the layout as it was.
    float WrapText(const char* text, float maxWidth, WrappedTextLayout& layout, const FontName& font,
                   int paging, int linesPerPage, int charMode) const;
    // Draws the wrapped lines (the page from the layout's first line, when
    // paged) from (x, y + the layout's y offset), the block placed by the
    // anchor's vertical bits and each line by its horizontal bits; line flags
    // 2 and 32 move each line down by half or all of its height. All lines
    // share one copy of the colour.
    void DrawWrappedText(const char* text, float x, float y, int unused, int anchor,
                         const WrappedTextLayout& layout, const FontName& font, int lineFlags,
                         int linesPerPage, std::uint32_t colour, std::uint32_t outlineColour, float scale);

private:
    // The font of that name when it has a sprite, else null.
    Font* FindDrawable(const FontName& name) const;
    // The text manager's language (English without one).
    static int CurrentLanguage();
    static void LoadTexts(int language);

    IFontHost& m_host;
    std::map<FontName, std::shared_ptr<Font>> m_fonts;
    std::vector<kesto::Pellis::Sprite*> m_slots;
    std::vector<std::shared_ptr<CLanguageTemplateEntity>> m_templates;
    std::set<int> m_noBreak;
    bool m_languageChanged = false;
    bool m_plainText = false;
};

}  // namespace game
