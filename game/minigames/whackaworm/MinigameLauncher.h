#pragma once
// The minigame launcher: the window a town building that offers a minigame
// opens. GS_StartMinigame, a sub-state of the town state, owns the window
// CStartMinigameGui: the minigame's name, description and preview, the time
// left until the free play (the building's production minutes since its
// production began), the play-now offer for rubies and, for whack-a-worm,
// the magic whirl shop. Playing whack-a-worm pushes GS_WhackAWorm on the
// town's sub-states; playing the exploration minigame loads the minigame
// island; the pond house's minigame only shows its information. One
// launcher at a time. The whirl charges live in the user folder's
// "whackawormpowerupdata"; a player without it holds one. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "game/gui/Gui.h"
#include "game/gui/PopupGui.h"
#include "game/gui/PopupManager.h"
#include "game/states/InputGameState.h"

class CMiniGameTemplateEntity;
class CTemplateEntity;

namespace game {

struct Session;
class CMapElement;
class SpritePlayer;

class CStartMinigameGui : public CGui {
public:
    static constexpr int kLayout = 79;
    static constexpr int kExploration = 1193;
    static constexpr int kWhackAWorm = 809;
    static constexpr int kPond = 50314;
    static constexpr int kCloseButton = 32;
    static constexpr int kPlayButton = 33;
    static constexpr int kPlayNowButton = 34;
    static constexpr int kBuyButton = 14;
    static constexpr int kPlayNowEvent = 13909;
    static constexpr int kBuyEvent = 13040;
    static constexpr int kStartEvent = 13906;
    static constexpr int kMostCharges = 99;

    // `closed` ends the launcher's state (deferred).
    CStartMinigameGui(Session& session, const CTemplateEntity* buildingTemplate, CMapElement& element,
                      double cooldownStart, int cooldownMinutes, int minigameId,
                      std::function<void()> closed);
    ~CStartMinigameGui() override;

    // The charges kept in the user folder; `count` unchanged without them.
    static void LoadPowerUpCount(int* count);
    static void SavePowerUpCount(int count);

    TouchReceiver* OnTouchPress(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchRelease(int touch, kesto::core::TVector2D<float> pos) override;
    void Update(int elapsedMs) override;
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;

    void CloseWindow();
    void PayAndPlay();
    void BuyPowerUp();
    void StartMinigame(bool restartCooldown);

    int GetWhirlCharges() const { return m_charges; }
    std::int64_t GetElapsedSeconds() const { return m_elapsed; }
    bool IsFreePlayAvailable() const;
    int GetPlayNowPrice() const;
    // The time left until the free play, as shown.
    std::string GetTimerText() const;
    CPopupManager<CPopupGui>& GetPopups() { return m_popups; }

private:
    void SetupLayout();
    // A confirmation of paying `price` rubies whose yes runs `confirmed`, or
    // the not-enough-rubies popup.
    void AskToPay(int price, int shortPrice, CPopupGui::Callback confirmed);

    Session& m_session;
    CPopupManager<CPopupGui> m_popups;
    std::function<void()> m_closed;
    bool m_tappedOutside = false;
    double m_cooldownStart = 0.0;
    int m_cooldownMinutes = 0;
    int m_minigameId = 0;
    const CTemplateEntity* m_buildingTemplate = nullptr;
    CMapElement& m_element;
    std::int64_t m_elapsed = 0;
    int m_charges = 1;
    std::unique_ptr<SpritePlayer> m_preview;
    std::shared_ptr<CMiniGameTemplateEntity> m_template;
    std::unique_ptr<SpritePlayer> m_whirlIcon;
    int m_whirlPrice = 1;
};

class GS_StartMinigame : public InputGameState {
public:
    GS_StartMinigame(Session& session, const CTemplateEntity* buildingTemplate, CMapElement& element,
                     double cooldownStart, int cooldownMinutes, int minigameId);
    ~GS_StartMinigame() override;

    // True while no launcher exists.
    static bool CanOpen();
    // A launcher pushed on the current town state's sub-states; false (none
    // made) without one.
    static bool Open(Session& session, const CTemplateEntity* buildingTemplate, CMapElement& element,
                     double cooldownStart, int cooldownMinutes, int minigameId);

    void ResumeState() override;
    void SuspendState() override;
    void UpdateState() override {}
    void RenderState() override {}

    CStartMinigameGui& GetWindow() const { return *m_window; }

private:
    CMapElement& m_element;
    std::unique_ptr<CStartMinigameGui> m_window;
    static inline bool s_open = false;
};

}  // namespace game
