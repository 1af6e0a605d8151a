/*
 * Plays one sprite inside the rectangle of a layout element. The constructor does the placing
 * once: it loads the sprite, turns the element's words into screen pixels and fits the player
 * there, so Update and Render merely advance and draw it. Render borrows the layout's clip for the
 * draw and hands it back.
 */
#include "game/gui/GUIAnimatedSprite.h"

#include "game/core/graphics/SpritePlayer.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/LayoutCanvas.h"
#include "master_libs/Kesto/core/Random.h"

namespace game {

namespace w = layout_word;

GUIAnimatedSprite::GUIAnimatedSprite(int layoutIndex, int element, int clipElement, const std::string& file,
                                     int animation, int mirrored)
    : m_clipElement(clipElement), m_animation(animation), m_spriteFile(file) {
    if (m_spriteFile.empty()) {
        m_spriteFile = kPortraitSpriteFile;
        m_animation = kesto::core::Random(0, kPortraitAnimationCount);
    }
    m_player = std::make_unique<SpritePlayer>(kesto::String(m_spriteFile.c_str()), 0.0f, 0.0f);
    m_player->SetAnim(m_animation, true);
    if (mirrored == 1) m_player->flags = 1;

    if (GUIMgr* mgr = GUIMgr::GetInstance()) m_layout = mgr->GetLayout(layoutIndex);
    // The sprite and its animation are already set up here, so without a layout the player still
    // updates and draws, unclipped.
    if (m_layout == nullptr) return;
    float r[4];
    m_layout->GetScreenRect(
        m_layout->GetOffsetX() + static_cast<float>(m_layout->GetWord(element, kLayoutWordX)),
        m_layout->GetOffsetY() + static_cast<float>(m_layout->GetWord(element, kLayoutWordY)),
        static_cast<float>(m_layout->GetWord(element, w::kBoxWidth)),
        static_cast<float>(m_layout->GetWord(element, w::kBoxHeight)), m_layout->GetElementAnchor(element),
        r);
    m_rect[0] = r[0];
    m_rect[1] = r[1];
    // GetScreenRect gives width and height, while m_rect and FitToRect use right and bottom edges:
    // x 40 with width 100 becomes 40 and 140.
    m_rect[2] = r[0] + r[2];
    m_rect[3] = r[1] + r[3];
    m_player->FitToRect(kesto::core::Rectf(m_rect[0], m_rect[1], m_rect[2], m_rect[3]), m_layout->GetScale());
}

GUIAnimatedSprite::~GUIAnimatedSprite() = default;

void GUIAnimatedSprite::Update(int elapsedMs) {
    m_player->Update(elapsedMs);
}

void GUIAnimatedSprite::Render() {
    if (m_layout == nullptr) {
        m_player->Draw();
        return;
    }
    // Remembered because the call below overwrites it; 0 stands for no clip, so just a nonzero one
    // is set again.
    const int previous = m_layout->GetClipElement();
    m_layout->SetClipToElement(m_clipElement);
    m_player->Draw();
    m_layout->ClearClipElement();
    if (GUIMgr* mgr = GUIMgr::GetInstance()) mgr->GetCanvas().ResetClip();
    if (previous != 0) m_layout->SetClipToElement(previous);
}

}  // namespace game
