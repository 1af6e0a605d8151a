#pragma once
// The two travelling balloons of the loading and connecting screens: the
// back and the front animation of one sprite, both looping, at two thirds
// of the screen's width and half its height, drawn at half size on screens
// below 500 pixels wide and at double size from 2048 pixels.

#include <memory>

namespace game {

class SpritePlayer;

class TravelBalloons {
public:
    static constexpr const char* kFile = "world/traveling_ballom.bsprite";

    TravelBalloons(float screenWidth, float screenHeight);
    ~TravelBalloons();

    static float ScaleFor(float screenWidth);
    void Update(int elapsedMs);
    // Into the scene the caller opened.
    void Draw(float screenWidth);

    // 0 the back, 1 the front.
    const SpritePlayer& Get(int index) const { return *m_players[index]; }

private:
    std::unique_ptr<SpritePlayer> m_players[2];
    float m_x = 0.0f;
    float m_y = 0.0f;
};

}  // namespace game
