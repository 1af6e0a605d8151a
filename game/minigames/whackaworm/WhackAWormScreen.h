#pragma once
// The whack-a-worm round over the town. GS_WhackAWorm (a minigame state,
// pushed on the town state's sub-states) owns the round's full-screen window
// CWhackAWormGui and, once the round is over, the completion popup
// (CWhackAWormCompleteGui), whose button ends the state. The window owns the
// playfield and draws what is around it: the background, the five apples the
// worms go for, the round's progress bar, the magic whirl with its use and
// buy buttons and its charges, the wave messages, the pause veil and the
// pause menu (CMinigameMenuGui2). A whirl bought with a charge pauses the
// round, plays four flower animations and then finishes every worm it froze;
// a won round gets the same show as its celebration, for free; a flower
// burst rings out from the whirl's point while either runs. Pick-ups jump
// out of a hit worm as icons and count when collected: tapped, at their time
// out, or all at once when the round ends or is left. Both draw from a
// generator of the window's own, so the worms' shared sequence is the same
// with or without them. The whirl charges are the launcher's: every change
// is handed back to it to keep. The town camera stays at the map's
// origin while the window is up and returns to where it was when it goes.
// Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "game/contracts/WormRounds.h"
#include "game/gui/Gui.h"
#include "game/gui/PopupGui.h"
#include "game/gui/PopupManager.h"
#include "game/minigames/whackaworm/WormPlayfield.h"
#include "game/minigames/whackaworm/WormScreen.h"
#include "game/states/MinigameGameState.h"
#include "game/states/TownBars.h"
#include "master_libs/Kesto/core/Random.h"

namespace game {

struct Session;
class CExplorationRewardFx;
class CFlyingIconOverGuiManager;
class CMinigameMenuGui2;
class CProgressBar;
class CWhackAWormCompleteGui;
class SpritePlayer;

// What the launcher hands to a round.
struct WormRoundOffer {
    // The offering element's template id (0: none).
    int hostTemplateId = 0;
    // The not-enough-rubies popup; empty: nothing.
    std::function<void()> noRubies;
    int whirlPrice = 1;
    int whirlCharges = 0;
    // Keeps a new charge count; empty: kept nowhere.
    std::function<void(int)> keepCharges;
    // Seeds the generator of the flying pick-ups and the flower burst;
    // empty: the game's clock when the window is made.
    std::optional<std::int64_t> effectsSeed;
};

class CWhackAWormGui : public CGui, public IWormScreen {
public:
    static constexpr int kPhoneLayout = 45;
    static constexpr int kTabletLayout = 46;
    static constexpr int kUseButton = 5;
    static constexpr int kBuyButton = 6;
    static constexpr int kMenuButton = 21;
    static constexpr int kBuyEvent = 13040;
    static constexpr int kPickupEvent = 13056;
    static constexpr int kApples = 5;

    // `exit` ends the round's state (deferred). The playfield is made at
    // once; GetPlayfield is null when the tables could not make one.
    CWhackAWormGui(Session& session, WormRoundOffer offer, std::function<void()> exit);
    ~CWhackAWormGui() override;

    TouchReceiver* OnTouchPress(int touch, kesto::core::TVector2D<float> pos) override;
    void Show() override;
    void OnClose() override;
    void Update(int elapsedMs) override;
    void RenderBackground() override;
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;

    // IWormScreen.
    void SetProgress(float value, bool isMaximum) override;
    void OnHoleClosed(CWormTile& tile) override;
    void SetWhirlActive(bool active, bool useCharge) override;
    void OnRoundWon() override;
    bool IsCelebrationRunning() const override { return m_celebration; }
    void SetResultPopupPending(bool pending) override { m_resultPending = pending; }
    CWorm* GetFirstWorm() const override { return m_hintWorm; }
    void SetFirstWorm(CWorm* worm) override { m_hintWorm = worm; }
    int GetMagicWhirls() const override { return m_charges; }
    void SpawnRewardPickup(int amount, int kind, kesto::core::Vector2f position, Collected collected,
                           const kesto::core::Rectf& hud) override;
    void SpawnWhirlPickup(kesto::core::Vector2f position, kesto::Pellis::Sprite* sprite,
                          const kesto::core::Rectf& hud) override;

    void SetWhirlCount(int count);
    void OnWhirlPickedUp();
    bool IsRoundOver() const;
    bool IsResultPopupPending() const { return m_resultPending; }
    void ShowResultPopupAgain();
    // Nothing while blocked; else the round and the sound groups.
    void SetPaused(bool paused);
    void ShowMenu(bool show);
    void SetBlocked(bool blocked) { m_blocked = blocked; }
    // The pause menu's callbacks.
    void OnMenuPause(bool paused);
    void OnMenuExit();

    CWormPlayfield* GetPlayfield() const { return m_field.get(); }
    // The pick-ups flying over the window; the flower burst while it runs (else null).
    CFlyingIconOverGuiManager& GetFlyingIcons() const { return *m_icons; }
    const CExplorationRewardFx* GetFlowerBurst() const { return m_flowerBurst.get(); }
    CMinigameMenuGui2& GetMenu() const { return *m_menu; }
    bool IsMenuShown() const { return m_menuShown; }
    bool IsBlocked() const { return m_blocked; }
    bool IsWhirlRunning() const { return m_whirl; }
    bool IsChargeUsed() const { return m_chargeUsed; }
    const std::string& GetChargeText() const { return m_chargeText; }
    const CProgressBar& GetProgressBar() const { return *m_bar; }
    // Apple i's position (layout units) and the frame it shows.
    kesto::core::Vector2f GetApplePosition(int apple) const { return m_apples[apple]; }
    int GetAppleFrame(int apple) const;

private:
    class Host;
    void UpdateControls();
    void StartWhirlShow();
    void UpdateFlowerBurst(int elapsedMs);
    void DrawBuyControls();

    Session& m_session;
    WormRoundOffer m_offer;
    std::function<void()> m_exit;
    std::unique_ptr<Host> m_host;
    std::unique_ptr<CMinigameMenuGui2> m_menu;
    bool m_menuShown = false;
    bool m_blocked = false;
    std::unique_ptr<CWormPlayfield> m_field;
    bool m_whirl = false;
    bool m_celebration = false;
    bool m_chargeUsed = false;
    int m_charges = 0;
    std::string m_chargeText;
    std::unique_ptr<CProgressBar> m_bar;
    float m_pendingMaximum = 0.0f;
    std::unique_ptr<SpritePlayer> m_barFrame;
    std::array<std::unique_ptr<SpritePlayer>, 4> m_whirlSprites;
    std::unique_ptr<SpritePlayer> m_appleSprite;
    std::unique_ptr<SpritePlayer> m_whirlIcon;
    std::unique_ptr<SpritePlayer> m_background;
    std::array<kesto::core::Vector2f, kApples> m_apples{};
    kesto::core::Vector2f m_burst{};
    kesto::core::RandomStream m_effectsRandom;
    std::unique_ptr<CExplorationRewardFx> m_flowerBurst;
    CFlyingIconOverGuiManager* m_icons = nullptr;  // the window base's
    float m_uiScale = 1.0f;
    CWorm* m_hintWorm = nullptr;
    int m_whirlSound = -1;
    bool m_resultPending = false;
    bool m_cameraSaved = false;
    kesto::core::Vector2f m_cameraPosition{};
    float m_cameraZoom = 1.0f;
};

class GS_WhackAWorm : public MinigameGameState {
public:
    static constexpr int kQuestEventKind = 23;
    static constexpr int kQuestTaskTemplate = 50244;

    GS_WhackAWorm(Session& session, WormRoundOffer offer);
    ~GS_WhackAWorm() override;

    void ResumeState() override;
    void SuspendState() override;
    void UpdateState() override;
    void RenderState() override {}
    bool CanBeCancelled(bool) override { return false; }
    void SetPaused(bool paused, bool askToResume) override;

    CWhackAWormGui& GetWindow() const { return *m_window; }
    // Null until the round is over.
    CWhackAWormCompleteGui* GetCompletePopup() const { return m_complete.get(); }
    // The resume question's answer.
    void OnResumeAnswered();

private:
    void TakeWindowsOff();

    Session& m_session;
    CPopupManager<CPopupGui> m_popups;
    std::unique_ptr<CWhackAWormGui> m_window;
    std::unique_ptr<CWhackAWormCompleteGui> m_complete;
    TownBars m_bars;
    bool m_resumeResult = false;
};

// The game's answer: rounds of GS_WhackAWorm with the charges kept in the
// user folder.
IWormRounds& WhackAWormRounds();

}  // namespace game
