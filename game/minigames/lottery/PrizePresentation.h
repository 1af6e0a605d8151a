#pragma once
// PrizePresentation: one pond's looping prize preview on the pond selection:
// a wait, a splash with the pond's presentation sound, the prize icon
// growing out of it, held five seconds, shrinking away, and again with
// another prize picked in the pond's value window. The golden and silver
// previews end their splash and their shrink with a particle burst (the
// newest replaces the previous one). The window gives the element's screen
// rectangle and its layout scale. Main thread only.

#include <memory>
#include <string>

#include "game/minigames/lottery/LotteryPrizes.h"
#include "master_libs/Kesto/core/Rect.h"

namespace game {

class MultiSpriteAnimatedObject;
class ParticleSystem2D;

namespace Lottery {

class IPondSounds;
class RewardObject;

class PrizePresentation {
public:
    enum Phase { kWaiting = 0, kSplash = 1, kGrowing = 2, kHolding = 3, kShrinking = 4 };
    static constexpr int kPause = 1500, kGrow = 400, kHold = 5000, kShrink = 200;

    // `rect` the element's screen rectangle, `layoutScale` its layout's
    // scale; an empty `particleName` makes no bursts.
    PrizePresentation(const kesto::core::Rectf& rect, float layoutScale, int pondKind,
                      std::string particleName, int preferredPrizeId, IPondSounds& sounds);
    ~PrizePresentation();
    PrizePresentation(const PrizePresentation&) = delete;
    PrizePresentation& operator=(const PrizePresentation&) = delete;

    void Update(int ms);
    void Draw();

    // The first wait of the pond kind: 0, 500, 1000 ms (free, silver, golden).
    static int FirstDelay(int pondKind);

    int GetPhase() const { return m_phase; }
    int GetTimer() const { return m_timer; }
    float GetScale() const { return m_scale; }
    const Prize& GetPrize() const { return m_prize; }
    int GetPreferredPrizeId() const { return m_preferredId; }
    ParticleSystem2D* GetParticles() const { return m_particles.get(); }
    RewardObject* GetRewardObject() const { return m_reward.get(); }
    // The prize's rectangle of the last update.
    const kesto::core::Rectf& GetPrizeRect() const { return m_prizeRect; }

private:
    void NextPrize();
    void Burst();

    IPondSounds& m_sounds;
    kesto::core::Rectf m_rect;
    float m_layoutScale;
    int m_phase = kWaiting;
    int m_timer;
    float m_scale = 0.0f;
    std::unique_ptr<ParticleSystem2D> m_particles;
    std::unique_ptr<MultiSpriteAnimatedObject> m_splash;
    std::unique_ptr<RewardObject> m_reward;
    Prize m_prize;
    int m_preferredId;
    int m_pondKind;
    std::string m_particleName;
    kesto::core::Rectf m_prizeRect;
};

}  // namespace Lottery
}  // namespace game
