#pragma once
// FontMgrServices: the font manager as the game object asks for it
// (IFontServices). Calls go to the FontMgr instance; while there is none, a
// language has no fonts and nothing is loaded or refreshed.

#include "game/core/graphics/FontServices.h"

namespace game {

class FontMgrServices final : public IFontServices {
public:
    bool HasLanguage(int language) override;
    void LoadLanguageFonts(int language, int reload) override;
    void SetLanguage(int language) override;
    void Update() override;
};

}  // namespace game
