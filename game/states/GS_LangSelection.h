#pragma once
// GS_LangSelection: the language selection the settings push on a first
// start whose device language the game does not know. An installed language
// is applied at once and the game goes on to the splash; a language still to
// be downloaded has its texts loaded where they exist, the player is told it
// is on its way (or that there is no connection), and the game shows English
// meanwhile, trying the chosen language again once a second.

#include <functional>
#include <memory>

#include "game/input/TouchDispatcher.h"
#include "game/input/TouchReceiver.h"
#include "game/states/GameState.h"

namespace game {

class CLangSelectionGui;
class IFontServices;
class IGameHost;

class GS_LangSelection : public GameState, public TouchReceiver {
public:
    static constexpr int kReapplyMs = 1000;
    // The sound group of the selection's music.
    static constexpr int kMusicGroup = 3;

    // `fonts` (not owned) applies the languages; `networkAvailable` picks the
    // alert's text (unset: no network).
    GS_LangSelection(const IGameHost& host, IFontServices& fonts, std::function<bool()> networkAvailable);
    ~GS_LangSelection() override;

    // Clears the town-active flag and shows the window.
    void ResumeState() override;
    void SuspendState() override;
    // The music when none plays, touches, the window, and the selected
    // language applied once a second (the first update applies it at once).
    void UpdateState() override;
    void RenderState() override;

    // Presses and releases go to the window.
    TouchReceiver* OnTouchPress(int id, kesto::core::TVector2D<float> pos) override;
    void OnTouchRelease(int id, kesto::core::TVector2D<float> pos) override;

    // The window's callback: an installed language is applied and the splash
    // pushed; another one is asked of the packs, with an alert.
    void OnLanguageSelected(int language);
    // The selected language when installed, else English when installed.
    void ApplySelectedLanguage();

    int GetSelectedLanguage() const { return m_selectedLanguage; }
    CLangSelectionGui& GetWindow() { return *m_window; }

private:
    IFontServices& m_fonts;
    std::function<bool()> m_networkAvailable;
    std::shared_ptr<CLangSelectionGui> m_window;
    int m_selectedLanguage = 0;
    int m_reapplyMs = 0;
    // The alert's OK outlives nothing: it checks this token first.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    TouchDispatcher m_touchDispatcher;
};

}  // namespace game
