#pragma once
// The two travelling balloons of the loading and connecting screens: the
// back and the front animation of one sprite, both looping, at two thirds
// of the screen's width and half its height, drawn at half size on screens
// below 500 pixels wide and at double size from 2048 pixels. The
// connecting and balloon travel screens draw the same picture: the
// clouds-and-bridge background over the screen, the balloons and the
// connecting text (DrawTravelScreen).

#include <memory>

namespace kesto::Pellis {
class Sprite;
}

namespace game {

class SpritePlayer;
struct Session;

class TravelBalloons {
public:
    static constexpr const char* kFile = "world/traveling_ballom.bsprite";
    static constexpr const char* kBackground = "world/clouds_rocks_bridge.bsprite";
    static constexpr const char* kText = "STR_POP_CONNECTING";
    static constexpr unsigned kTextColour = 0xFF1B528Au;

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

// The travel screens' background from the sprite cache, its use counted
// (null without it); DropTravelBackground gives the use up.
kesto::Pellis::Sprite* GrabTravelBackground();
void DropTravelBackground(kesto::Pellis::Sprite* background);

// One frame of a travel screen: the background's frame 0 covering the
// screen, the balloons (when made) and "STR_POP_CONNECTING" at (20, 20) in
// the language's first font, at the balloons' scale.
void DrawTravelScreen(Session& session, kesto::Pellis::Sprite* background, TravelBalloons* balloons);

}  // namespace game
