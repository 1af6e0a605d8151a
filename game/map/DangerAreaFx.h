#pragma once
// CDangerAreaFx: the marker over the island's flower (template 459) that
// grows and turns from red to yellow with the danger level the exploration
// creatures feed it: each frame the town map sets the target to 100, every
// creature lowers it to its distance, and the level eases to the target over
// 1000 ms. Hidden from level 50 up. Made with the cloud curtain of an island
// that is no town, destroyed with the town map.

#include <cstdint>
#include <memory>

namespace game {

class CGameMap;
class SpritePlayer;

class CDangerAreaFx {
public:
    static constexpr float kHiddenLevel = 50.0f;
    static constexpr float kRedBelow = 7.0f;
    static constexpr float kYellowAbove = 20.0f;
    static constexpr std::uint32_t kRed = 0xFFFF0000u;
    static constexpr std::uint32_t kYellow = 0xFFFFFF00u;
    static constexpr int kTransitionMs = 1000;
    static constexpr float kWidthAtLevelOne = 104.0f;

    // Loads "ui/exploration_danger_area.bsprite" (none: nothing is drawn).
    CDangerAreaFx();
    ~CDangerAreaFx();

    // The transition starts from the current level.
    void SetTarget(float level);
    float GetLevel() const { return m_level; }
    float GetTarget() const { return m_target; }
    void Update(int elapsedMs);
    // Over the map's flower at the origin and zoom; nothing at level 50 or
    // more, or without a flower.
    void Draw(const CGameMap& map, float originX, float originY, float zoom);

    // The marker's colour at a level.
    static std::uint32_t ColourAt(float level);
    SpritePlayer* GetSprite() const { return m_sprite.get(); }
    float GetBaseScale() const { return m_baseScale; }

private:
    std::unique_ptr<SpritePlayer> m_sprite;
    float m_baseScale = 1.0f;
    float m_level = 1.0f;
    float m_startLevel = 1.0f;
    float m_target = 1.0f;
    float m_lastTarget = 1.0f;
    int m_elapsedMs = 0;
    // The flower found last, by element id: found again without a walk of
    // the element list while it stands.
    int m_flowerId = 0;
};

}  // namespace game
