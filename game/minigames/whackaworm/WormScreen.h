#pragma once
// What a whack-a-worm round asks of the screen that shows it and of the
// sound manager. The screen owns the playfield, forwards frames and taps to
// it, shows the progress bar, the pick-ups flying to the HUD and the magic
// whirl; the round calls back into it through IWormScreen. Sounds and music
// go through IWormAudio, so a round runs (and is tested) without an engine.

#include <functional>

#include "master_libs/Kesto/core/Rect.h"
#include "master_libs/Kesto/core/Vector.h"

namespace kesto {
namespace Pellis {
class Sprite;
}
}  // namespace kesto

namespace game {

class CWorm;
class CWormTile;

// Pick-up kinds of the reward drops.
constexpr int kWormPickupCoins = 0;
constexpr int kWormPickupEnergy = 2;
constexpr int kWormPickupXp = 5;

class IWormScreen {
public:
    // Called with the pick-up's amount (hundredths) and kind once it is collected.
    using Collected = std::function<void(int amount, int kind)>;

    virtual ~IWormScreen() = default;
    // The progress bar's value, or its maximum when `isMaximum`.
    virtual void SetProgress(float value, bool isMaximum) = 0;
    // A magic whirl charge closed an open hole.
    virtual void OnHoleClosed(CWormTile& tile) = 0;
    // Ends (or starts) the magic whirl; `useCharge` whether it costs a charge.
    virtual void SetWhirlActive(bool active, bool useCharge) = 0;
    // The round was won: the screen's celebration starts.
    virtual void OnRoundWon() = 0;
    virtual bool IsCelebrationRunning() const = 0;
    virtual void SetResultPopupPending(bool pending) = 0;
    // The first worm that came up in the round; null until one did.
    virtual CWorm* GetFirstWorm() const = 0;
    virtual void SetFirstWorm(CWorm* worm) = 0;
    // The magic whirl charges the screen holds.
    virtual int GetMagicWhirls() const = 0;
    // A reward pick-up at `position` flying to `hud`; `collected` when it arrives.
    virtual void SpawnRewardPickup(int amount, int kind, kesto::core::Vector2f position, Collected collected,
                                   const kesto::core::Rectf& hud) = 0;
    // A magic whirl pick-up; collecting it is the screen's own business.
    virtual void SpawnWhirlPickup(kesto::core::Vector2f position, kesto::Pellis::Sprite* sprite,
                                  const kesto::core::Rectf& hud) = 0;
};

class IWormAudio {
public:
    virtual ~IWormAudio() = default;
    // The sound's id, or -1 when it did not start.
    virtual int PlaySound(const char* name, const char* pack, bool loop) = 0;
    virtual bool IsPlaying(int id) const = 0;
    // At once; nothing for -1 or a finished sound.
    virtual void StopSound(int id) = 0;
    virtual void PlayMusic(const char* name, const char* pack, bool loop) = 0;
    virtual void StopMusic(int fadeOutMs) = 0;
};

// The game's sound manager (nothing while it does not exist).
IWormAudio& GameWormAudio();

}  // namespace game
