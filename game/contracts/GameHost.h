#pragma once
// What the game states ask of the game object: its state machine, the frame
// clock, the screen and its class, the device's free storage through the
// shell's queries, the intro-story setting and the flags the screens clear.
// The session holds the game object (a test's headless game); the null form
// has no machine, an animation time of 0, a 960 x 640 screen, storage that cannot be told (enough),
// the intro story not finished.

#include <cstdint>

namespace game {

class GameStateMachine;

// The screen classes of GetScreenType.
enum ScreenType : std::int32_t {
    kScreenTablet = 1,     // aspect below 1.4
    kScreenPhone = 2,      // 3:2 phone, aspect 1.4 to below 1.6
    kScreenWidePhone = 3,  // aspect 1.6 or more
};

// The class of a width x height screen (either orientation).
std::int32_t ScreenTypeFor(float width, float height);

class IGameHost {
public:
    virtual ~IGameHost() = default;

    // The game's own machine; null before the game made it. Its top is
    // CurrentStateOf(host) (game/states/GameStateMachine.h).
    virtual GameStateMachine* GetStateMachine() = 0;
    // Restarts the frame clock, so a state change is not run as game time.
    virtual void ResetFrameTime() = 0;
    // The game's animation time in milliseconds: the game time its update
    // steps have run (it follows the time scale and stands still while no
    // step runs). Timed UI animations are painted by it.
    virtual std::uint64_t GetAnimationMillis() const = 0;

    // Screen size in pixels.
    virtual float GetScreenWidth() const = 0;
    virtual float GetScreenHeight() const = 0;
    // A ScreenType.
    virtual std::int32_t GetScreenType() const = 0;
    // Aspect 1.6 or more.
    virtual bool IsWideScreen() const = 0;

    // True when the device's free storage exceeds `bytes`.
    virtual bool HasFreeSpace(std::uint64_t bytes) = 0;
    // The setting "WasIntroStoryFinished".
    virtual bool WasIntroStoryFinished() = 0;
    // Set while the town or the world map is current.
    virtual void SetTownActive(bool active) = 0;
    virtual void SetQuestWindowShown(bool shown) = 0;
    // The loading state clears it once the first loading of the town has
    // finished; until then a pause saves nothing.
    virtual void SetFirstLoadingPending(bool pending) = 0;
};

// The null form, and a base for hosts of a few calls.
class NoGameHost : public IGameHost {
public:
    GameStateMachine* GetStateMachine() override { return nullptr; }
    void ResetFrameTime() override {}
    std::uint64_t GetAnimationMillis() const override { return 0; }
    float GetScreenWidth() const override { return 960.0f; }
    float GetScreenHeight() const override { return 640.0f; }
    std::int32_t GetScreenType() const override { return kScreenPhone; }
    bool IsWideScreen() const override { return false; }
    // Storage that cannot be told counts as enough, as the shell's query has it.
    bool HasFreeSpace(std::uint64_t) override { return true; }
    bool WasIntroStoryFinished() override { return false; }
    void SetTownActive(bool) override {}
    void SetQuestWindowShown(bool) override {}
    void SetFirstLoadingPending(bool) override {}
};

// The null form.
IGameHost& NullGameHost();

}  // namespace game
