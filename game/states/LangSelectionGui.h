#pragma once
// CLangSelectionGui: the language selection window on layout 2: the title
// picture covering the screen, the ten language buttons (the touch-zone
// elements 26 to 35, one per language), the title and more-languages texts,
// and a downloading animation over each of the languages 6 to 9 whose fonts
// are not installed. A click on a language button calls the window's
// callback with that language. Its state drives it; it is not put on the
// window stack.

#include <functional>
#include <memory>

#include "game/gui/Gui.h"

namespace kesto {
namespace Pellis {
class Sprite;
}
}  // namespace kesto

namespace game {

class IFontServices;
class IGameHost;
class SpritePlayer;

class CLangSelectionGui : public CGui {
public:
    using LanguageCallback = std::function<void(int language)>;

    static constexpr int kLayoutIndex = 2;
    // Language i's button is the touch-zone element kFirstLanguageButton + i.
    static constexpr int kFirstLanguageButton = 26;
    static constexpr int kLanguageCount = 10;
    static constexpr int kTitleText = 1;
    static constexpr int kMoreLanguagesText = 2;
    static constexpr const char* kPictureFile = "ui/splash.bsprite";
    static constexpr const char* kDownloadFile = "ui/sending_gift.bsprite";

    // `fonts` (not owned) tells which languages are installed; the screen is
    // `host`'s. Takes the title picture and the downloading animation from
    // the sprite cache (none when they cannot be loaded), the shop and HUD
    // sprites into their slots, and shows the current language's button
    // pressed.
    CLangSelectionGui(LanguageCallback callback, IFontServices& fonts, const IGameHost& host);
    // Lowers the picture's use count and drops the animation and the callback.
    ~CLangSelectionGui() override;

    // Nothing: the window never leaves a stack.
    void OnClose() override {}
    // The window's fade, then the downloading animation.
    void Update(int elapsedMs) override;
    // The title picture.
    void RenderBackground() override;
    // The texts and the downloading animations; the buttons stay visible.
    void RenderOverlay() override;
    // Language buttons call the callback with their language; others nothing.
    void OnButtonClicked(int element) override;

    // The layout element the downloading animation of `language` is fitted
    // into; -1 for the languages that never show one (0 to 5).
    static int GetDownloadElement(int language);
    // True when `language` shows the downloading animation: 6 to 9, not installed.
    bool ShowsDownload(int language) const;
    kesto::Pellis::Sprite* GetPicture() const { return m_picture; }
    float GetPictureY() const { return m_y; }
    float GetPictureScale() const { return m_scale; }

private:
    void ShowLanguageButtons();

    LanguageCallback m_callback;
    IFontServices& m_fonts;
    kesto::Pellis::Sprite* m_picture = nullptr;
    int m_pictureFrame = 0;
    float m_x = 0.0f;
    float m_y = 0.0f;
    float m_scale = 1.0f;
    std::unique_ptr<SpritePlayer> m_download;
};

}  // namespace game
