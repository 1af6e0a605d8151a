/*
 * Forwards a scene's updates, drawing and looped play to its one background object.
 */
#include "game/minigames/scene/SpriteScene.h"

#include "game/gui/GUILayout.h"
#include "game/minigames/scene/MultiSpriteAnimatedObject.h"

namespace game {

SpriteScene::SpriteScene()
    : m_uiScale(GUILayout::GetUIScale()), m_background(std::make_unique<MultiSpriteAnimatedObject>()) {}

// Defined here because deleting the background needs its full type, which the header only forward
// declares.
SpriteScene::~SpriteScene() = default;

void SpriteScene::Update(int ms) {
    m_background->Update(ms);
}

void SpriteScene::Draw() {
    m_background->Draw();
}

void SpriteScene::PlayLoopedAnimation(int animation) {
    m_background->PlayAnimation(animation, true);
}

}  // namespace game
