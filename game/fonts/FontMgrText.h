#pragma once
// FontMgrText: the font manager as text drawing asks for it (IFontText):
// layout text boxes measure, wrap and draw through it. Calls go to the
// FontMgr instance; while there is none, no font exists and nothing is
// measured or drawn. The game object registers it at start-up.
//
// Wrapped lines are handed out as the exact byte ranges the font manager
// broke the text into (each keeps the space, '|' or line feed it ended at),
// so drawing joins them back into the text and draws its ranges.

#include "game/contracts/FontText.h"

namespace game {

class Font;

class FontMgrText final : public IFontText {
public:
    // Slot 0, 1 and 2 are the template's fonts of slots 0, 1 and 4.
    std::string GetFontName(int slot, int language) override;
    bool HasFont(const std::string& font) override;
    float GetSizeFactor(const std::string& font) override;
    // Sets the scale of the font's sprite; nothing for a missing font.
    void SetFontScale(const std::string& font, float scale) override;
    // Pages of 100 lines; an empty text gives no lines and is still true.
    bool WrapText(const std::string& text, float width, TextLines& lines, const std::string& font,
                  bool anyCharacter) override;
    float GetStringWidthScaled(const std::string& font, const std::string& text, int maxBytes,
                               float size) override;
    float GetLineHeightScaled(const std::string& font, float size) override;
    // The fit flag draws at double size, as the font manager reads it.
    void DrawString(const std::string& font, const std::string& text, const TextDraw& draw) override;
    // The caller placed the block: only the horizontal placement bits apply.
    void DrawWrappedText(const std::string& font, const TextLines& lines, const TextDraw& draw) override;
    void ResetFontColour(const std::string& font) override;
    float GetCharSpacing(const std::string& font) override;
    void SetCharSpacing(const std::string& font, float spacing) override;
    void SetPlainText(bool plain) override;

private:
    static Font* Find(const std::string& font);
};

}  // namespace game
