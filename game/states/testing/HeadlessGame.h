#pragma once
// HeadlessGame: a game for the tests of states and windows, without the game
// object, a window or GL. It is its session's game host with a chosen
// screen, owns the game's state machine, drives time through the engine's
// clock source (every timer of the game reads it), seeds the shared random
// generator, makes the touch manager and takes touches through its queue,
// makes the key event queue, starts with an empty window stack, and makes the
// alert queue over an alert box that records what it shows. Its states and
// windows answer through a session of the game's plain windows (the town's,
// the placement tool's, the shop's and the mine upgrade rows; the other
// members are null forms)
// unless a test gives its own.
// Unless a test registered an application, it is the engine's application
// too, whose frame time is the 17 ms update step (touch timing reads it).
// It resets every process-wide thing it touched when it goes, so tests stay
// independent of their order. One may exist at a time.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/contracts/GameHost.h"
#include "game/contracts/Session.h"
#include "master_libs/Kesto/NullApplication.h"
#include "platform/alerts/AlertPresenter.h"

namespace game {

class GameState;
class GameStateMachine;
class ILoadingStateFactory;
class ISoundEngine;

namespace harness {

// The device's alert box as tests see it: what was shown and dismissed, in
// order ("show MESSAGE", "dismiss"); PressButton taps a button.
class RecordingAlertBox : public platform::AlertPresenter {
public:
    void Show(const platform::AlertContent& alert, ButtonHandler onButton) override;
    void Dismiss() override;
    bool IsShowing() const override { return m_showing; }
    bool PressButton(int buttonIndex) override;

    std::vector<platform::AlertContent> shown;
    std::vector<std::string> log;

private:
    ButtonHandler m_onButton;
    bool m_showing = false;
};

class HeadlessGame : public IGameHost {
public:
    struct Options {
        float screenWidth = 960.0f;
        float screenHeight = 640.0f;
        // Replaces the class the size gives (0 keeps it).
        std::int32_t screenType = 0;
        std::int64_t startMillis = 1'000'000'000;
        std::int64_t randomSeed = 1;
        std::uint64_t freeStorageBytes = 1ull << 32;
        bool introStoryFinished = false;
        // Makes the sound manager over this engine (not owned); null makes none.
        ISoundEngine* soundEngine = nullptr;
        // Makes the text manager with this text table ("KEY#$#text" entries
        // separated by "\n#$#"); empty makes none.
        std::string texts;
        // The session's loading states (not owned); null keeps the null form.
        ILoadingStateFactory* loadingStates = nullptr;
    };

    static constexpr std::int32_t kStepMillis = 17;

    HeadlessGame();
    explicit HeadlessGame(const Options& options);
    // Empties the machine (PopAllStates), then resets what it set up.
    ~HeadlessGame() override;
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    GameStateMachine& Machine() { return *m_machine; }
    // The top of the machine; null on an empty stack.
    GameState* GetCurrentState();
    Session& GetSession() { return *m_active; }
    // The states and windows answer through `session` (a test's fakes; it
    // outlives the game) instead of the one they start with: null forms but
    // for the plain windows (PlainPlacementWindows, PlainShopWindows,
    // PlainTownWindows, MineUpgradeStageCells) and the states' own makers and session hooks
    // (OwnBuyStateMaker, TownOwnStateMakers, GetTownSessions), as a game has
    // them. States find the game's machine and screen through its gameHost:
    // this game, or a LateGameHost of it, for tests of states.
    void UseSession(Session& session);

    // The clock every timer reads.
    std::int64_t NowMillis() const;
    void AdvanceMillis(std::int64_t ms);

    // Touches in screen pixels, queued for the next update step.
    void TouchBegin(std::int32_t id, float x, float y);
    void TouchMove(std::int32_t id, float x, float y);
    void TouchEnd(std::int32_t id, float x, float y);
    void TouchCancel(std::int32_t id, float x, float y);
    // A press and its release at one point (seen over two update steps).
    void Tap(std::int32_t id, float x, float y);
    // A key event (1 pressed, 2 released) for the next update step.
    void Key(int key, int kind);

    // One update step: time moves by 17 ms, the touch manager applies its
    // queue, the machine updates its top, the step's key events are dropped.
    void Update();
    void Render();
    // Update then render.
    void Frame();
    // Frames until at least `ms` of time passed.
    void RunFor(std::int64_t ms);

    // Changes the screen (the class follows the size unless fixed).
    void SetScreen(float width, float height, std::int32_t screenType = 0);
    void SetFreeStorage(std::uint64_t bytes) { m_freeStorageBytes = bytes; }
    void SetIntroStoryFinished(bool finished) { m_introStoryFinished = finished; }

    // IGameHost
    GameStateMachine* GetStateMachine() override { return m_machine.get(); }
    void ResetFrameTime() override { ++frameTimeResets; }
    // 17 ms more with every update step.
    std::uint64_t GetAnimationMillis() const override { return animationMillis; }
    float GetScreenWidth() const override { return m_width; }
    float GetScreenHeight() const override { return m_height; }
    std::int32_t GetScreenType() const override { return m_screenType; }
    bool IsWideScreen() const override;
    bool HasFreeSpace(std::uint64_t bytes) override { return m_freeStorageBytes > bytes; }
    bool WasIntroStoryFinished() override { return m_introStoryFinished; }
    void SetTownActive(bool active) override { townActive = active; }
    void SetQuestWindowShown(bool shown) override { questWindowShown = shown; }
    void SetFirstLoadingPending(bool pending) override { firstLoadingPending = pending; }

    // The animation time; tests may set it.
    std::uint64_t animationMillis = 0;
    // What the states did.
    int frameTimeResets = 0;
    bool townActive = true;
    bool questWindowShown = true;
    // The alert queue (NativePopupMgr) shows its alerts here, at once.
    RecordingAlertBox alertBox;
    bool firstLoadingPending = true;

private:
    kesto::NullApplication m_application;
    Session m_session;
    Session* m_active = &m_session;
    std::unique_ptr<GameStateMachine> m_machine;
    float m_width = 960.0f;
    float m_height = 640.0f;
    std::int32_t m_screenType = kScreenPhone;
    std::uint64_t m_freeStorageBytes = 0;
    bool m_introStoryFinished = false;
};

// The game host of a session made before its headless game (a fixture's
// member session over a game its set-up makes): it answers as `game` once
// made, as the null form while there is none.
class LateGameHost : public IGameHost {
public:
    explicit LateGameHost(const std::unique_ptr<HeadlessGame>& game) : m_game(game) {}
    GameStateMachine* GetStateMachine() override { return Host().GetStateMachine(); }
    void ResetFrameTime() override { Host().ResetFrameTime(); }
    std::uint64_t GetAnimationMillis() const override { return Host().GetAnimationMillis(); }
    float GetScreenWidth() const override { return Host().GetScreenWidth(); }
    float GetScreenHeight() const override { return Host().GetScreenHeight(); }
    std::int32_t GetScreenType() const override { return Host().GetScreenType(); }
    bool IsWideScreen() const override { return Host().IsWideScreen(); }
    bool HasFreeSpace(std::uint64_t bytes) override { return Host().HasFreeSpace(bytes); }
    bool WasIntroStoryFinished() override { return Host().WasIntroStoryFinished(); }
    void SetTownActive(bool active) override { Host().SetTownActive(active); }
    void SetQuestWindowShown(bool shown) override { Host().SetQuestWindowShown(shown); }
    void SetFirstLoadingPending(bool pending) override { Host().SetFirstLoadingPending(pending); }

private:
    IGameHost& Host() const { return m_game != nullptr ? static_cast<IGameHost&>(*m_game) : NullGameHost(); }
    const std::unique_ptr<HeadlessGame>& m_game;
};

}  // namespace harness
}  // namespace game
