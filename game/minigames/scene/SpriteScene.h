#pragma once
// SpriteScene: the base of the full-screen 2D scenes (the pond's frogs, the
// prize levels, the pet screen's room): the UI scale read when it is made
// and one owned background object, which Update and Draw run.

#include <memory>

namespace game {

class MultiSpriteAnimatedObject;

class SpriteScene {
public:
    SpriteScene();
    virtual ~SpriteScene();
    SpriteScene(const SpriteScene&) = delete;
    SpriteScene& operator=(const SpriteScene&) = delete;

    virtual void Update(int ms);
    virtual void Draw();
    // The background plays the animation looped.
    void PlayLoopedAnimation(int animation);

    float GetUIScale() const { return m_uiScale; }
    MultiSpriteAnimatedObject& GetBackground() { return *m_background; }

private:
    float m_uiScale;
    std::unique_ptr<MultiSpriteAnimatedObject> m_background;
};

}  // namespace game
