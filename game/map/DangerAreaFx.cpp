/*
 * Draws a coloured area around the flower whose size and colour follow a level: the smaller the
 * level, the smaller the area and the closer its colour to kRed. SetTarget only notes where to go,
 * Update eases the level there over kTransitionMs, and Draw uses whatever level has been reached.
 */
#include "game/map/DangerAreaFx.h"

#include <cmath>

#include "game/core/graphics/SpritePlayer.h"
#include "game/map/GameMap.h"
#include "game/map/IsoDrawBackend.h"
#include "game/map/IsoRenderer.h"
#include "game/map/MapElement.h"
#include "master_libs/Kesto/core/Rect.h"

namespace game {

namespace {

constexpr int kFlowerTemplate = 459;
constexpr double kPi = 3.14159265358979323846;

std::uint32_t Scale(std::uint32_t colour, int shift, float factor) {
    return static_cast<std::uint32_t>(static_cast<float>((colour >> shift) & 0xFFu) * factor);
}

}  // namespace

CDangerAreaFx::CDangerAreaFx()
    : m_sprite(
          std::make_unique<SpritePlayer>(kesto::String("ui/exploration_danger_area.bsprite"), 0.0f, 0.0f)) {
    m_sprite->SetAnim(0, true);
    kesto::core::Rectf rect;
    m_sprite->GetRect(rect);
    const float width = rect.GetWidth();
    // A sprite without width leaves the default scale in place instead of dividing by zero.
    if (width > 0.0f) m_baseScale = kWidthAtLevelOne / width;
}

CDangerAreaFx::~CDangerAreaFx() = default;

void CDangerAreaFx::SetTarget(float level) {
    // The current level becomes the start, so a new target set halfway through a transition causes
    // no jump.
    m_startLevel = m_level;
    m_target = level;
}

void CDangerAreaFx::Update(int elapsedMs) {
    if (m_target != m_lastTarget) {
        m_elapsedMs = 0;
        m_lastTarget = m_target;
    }
    m_sprite->Update(elapsedMs);
    m_elapsedMs += elapsedMs;
    if (m_elapsedMs > kTransitionMs) {
        m_level = m_target;
        return;
    }
    // Half a cosine wave, slow at both ends: going from 2 to 4, half the time gives t = 0.5 and
    // level 3.
    const double t = (1.0 - std::cos(kPi * m_elapsedMs / kTransitionMs)) / 2.0;
    m_level = static_cast<float>(t * m_target + (1.0 - t) * m_startLevel);
}

std::uint32_t CDangerAreaFx::ColourAt(float level) {
    if (level > kYellowAbove) return kYellow;
    if (level < kRedBelow) return kRed;
    const float u = (level - kRedBelow) / (kYellowAbove - kRedBelow);
    std::uint32_t colour = 0;
    for (int shift : {24, 16, 8, 0}) {
        const std::uint32_t channel = Scale(kYellow, shift, u) + Scale(kRed, shift, 1.0f - u);
        // The cap keeps a sum above 255 from spilling into the next channel. Both parts are cut to
        // whole numbers, so 255 blended with 255 at u = 0.5 gives 127 + 127 = 254.
        colour |= (channel > 0xFFu ? 0xFFu : channel) << shift;
    }
    return colour;
}

void CDangerAreaFx::Draw(const CGameMap& map, float originX, float originY, float zoom) {
    if (m_level >= kHiddenLevel) return;
    const CMapElement* flower = map.GetElementById(m_flowerId);
    // Elements join the list at its end: the first flower stays the first.
    if (flower == nullptr || flower->GetTemplateId() != kFlowerTemplate) {
        flower = map.FindElementByTemplateId(kFlowerTemplate);
        if (flower == nullptr) return;
        m_flowerId = flower->GetEntity().GetElementId();
    }
    const kesto::core::Vector2f at = flower->GetScreenPositionAt(originX, originY, zoom);
    m_sprite->x = at.x;
    m_sprite->y = at.y;
    m_sprite->color = ColourAt(m_level);
    m_sprite->SetScale(m_level * m_baseScale * zoom);
    if (const CIsoRenderer* iso = map.GetIsoRenderer()) {
        iso->GetDrawBackend().DrawSprite(*m_sprite);
    } else {
        GetGraphicsDrawBackend().DrawSprite(*m_sprite);
    }
}

}  // namespace game
