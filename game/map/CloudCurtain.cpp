/*
 * Animates a curtain of four clouds painted with one shared sprite. The constructor places the
 * clouds, Update moves them, and Draw stamps the sprite once for each visible cloud. Draw also
 * ends the curtain: a pass that paints nothing frees the sprite and the clouds, after which Update
 * and Draw return at once and IsCovering is false.
 */
#include "game/map/CloudCurtain.h"

#include "game/core/graphics/SpritePlayer.h"
#include "game/input/SoundMgr.h"
#include "game/map/IsoDrawBackend.h"
#include "master_libs/Kesto/core/Rect.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

CCloudCurtain::CCloudCurtain(float screenWidth, float screenHeight, float uiScale)
    : m_sprite(std::make_unique<SpritePlayer>(kesto::String("iso_map/clouds.bsprite"), 0.0f, 0.0f)),
      m_screenWidth(screenWidth),
      m_screenHeight(screenHeight) {
    const float s = uiScale;
    m_sprite->SetScale(2.0f * s);
    m_clouds = {
        {1, 0.0f, -170.0f * s, -1.0f, s, 0.1f},
        {1, 0.0f, 140.0f * s, -1.0f, 1.5f * s, 0.1f},
        {0, screenWidth, -100.0f * s, 1.0f, s, 0.1f},
        {0, screenWidth, 200.0f * s, 1.0f, 1.5f * s, 0.1f},
    };
}

CCloudCurtain::~CCloudCurtain() = default;

void CCloudCurtain::Update(int elapsedMs) {
    if (m_sprite == nullptr) return;
    for (CCloud& cloud : m_clouds) {
        cloud.time += static_cast<float>(elapsedMs) * 0.001f;
        // Speed grows with the cloud's own clock, which starts at 0.1: at a UI scale of 1, a first
        // update of 100 ms makes the time 0.2 and moves the first cloud 0.2 pixels left.
        cloud.x += cloud.direction * cloud.time * cloud.acceleration;
    }
    if (!m_soundPlayed) {
        // Set before the manager is looked up, so a curtain first updated without one stays
        // silent.
        m_soundPlayed = true;
        if (SoundMgr::HasInstance()) {
            SoundMgr::GetInstance()->PlaySound(kesto::String(kSound),
                                               kesto::stream::StreamManager::GetMainGroup());
        }
    }
}

void CCloudCurtain::Draw(IIsoDrawBackend& backend) {
    if (m_sprite == nullptr) return;
    bool painted = false;
    for (const CCloud& cloud : m_clouds) {
        // All clouds share the sprite, so frame and position must be set before its rectangle is
        // read.
        m_sprite->SetFrame(cloud.frame);
        m_sprite->x = cloud.x;
        m_sprite->y = cloud.y;
        kesto::core::Rectf rect;
        m_sprite->GetScreenRect(rect);
        const bool onScreen = rect.max.y > 0.0f && rect.min.y < m_screenHeight && rect.max.x > 0.0f &&
                              rect.min.x < m_screenWidth;
        if (!onScreen) continue;
        backend.DrawSprite(*m_sprite);
        painted = true;
    }
    if (!painted) Release();
}

bool CCloudCurtain::IsCovering() const {
    return m_sprite != nullptr && !m_clouds.empty() && m_clouds.front().x >= kCoveringUntilX;
}

void CCloudCurtain::Release() {
    m_clouds.clear();
    m_sprite.reset();
}

}  // namespace game
