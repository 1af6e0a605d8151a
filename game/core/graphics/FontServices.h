#pragma once
// What the game object asks of the font manager: whether a language has its
// fonts, loading them, and the per-step refresh. The game holds no font
// services until the font manager plugs in; it then skips the check, the
// load and the refresh (there are no fonts to miss or to load).

namespace game {

class IFontServices {
public:
    virtual ~IFontServices() = default;
    // True when the language (0 to 9) has a font template.
    virtual bool HasLanguage(int language) = 0;
    // Loads the language's font slots; `reload` 1 first drops the loaded ones.
    virtual void LoadLanguageFonts(int language, int reload) = 0;
    // Switches the game to the language (texts, fonts, the setting); nothing
    // for a language without fonts.
    virtual void SetLanguage(int language) = 0;
    // Applies the refresh flags the content packs set; once per update step.
    virtual void Update() = 0;
};

}  // namespace game
