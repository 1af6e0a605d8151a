#include "game/states/TravelBalloons.h"

#include "game/core/graphics/SpritePlayer.h"

namespace game {

TravelBalloons::TravelBalloons(float screenWidth, float screenHeight)
    : m_x(screenWidth * 2.0f * 0.33333334f), m_y(screenHeight * 0.5f) {
    for (int i = 0; i < 2; ++i) {
        m_players[i] = std::make_unique<SpritePlayer>(kesto::String(kFile), m_x, m_y);
        m_players[i]->SetAnim(i, true);
    }
}

TravelBalloons::~TravelBalloons() = default;

float TravelBalloons::ScaleFor(float screenWidth) {
    if (screenWidth >= 2048.0f) return 2.0f;
    return screenWidth < 500.0f ? 0.5f : 1.0f;
}

void TravelBalloons::Update(int elapsedMs) {
    for (auto& player : m_players) player->Update(elapsedMs);
}

void TravelBalloons::Draw(float screenWidth) {
    const float scale = ScaleFor(screenWidth);
    for (auto& player : m_players) {
        player->SetScale(scale);
        player->x = m_x;
        player->y = m_y;
        player->Draw();
    }
}

}  // namespace game
