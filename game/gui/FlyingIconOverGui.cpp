/*
 * Moves, draws and hit-tests one reward icon that jumps over a window. Each constructor picks a
 * picture and calls Launch, which sets the motion going; Update then counts down the lifetime and
 * turns the bouncing position into a screen position, and Draw hands that to the sprite player.
 * The icon does not remove itself or call its callback: its owner watches IsExpired and Contains
 * and reads GetCallback.
 */
#include "game/gui/FlyingIconOverGui.h"

#include <algorithm>

#include "datarecords/entities/EntityText.h"
#include "datarecords/entities/types/CTemplateEntity.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/gui/LayoutScreen.h"
#include "game/map/FlyingIconParticle.h"

namespace game {

namespace {

// The low-resolution screen: 480 pixels wide.
bool IsLowResScreen() {
    // The factor is 1/960, so 480 gives 0.5. The comparison is exact, and a nearby width such as
    // 481 does not count.
    return LayoutScreen::Current().width * 0.0010416667f == 0.5f;
}

}  // namespace

int CFlyingIconOverGui::GetUnitsPerIcon(int type) {
    switch (type) {
        case 0:
            return 70;
        case 1:
            return 10;
        case 2:
        case 5:
            return 4;
        case 4:
            return 20;
        default:
            return 1;
    }
}

CFlyingIconOverGui::CFlyingIconOverGui(kesto::Pellis::ASprite* sprite, int amount, int type,
                                       kesto::core::Vector2f start, Collected onCollected, int multiplier,
                                       const std::optional<kesto::core::Rectf>& bounds)
    : m_amount(amount), m_type(type), m_onCollected(std::move(onCollected)) {
    Launch(start, bounds);
    m_player = std::make_unique<SpritePlayer>(sprite, start.x, start.y);
    // Both factors are at least 1, so the division below cannot be by zero, even with a multiplier
    // of 0.
    const int units = std::max(1, multiplier) * GetUnitsPerIcon(type);
    // The pile is 0, 1 or 2: 150 of type 0 is 150 / 70 = 2, and larger amounts stay at 2. A
    // negative amount gives 0.
    const int pile = std::clamp(amount / units, 0, 2);
    int animation = 0;
    // Each of these types has its own run of three animations: 0 to 2 for type 0, 3 to 5 for type
    // 5, 6 to 8 for type 4 and 9 to 11 for type 2. So 5 units of type 2 make pile 1 and animation
    // 10.
    switch (type) {
        case 0:
            animation = pile;
            break;
        case 2:
            animation = 9 + pile;
            break;
        case 4:
            animation = 6 + pile;
            break;
        case 5:
            animation = 3 + pile;
            break;
        default:
            break;
    }
    m_player->SetAnim(animation, true);
    if (multiplier != 1 && IsLowResScreen()) m_player->SetScale(0.5f);
}

CFlyingIconOverGui::CFlyingIconOverGui(std::shared_ptr<const CTemplateEntity> item,
                                       kesto::core::Vector2f start)
    : m_type(6), m_template(std::move(item)) {
    Launch(start, std::nullopt);
    // Reads m_template because item has already been moved from. A null template is allowed and
    // gives empty paths and animation 0.
    const std::string file =
        m_template != nullptr ? ToBinarySpritePath(m_template->GetSprite()) : std::string();
    const std::string folder = m_template != nullptr ? m_template->GetSpriteFolder() : std::string();
    m_player = std::make_unique<SpritePlayer>(kesto::String(folder.c_str()), kesto::String(file.c_str()),
                                              start.x, start.y);
    m_player->SetAnim(m_template != nullptr ? ParseEntityIdString(*m_template) : 0, true);
}

CFlyingIconOverGui::CFlyingIconOverGui(kesto::Pellis::ASprite* sprite, int animation, int frame,
                                       kesto::core::Vector2f start, Collected onCollected,
                                       const std::optional<kesto::core::Rectf>& bounds)
    : m_type(7), m_onCollected(std::move(onCollected)) {
    Launch(start, bounds);
    m_player = std::make_unique<SpritePlayer>(sprite, start.x, start.y);
    // When both numbers are negative, the player keeps the picture it starts with.
    if (animation >= 0) {
        m_player->SetAnim(animation, true);
    } else if (frame >= 0) {
        m_player->SetFrame(frame);
    }
    if (IsLowResScreen()) m_player->SetScale(0.5f);
}

CFlyingIconOverGui::~CFlyingIconOverGui() = default;

void CFlyingIconOverGui::Launch(kesto::core::Vector2f start,
                                const std::optional<kesto::core::Rectf>& bounds) {
    LaunchRewardIcon(m_motion, start.x, start.y);
    // The bounds go in after LaunchRewardIcon has set up the same motion, so that call cannot
    // overwrite them.
    if (bounds.has_value()) {
        m_motion.boundsMin.x = bounds->min.x;
        m_motion.boundsMin.y = bounds->min.y;
        m_motion.boundsMax.x = bounds->max.x;
        m_motion.boundsMax.y = bounds->max.y;
    }
    m_screenX = start.x;
    m_screenY = start.y;
}

void CFlyingIconOverGui::Update(int elapsedMs) {
    m_lifetime -= elapsedMs;
    // An expired icon stops where it was; only the flag tells the owner that it is done.
    if (m_lifetime <= 0) {
        m_expired = true;
        return;
    }
    m_player->Update(elapsedMs);
    PhysicsUtils::BounceUpdate(m_motion, static_cast<float>(elapsedMs));
    m_screenX = m_motion.position.x;
    // The height z is taken off y because screen y grows downwards: y = 300 with z = 40 is drawn
    // at 260.
    m_screenY = m_motion.position.y - m_motion.position.z;
}

std::uint32_t CFlyingIconOverGui::GetBlinkColor() const {
    return RewardIconBlinkColor(m_lifetime);
}

// The sprite player moves only here, not in Update, so Contains tests a tap against the place
// where the icon was last drawn.
void CFlyingIconOverGui::Draw() {
    m_drawnX = m_screenX;
    m_drawnY = m_screenY;
    m_player->color = GetBlinkColor();
    m_player->x = m_drawnX;
    m_player->y = m_drawnY;
    m_player->Draw();
}

bool CFlyingIconOverGui::Contains(float x, float y) const {
    kesto::core::Rectf r;
    m_player->GetRect(r);
    // The frame's rectangle is relative to the player: -20 to 20 with the player at x = 100 covers
    // 80 to 120.
    const float left = r.min.x + m_player->x;
    const float top = r.min.y + m_player->y;
    const float right = r.max.x + m_player->x;
    const float bottom = r.max.y + m_player->y;
    return left <= x && x <= right && top <= y && y <= bottom;
}

}  // namespace game
