#pragma once
// The whack-a-worm round as a minigame over the town: WormRoundState holds
// the round's window (WormFieldWindow), which shows the field, passes taps
// and frame time to the playfield and answers what the playfield asks of
// its screen in the plainest way: pick-ups are collected where they drop,
// there is no celebration and no magic whirl to use. The state ends itself
// when the playfield is finished (or could not be made). The round's host
// is the offering element's template id; the rounds played are kept in the
// user folder's "whackawormdata".

#include <memory>

#include "game/contracts/WormRounds.h"
#include "game/gui/Gui.h"
#include "game/minigames/whackaworm/WormPlayfield.h"
#include "game/minigames/whackaworm/WormScreen.h"
#include "game/states/MinigameGameState.h"

namespace game {

struct Session;

class WormFieldWindow : public CGui, public IWormScreen {
public:
    // The screen's layout on phones.
    static constexpr int kLayout = 45;

    WormFieldWindow();
    ~WormFieldWindow() override;

    // The round over `setup` (its screen is this window); false when none could be made.
    bool StartRound(WormRoundSetup setup);
    CWormPlayfield* GetPlayfield() const { return m_field.get(); }

    TouchReceiver* OnTouchPress(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchRelease(int touch, kesto::core::TVector2D<float> pos) override;
    void Update(int elapsedMs) override;
    void RenderBackground() override;

    void SetProgress(float value, bool isMaximum) override;
    void OnHoleClosed(CWormTile&) override {}
    void SetWhirlActive(bool active, bool) override { m_whirlActive = active; }
    void OnRoundWon() override {}
    bool IsCelebrationRunning() const override { return false; }
    void SetResultPopupPending(bool pending) override { m_resultPending = pending; }
    CWorm* GetFirstWorm() const override { return m_firstWorm; }
    void SetFirstWorm(CWorm* worm) override { m_firstWorm = worm; }
    int GetMagicWhirls() const override { return m_magicWhirls; }
    void SpawnRewardPickup(int amount, int kind, kesto::core::Vector2f position, Collected collected,
                           const kesto::core::Rectf& hud) override;
    void SpawnWhirlPickup(kesto::core::Vector2f position, kesto::Pellis::Sprite* sprite,
                          const kesto::core::Rectf& hud) override;

    float GetProgressValue() const { return m_progress; }
    float GetProgressMaximum() const { return m_progressMaximum; }
    bool IsResultPending() const { return m_resultPending; }

private:
    std::unique_ptr<CWormPlayfield> m_field;
    SpritePlayer m_backdrop;
    CWorm* m_firstWorm = nullptr;
    bool m_whirlActive = false;
    bool m_resultPending = false;
    int m_magicWhirls = 0;
    float m_progress = 0.0f;
    float m_progressMaximum = 0.0f;
};

class WormRoundState : public MinigameGameState {
public:
    WormRoundState(Session& session, int hostTemplateId);
    ~WormRoundState() override;

    void ResumeState() override;
    void SuspendState() override;
    void UpdateState() override;
    void RenderState() override {}
    void SetPaused(bool paused, bool askToResume) override;

    WormFieldWindow& GetWindow() { return m_window; }

private:
    class Host;
    std::unique_ptr<Host> m_host;
    WormFieldWindow m_window;
    bool m_started = false;
};

// The game's answer: rounds of WormRoundState.
IWormRounds& WhackAWormRounds();

}  // namespace game
