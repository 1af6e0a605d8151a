/*
 * Shows a dimmed waiting screen with looping sprites and a message. The constructor builds the
 * players at the layout's scale, Update advances them after the base class, and RenderBackground
 * dims before RenderOverlay draws on top. The gift player exists in one mode only, so it is tested
 * for null wherever it is used, while the busy animation is always made.
 */
#include "game/gui/BusyOverlayGui.h"

#include <utility>

#include "game/core/graphics/SpritePlayer.h"
#include "game/gui/GUILayout.h"

namespace game {

namespace {

std::unique_ptr<SpritePlayer> Looping(int animation, float scale) {
    auto player = std::make_unique<SpritePlayer>(kesto::String(CBusyOverlayGui::kSpriteFile), 0.0f, 0.0f);
    player->SetAnim(animation, true);
    player->SetScale2D(scale, scale);
    return player;
}

}  // namespace

CBusyOverlayGui::CBusyOverlayGui(std::string text, int mode)
    : CGui(kLayoutIndex, true, false, true, kOrder), m_mode(mode), m_text(std::move(text)) {
    const float scale = GetLayout() != nullptr ? GetLayout()->GetScale() : 1.0f;
    if (m_mode == kGiftMode) m_gift = Looping(1, scale);
    m_animation = Looping(0, scale);
}

CBusyOverlayGui::~CBusyOverlayGui() = default;

void CBusyOverlayGui::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    if (m_gift != nullptr) m_gift->Update(elapsedMs);
    m_animation->Update(elapsedMs);
}

void CBusyOverlayGui::RenderBackground() {
    DimScreen(kDimColour);
}

void CBusyOverlayGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    float rect[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    layout->GetElementRect(kAnchorElement, rect);
    // The list order is the drawing order, so the gift lands under the busy animation.
    for (SpritePlayer* player : {m_gift.get(), m_animation.get()}) {
        if (player == nullptr) continue;
        player->x = rect[0];
        player->y = rect[1];
        player->Draw();
    }
    layout->DrawText(m_text, kTextElement, 0.0f, 0.0f, false, 0xFFFFFFFFu);
}

}  // namespace game
