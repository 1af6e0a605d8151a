#pragma once
// What the town state asks of the game object beyond IGameHost: the shop and
// return-to-world requests the HUD and the world map leave for it, whether a
// minigame state exists, the update-notification flag, the left-own-town
// flag, the intro-story setting, the save, and the clocks it moves on. The
// game object registers itself; the null form has no request, no minigame
// and no notice, and keeps, saves and moves nothing.

#include <cstdint>

namespace game {

class ITownHost {
public:
    virtual ~ITownHost() = default;
    // Set by the HUD and the world map; cleared by the shop.
    virtual bool IsOpenShopRequested() const = 0;
    virtual bool IsReturnToWorldRequested() const = 0;
    virtual void ClearReturnToWorld() = 0;
    // True while a minigame state exists.
    virtual bool IsMapInputActive() const = 0;
    virtual bool IsUpdateNoticePending() const = 0;
    virtual void ClearUpdateNotice() = 0;
    // Set when the player leaves the own town (the loading state clears it).
    virtual void SetLeftOwnTown(bool left) = 0;
    // Stores the setting "WasIntroStoryFinished" and saves it at once.
    virtual void SetIntroStoryFinished(bool finished) = 0;
    virtual void SaveGame() = 0;
    // The game's millisecond clock and the video driver's running time move
    // on by `elapsedMs`.
    virtual void AdvanceClocks(std::int32_t elapsedMs) = 0;
};

class NullTownHost : public ITownHost {
public:
    bool IsOpenShopRequested() const override { return false; }
    bool IsReturnToWorldRequested() const override { return false; }
    void ClearReturnToWorld() override {}
    bool IsMapInputActive() const override { return false; }
    bool IsUpdateNoticePending() const override { return false; }
    void ClearUpdateNotice() override {}
    void SetLeftOwnTown(bool) override {}
    void SetIntroStoryFinished(bool) override {}
    void SaveGame() override {}
    void AdvanceClocks(std::int32_t) override {}
};

// The registered game, or the null form.
ITownHost& GetTownHost();
// `host` (not owned) answers from now on; null restores the null form.
void SetTownHost(ITownHost* host);

}  // namespace game
