#include "game/contracts/GameHost.h"

#include <algorithm>

namespace game {

namespace {

class NoGameHost : public IGameHost {
public:
    GameStateMachine* GetStateMachine() override { return nullptr; }
    void ResetFrameTime() override {}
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

}  // namespace

std::int32_t ScreenTypeFor(float width, float height) {
    const float longSide = std::max(width, height);
    const float shortSide = std::min(width, height);
    if (shortSide <= 0.0f) return kScreenPhone;
    const float aspect = longSide / shortSide;
    if (aspect < 1.4f) return kScreenTablet;
    if (aspect < 1.6f) return kScreenPhone;
    return kScreenWidePhone;
}

IGameHost& NullGameHost() {
    static NoGameHost host;
    return host;
}

}  // namespace game
