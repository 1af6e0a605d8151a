#pragma once
// GUIAnimatedSprite: an animated sprite fitted into a layout element and
// clipped to another element (portrait boxes of popups, the trade popup, pet
// screens). Given no sprite file it plays one of the eight citizen portrait
// animations, chosen by the game's random generator. Belongs to its window,
// which updates and draws it. Main thread only.

#include <memory>
#include <string>

namespace game {

class GUILayout;
class SpritePlayer;

class GUIAnimatedSprite {
public:
    static constexpr const char* kPortraitSpriteFile = "population/citizens/portraits.bsprite";
    static constexpr int kPortraitAnimationCount = 8;

    // `file` playing `animation` in a loop (an empty file: a random portrait
    // animation of the citizens' portraits, `animation` ignored), mirrored
    // horizontally when `mirrored` is 1, fitted into the screen rectangle of
    // `element` (at most at the layout's scale). A layout index outside
    // GUIMgr's table leaves the player unplaced and unclipped.
    GUIAnimatedSprite(int layoutIndex, int element, int clipElement, const std::string& file, int animation,
                      int mirrored);
    ~GUIAnimatedSprite();
    GUIAnimatedSprite(const GUIAnimatedSprite&) = delete;
    GUIAnimatedSprite& operator=(const GUIAnimatedSprite&) = delete;

    void Update(int elapsedMs);
    // Draws clipped to the clip element; the layout's own clip is restored.
    void Render();

    SpritePlayer& GetPlayer() { return *m_player; }
    int GetAnimation() const { return m_animation; }
    const std::string& GetSpriteFile() const { return m_spriteFile; }
    // The fitted rectangle: left, top, right, bottom in screen pixels.
    const float* GetFittedRect() const { return m_rect; }

private:
    std::unique_ptr<SpritePlayer> m_player;
    int m_clipElement = 0;
    GUILayout* m_layout = nullptr;  // GUIMgr's
    float m_rect[4] = {};
    int m_animation = 0;
    std::string m_spriteFile;
};

}  // namespace game
