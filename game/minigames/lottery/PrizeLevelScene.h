#pragma once
// The prize level: a close-up of one of three prize stages (cheap, medium,
// big) with the won prize in the middle, a zoom towards it that keeps the
// stage's marker in the centre of the screen, sparkles, and for the golden
// pond a star particle effect. RewardObject is the sprite object of one
// prize: the jumping icon of a currency or the entity's own icon; the
// lottery's play state (and the map's prize presentation) starts its
// animation. Main thread only.

#include <array>
#include <memory>

#include "game/minigames/scene/MultiSpriteAnimatedObject.h"
#include "game/minigames/scene/SpriteScene.h"

class CTemplateEntity;

namespace game {

class ParticleSystem2D;

namespace Lottery {

class IPondSounds;

class RewardObject : public MultiSpriteAnimatedObject {
public:
    static constexpr const char* kJumpingIcons = "ui/jumping_icons_2048.bsprite";

    // Prize types 5 experience, 6 coins, 7 rubies and 9 energy show their
    // jumping icon; 1 to 4 and 8 the entity's icon (none without an entity);
    // any other type nothing. No animation is started.
    RewardObject(const CTemplateEntity* entity, int amount, int prizeType);
};

class PrizeLevelScene : public SpriteScene {
public:
    static constexpr float kMaxPrizeScale = 10.0f;
    static constexpr const char* kStarsTemplate = "PS026 stars";
    static constexpr const char* kZoomSound = "sfx_zoom_to_prize.mpc";

    // The unscaled box the prize is fitted into; pond kind 2 (golden) has
    // the stars. `wideScreen`: an aspect of at least 1.6.
    PrizeLevelScene(float boxWidth, float boxHeight, int pondKind, bool wideScreen, IPondSounds& sounds);
    ~PrizeLevelScene() override;

    void Update(int ms) override;
    void Draw() override;

    // Replaces the prize shown (the level is not used here).
    void ShowPrize(const CTemplateEntity* entity, int amount, int prizeType, int prizeLevel);
    // The stars and the sparkles.
    void StartZoom();
    void AnimateZoom(float from, float to, int durationMs);
    bool IsZooming() const { return m_zoomTimeLeft != 0; }

    RewardObject* GetRewardObject() const { return m_reward.get(); }
    ParticleSystem2D* GetStars() const { return m_stars.get(); }
    float GetZoom() const { return m_zoom; }
    MultiSpriteAnimatedObject* GetSparkleLoop() const { return m_sparkleLoop.get(); }
    MultiSpriteAnimatedObject* GetSparkleBurst() const { return m_sparkleBurst.get(); }
    bool IsGolden() const { return m_golden; }

private:
    IPondSounds& m_sounds;
    bool m_wide;
    std::array<kesto::Pellis::Sprite*, 3> m_stageSprites{};
    std::unique_ptr<RewardObject> m_reward;
    std::unique_ptr<ParticleSystem2D> m_stars;
    float m_boxWidth;
    float m_boxHeight;
    float m_zoom = 1.0f;
    float m_zoomFrom = 1.0f;
    float m_zoomTo = 1.0f;
    int m_zoomTimeLeft = 0;
    int m_zoomDuration = 0;
    std::unique_ptr<MultiSpriteAnimatedObject> m_sparkleLoop;
    std::unique_ptr<MultiSpriteAnimatedObject> m_sparkleBurst;
    bool m_golden;
};

}  // namespace Lottery
}  // namespace game
