#pragma once
// CLangSelectionGui: the language selection window on layout 2, drawn
// straight from its layout: the title picture covering the screen, the ten
// language buttons (the touch-zone elements 26 to 35, one per language), the
// title and more-languages texts, and a downloading animation over each of
// the languages 6 to 9 whose fonts are not installed. A click on a language
// button calls the window's callback with that language.

#include <functional>
#include <memory>

namespace kesto {
namespace Pellis {
class Sprite;
}
}  // namespace kesto

namespace game {

class GUILayout;
class IFontServices;
class SpritePlayer;

class CLangSelectionGui {
public:
    using LanguageCallback = std::function<void(int language)>;

    // "level2.layers".
    static constexpr int kLayoutIndex = 1;
    // Language i's button is the touch-zone element kFirstLanguageButton + i.
    static constexpr int kFirstLanguageButton = 26;
    static constexpr int kLanguageCount = 10;
    static constexpr int kTitleText = 1;
    static constexpr int kMoreLanguagesText = 2;
    static constexpr const char* kPictureFile = "ui/splash.bsprite";
    static constexpr const char* kDownloadFile = "ui/sending_gift.bsprite";

    // `fonts` (not owned) tells which languages are installed. Takes the
    // title picture and the downloading animation from the sprite cache
    // (none when they cannot be loaded), the shop and HUD sprites into their
    // slots, and shows the current language's button pressed.
    CLangSelectionGui(LanguageCallback callback, IFontServices& fonts);
    // Lowers the picture's use count and drops the animation and the callback.
    ~CLangSelectionGui();
    CLangSelectionGui(const CLangSelectionGui&) = delete;
    CLangSelectionGui& operator=(const CLangSelectionGui&) = delete;

    // Makes the ten language buttons visible.
    void Show();
    void OnClose() {}
    // The layout's animations and the downloading animation advance.
    void Update(int elapsedMs);
    // The picture, the layout, then the texts and downloading animations.
    void Render();

    // A press on a language button takes the touch (true) and shows it
    // pressed; its release inside the same button clicks it.
    bool OnTouchPress(float x, float y);
    void OnTouchRelease(float x, float y);
    // Language buttons call the callback with their language; others nothing.
    void OnButtonClicked(int element);

    // The layout element the downloading animation of `language` is fitted
    // into; -1 for the languages that never show one (0 to 5).
    static int GetDownloadElement(int language);
    // True when `language` shows the downloading animation: 6 to 9, not installed.
    bool ShowsDownload(int language) const;
    // Null when the layouts hold no layout 2.
    GUILayout* GetLayout() const;
    kesto::Pellis::Sprite* GetPicture() const { return m_picture; }
    float GetPictureY() const { return m_y; }
    float GetPictureScale() const { return m_scale; }

private:
    void RenderOverlay(GUILayout& layout);
    // The button under the point: its zone, or -1.
    int FindLanguageZone(float x, float y) const;

    LanguageCallback m_callback;
    IFontServices& m_fonts;
    kesto::Pellis::Sprite* m_picture = nullptr;
    int m_pictureFrame = 0;
    float m_x = 0.0f;
    float m_y = 0.0f;
    float m_scale = 1.0f;
    std::unique_ptr<SpritePlayer> m_download;
    int m_pressedZone = -1;
};

}  // namespace game
