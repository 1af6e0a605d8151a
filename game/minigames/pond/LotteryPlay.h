#pragma once
// One play of the frog-pond lottery over the town: GS_Lottery (the minigame
// state the pond selection pushes), its full-screen window LotteryGui (the
// menu button, the pause menu, the taps) and the window's PlayController,
// which steps the play through two inner states: PlayingState on the frog
// scene (the help text, the frog tap) and FinalState on the prize level
// (the zoom, the win text, the end). The prize is drawn when the play
// starts; the first frog tapped pays (rubies, or the free pond's cooldown),
// raises the pond's quest event, credits the prize and saves the giver, once
// per play. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "game/gui/Gui.h"
#include "game/gui/PopupGui.h"
#include "game/gui/PopupManager.h"
#include "game/minigames/lottery/LotteryPrizes.h"
#include "game/minigames/pond/PlayWindows.h"
#include "game/states/MinigameGameState.h"
#include "game/states/TownBars.h"
#include "master_libs/Kesto/core/Vector.h"

namespace game {

class CMinigameMenuGui2;
class CWorkerMinigameGiver;
class GUILayout;
class SpriteScene;

namespace Lottery {

class Frog;
class FrogScene;
class IPondSounds;
class PlayController;
class PrizeLevelScene;
class RewardObject;

class State {
public:
    explicit State(SpriteScene& scene) : m_scene(scene) {}
    virtual ~State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    virtual void Start() {}
    virtual void Update(int ms);
    virtual bool IsFinished() const = 0;
    virtual void Render();
    virtual void Stop() {}
    virtual void OnTouch(const kesto::core::Vector2f&) {}

protected:
    SpriteScene& m_scene;
};

class PlayingState : public State {
public:
    static constexpr int kHelpCycle = 12000;
    static constexpr int kHelpShown = 4000;
    static constexpr int kHelpElement = 12;
    static constexpr const char* kHelpKey = "STR_LOTTERY_HELP";

    PlayingState(PlayController& controller, FrogScene& scene);
    void Start() override;
    void Update(int ms) override;
    bool IsFinished() const override;
    void Render() override;
    void OnTouch(const kesto::core::Vector2f& point) override;

    Frog* GetChosenFrog() const { return m_chosen; }
    int GetHelpTimer() const { return m_helpTimer; }
    bool IsHelpShown() const { return m_chosen == nullptr && kHelpCycle - m_helpTimer <= kHelpShown; }

private:
    PlayController& m_controller;
    FrogScene& m_frogs;
    Frog* m_chosen = nullptr;
    int m_helpTimer = kHelpCycle;
};

class FinalState : public State {
public:
    static constexpr int kTextWait = 2000;
    static constexpr int kTextShown = 6000;
    static constexpr int kTextElement = 13;
    static constexpr float kZoomFrom = 1.1f, kZoomTo = 1.4f;
    static constexpr int kZoomMs = 2000;

    FinalState(PlayController& controller, PrizeLevelScene& scene);
    void Start() override;
    void Update(int ms) override;
    bool IsFinished() const override { return m_textTimer > kTextShown; }
    void Render() override;

    bool IsTextVisible() const { return m_textVisible; }
    const std::string& GetText() const { return m_text; }

private:
    PlayController& m_controller;
    PrizeLevelScene& m_level;
    RewardObject* m_reward = nullptr;
    std::string m_text;
    bool m_textVisible = false;
    int m_waitTimer = 0;
    int m_textTimer = 0;
};

// The play's prize record (Controller) with its scenes and inner states.
class PlayController : public Controller {
public:
    // `boxWidth`, `boxHeight`: the prize box of the prize level; `layout`
    // the window's (the inner states' texts), not owned.
    PlayController(float boxWidth, float boxHeight, int pondKind, int price, bool wideScreen,
                   GUILayout* layout, IPondSounds& sounds, std::function<void()> prizeWon);
    ~PlayController();

    void ResetPrize();
    // Draws the prize of the controller's pond; the frog scene plays its
    // background `scenePondKind`.
    void DrawPrize(int scenePondKind);
    void Update(int ms);
    void Render();
    void OnTouch(const kesto::core::Vector2f& point);
    bool IsFinished() const;
    void NotifyPrizeWon();

    int GetStateIndex() const { return m_index; }
    FrogScene& GetFrogScene() const { return *m_frogScene; }
    PrizeLevelScene& GetPrizeLevelScene() const { return *m_levelScene; }
    PlayingState& GetPlaying() const { return *m_playing; }
    FinalState& GetFinal() const { return *m_final; }
    GUILayout* GetLayout() const { return m_layout; }
    IPondSounds& GetSounds() const { return m_sounds; }

private:
    State& Current() const;

    IPondSounds& m_sounds;
    std::unique_ptr<FrogScene> m_frogScene;
    std::unique_ptr<PrizeLevelScene> m_levelScene;
    std::unique_ptr<PlayingState> m_playing;
    std::unique_ptr<FinalState> m_final;
    int m_index = 0;
    GUILayout* m_layout;
    std::function<void()> m_prizeWon;
};

}  // namespace Lottery

class GS_Lottery;

class LotteryGui : public CGui {
public:
    static constexpr int kPhoneLayout = 48, kTabletLayout = 49;
    static constexpr int kMenuButton = 8, kMenuLabel = 10, kPrizeBox = 14;
    static constexpr int kTouchBlockMs = 300;
    static constexpr const char* kMenuKey = "STR_UI_MENU_MENU";
    static constexpr const char* kExitQuestion = "STR_IU_LOTTERY_BACK_TO_PONDSELECTION";

    using PauseCallback = std::function<void(bool paused, bool askToResume)>;

    LotteryGui(Session& session, GS_Lottery& owner, PauseCallback pause, std::function<bool()> paused,
               std::function<void()> exit);
    ~LotteryGui() override;

    TouchReceiver* OnTouchPress(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchRelease(int touch, kesto::core::TVector2D<float> pos) override;
    void Show() override;
    void OnClose() override;
    void Update(int elapsedMs) override;
    void RenderBackground() override;
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;

    // Opens (true) or closes the pause menu; closing blocks taps 300 ms.
    void SetPaused(bool paused);
    // Paused without the menu (the resume question is up).
    void MarkPaused() { m_paused = true; }
    bool IsPaused() const { return m_paused; }
    int GetTouchBlock() const { return m_touchBlock; }
    Lottery::PlayController& GetController() const { return *m_controller; }
    CMinigameMenuGui2& GetPauseMenu() const { return *m_menu; }

private:
    int m_touchBlock = 0;
    PauseCallback m_pause;
    std::function<void()> m_exit;
    bool m_paused = false;
    std::unique_ptr<CMinigameMenuGui2> m_menu;
    std::unique_ptr<Lottery::PlayController> m_controller;
    GS_Lottery& m_owner;
    bool m_touchPending = false;
};

class GS_Lottery : public MinigameGameState {
public:
    static constexpr const char* kMusic = "m_froggy.mpc";
    static constexpr const char* kResumeQuestion = "STR_UI_MINIGAMES_RESUME_ASK";
    static constexpr int kQuestEvent = 31;
    static constexpr int kQuestObjectBase = 100001;
    static constexpr unsigned kMusicGroups = 1, kEffectGroups = 0x0FFFFFFE;
    static constexpr int kKissSlot = 27;

    // `giver` (the pond's, on the town map) outlives the state.
    GS_Lottery(Session& session, CWorkerMinigameGiver& giver, int pondKind, int price,
               Lottery::IPondSounds& sounds);
    ~GS_Lottery() override;

    void ResumeState() override;
    void SuspendState() override;
    void UpdateState() override;
    void RenderState() override {}
    bool CanBeCancelled(bool) override { return false; }
    void SetPaused(bool paused, bool askToResume) override;

    bool IsPaused() const { return m_window->IsPaused(); }
    void Exit() { PopState(true); }
    void StartPlay();
    void OnPrizeWon();

    int GetPondKind() const { return m_pondKind; }
    int GetPrice() const { return m_price; }
    Lottery::IPondSounds& GetSounds() const { return m_sounds; }
    LotteryGui& GetWindow() const { return *m_window; }
    Lottery::PlayController& GetController() const { return *m_controller; }
    CPopupManager<CPopupGui>& GetPopups() { return m_popups; }

private:
    Session& m_session;
    Lottery::IPondSounds& m_sounds;
    CPopupManager<CPopupGui> m_popups;
    int m_price;
    int m_pondKind;
    CWorkerMinigameGiver& m_giver;
    std::unique_ptr<LotteryGui> m_window;
    Lottery::PlayController* m_controller = nullptr;
    bool m_suspended = false;
    TownBars m_bars;
};

}  // namespace game
