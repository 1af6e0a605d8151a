#pragma once
// The cloud curtain: four large clouds that slide apart, faster every frame,
// to uncover a town opening behind them, with the exploring sound once.
// Touches wait while the first cloud has not yet passed x = -260. Once no
// cloud is on screen it gives its clouds and sprite back and stays empty.

#include <memory>
#include <vector>

namespace game {

class IIsoDrawBackend;
class SpritePlayer;

// One cloud: a frame of the clouds sprite sliding sideways.
struct CCloud {
    int frame = 0;
    float x = 0.0f;
    float y = 0.0f;
    float direction = 1.0f;
    float acceleration = 0.0f;
    float time = 0.1f;  // seconds
};

class CCloudCurtain {
public:
    static constexpr float kCoveringUntilX = -260.0f;
    static constexpr const char* kSound = "sfx_explore_opening.mpc";

    // Holds "iso_map/clouds.bsprite" at twice the UI scale `uiScale`; the
    // clouds start at the screen's sides (`screenWidth` in pixels).
    CCloudCurtain(float screenWidth, float screenHeight, float uiScale);
    ~CCloudCurtain();

    // Moves the clouds while the sprite is held; the first update plays the sound.
    void Update(int elapsedMs);
    // Paints the clouds on screen through `backend`; none on screen:
    // releases everything.
    void Draw(IIsoDrawBackend& backend);
    // While the sprite is held and the first cloud's x is at least -260.
    bool IsCovering() const;
    bool IsHeld() const { return m_sprite != nullptr; }
    bool HasPlayedSound() const { return m_soundPlayed; }
    const std::vector<CCloud>& GetClouds() const { return m_clouds; }

private:
    void Release();

    std::vector<CCloud> m_clouds;
    std::unique_ptr<SpritePlayer> m_sprite;
    float m_screenWidth;
    float m_screenHeight;
    bool m_soundPlayed = false;
};

}  // namespace game
