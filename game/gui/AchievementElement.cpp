/*
 * Draws one achievement row and lets the player tap its item reward. Init loads what stays the
 * same, the icon and fixed texts, and then calls Refresh, which turns the player's progress into
 * slot numbers, strings and a reward sprite. Render only walks those slots, and a slot holding -1
 * is skipped. It also stores the row's position, which HitTest uses later, so touches are judged
 * against the place where the row was last put. Touches start in the item zone and pass to the
 * scroll owner once the finger has moved far enough.
 */
#include "game/gui/AchievementElement.h"

#include <cstdio>

#include "datarecords/entities/AchievementManager.h"
#include "datarecords/entities/EntityText.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CAchievementEntity.h"
#include "game/contracts/Session.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/features/NumberFormat.h"
#include "game/gui/GUILayout.h"
#include "game/gui/Gui.h"
#include "game/gui/ItemInfoBubbleGui.h"
#include "game/input/SoundMgr.h"
#include "game/player/Player.h"
#include "master_libs/Kesto/core/Rect.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

namespace {

// Gives an empty string for an empty key or when there is no string manager, so callers can store
// the result unchecked.
std::string Text(const std::string& key) {
    const StringMgr* texts = StringMgr::GetInstance();
    return texts != nullptr && !key.empty() ? texts->GetString(kesto::String(key.c_str())) : std::string();
}

// From `folder`'s group; no folder: the main group.
std::unique_ptr<SpritePlayer> MakeSprite(const std::string& file, const std::string& folder, int animation) {
    const kesto::String name(ToBinarySpritePath(file).c_str());
    auto sprite = folder.empty()
                      ? std::make_unique<SpritePlayer>(name, 0.0f, 0.0f)
                      : std::make_unique<SpritePlayer>(kesto::String(folder.c_str()), name, 0.0f, 0.0f);
    sprite->SetAnim(animation, true);
    return sprite;
}

}  // namespace

CAchievementElement::CAchievementElement(GUILayout& layout,
                                         std::shared_ptr<const CAchievementEntity> achievement,
                                         TouchReceiver* scrollOwner)
    : CGuiElement(scrollOwner), m_layout(layout), m_achievement(std::move(achievement)) {
    Init();
}

// Defined here and not in the header because the header only forward-declares SpritePlayer, and
// the unique_ptr members need the full type to delete it.
CAchievementElement::~CAchievementElement() = default;

int CAchievementElement::GetItemId() const {
    return m_achievement != nullptr ? m_achievement->GetId() : 0;
}

// Runs once from the constructor. Without an achievement it stops after setting the looks: no icon
// or reward sprite is made and the strings stay empty, which is why Render tests both sprites for
// null.
void CAchievementElement::Init() {
    m_pressedLook = m_normalLook = kItemFrame;
    if (m_achievement == nullptr) return;
    m_icon = MakeSprite(m_achievement->GetSprite(), m_achievement->GetSpriteFolder(),
                        ParseEntityIdString(*m_achievement));
    m_strings[0] = Text(m_achievement->GetTextId());
    m_strings[1] = Text(m_achievement->GetString6());
    m_strings[4] = Text("STR_UI_QUEST_REWARD");
    // The achievement row's pointer marks its reward icon.
    float r[4];
    if (m_layout.GetElementRect(kRewardRect, r))
        m_anchor = kesto::core::Vector2f(r[0] + r[2] / 2.0f, r[1] + r[3] / 2.0f);
    Refresh();
}

// Can be called repeatedly: the slots it may have hidden last time are set again before use, and
// the reward sprite is built anew. Without a player the progress counts as 0.
void CAchievementElement::Refresh() {
    if (m_achievement == nullptr) return;
    const CAchievementEntity& a = *m_achievement;
    const CPlayer* player = CPlayer::GetInstance();
    m_progress = player != nullptr ? player->GetAchievementProgress(a.GetId()) : 0;
    const auto& thresholds = a.m_tierThresholds;
    const int reached = CountReachedTiers(a, m_progress);
    int firstOpen = 0;
    // Takes the first threshold above the progress, so the list has to be in ascending order; the
    // use of back() as the final goal relies on the same order.
    for (int t : thresholds) {
        if (t > m_progress) {
            firstOpen = t;
            break;
        }
    }
    const int last = thresholds.empty() ? 0 : thresholds.back();
    // With thresholds 10, 50, 100 and progress 20, one tier is reached, 1 < 2 holds and the row
    // shows "20/50". From the second tier on the last threshold is used, so a progress of 120
    // reads "120/100".
    m_target = reached < static_cast<int>(thresholds.size()) - 1 ? firstOpen : last;
    m_strings[2] = std::to_string(m_progress) + "/" + std::to_string(m_target);

    // The item belongs to the third tier, so it is looked up when exactly two are reached. If the
    // template is not found, the row falls back to that tier's ordinary reward below.
    if (reached == 2 && !a.m_rewardItems.empty()) {
        const CTemplateManager* templates = CTemplateManager::GetInstance();
        if (auto item = templates != nullptr ? templates->GetItemById(a.m_rewardItems.front()) : nullptr) {
            m_rewardItem = item;
            m_rewardFile = item->GetSprite();
            m_rewardAnimation = ParseEntityIdString(*item);
        }
    }
    // m_rewardItem is not cleared by a later Refresh, so the tier count is tested again here; a
    // stored item alone must not bring back the item frame.
    const bool itemReward = reached == 2 && m_rewardItem != nullptr;
    // Restore the three medal slots first, since an earlier call may have set them to -1. With one
    // tier reached, the loop below then hides slots 5 and 6 and leaves slot 4.
    m_sprites[4] = kSprites[4];
    m_sprites[5] = kSprites[5];
    m_sprites[6] = kSprites[6];
    m_completed = false;
    int32_t kind = -1;
    int32_t amount = 0;
    if (reached >= 3) {
        m_completed = true;
        m_rewardFile = kRibbon;
        m_rewardAnimation = 0;
    } else {
        // The medals of the tiers not reached are not drawn; the next tier's reward shows.
        for (int tier = reached; tier < 3; ++tier) m_sprites[static_cast<std::size_t>(4 + tier)] = -1;
        // Tiers count from 0 here, so the number of tiers reached is also the index of the next
        // one: with one reached, index 1 is asked for.
        if (!itemReward) GetAchievementTierReward(a, reached, kind, amount);
    }
    if (itemReward) {
        m_sprites[3] = kItemFrame;
    } else {
        if (!m_completed) {
            m_rewardFile = kJumpingIcons;
            m_rewardAnimation = kind == 0 ? 2 : kind == 1 ? 26 : 0;
        }
        // The layout's own element 137 is hidden; the row draws its slots regardless.
        m_layout.SetElementShown(kItemFrame, false);
        // Besides skipping the frame in Render, -1 in this slot makes HitTest refuse the item
        // zone, so coins, rubies and the ribbon cannot be tapped.
        m_sprites[3] = -1;
    }
    m_strings[3] = amount != 0 ? "+" + FormatNumber(amount) : std::string();
    // The item's sprite comes from its own folder; the ribbon and the jumping icons pass an empty
    // folder, which MakeSprite takes as the main group.
    const std::string folder = m_rewardItem != nullptr && itemReward ? m_rewardItem->GetSpriteFolder() : "";
    m_reward = MakeSprite(m_rewardFile, folder, m_rewardAnimation);
}

void CAchievementElement::SetPosition(float x, float y) {
    m_x = x;
    m_y = y;
}

void CAchievementElement::Render(float x, float y, int /*clipElement*/, bool highlight) {
    m_highlight = highlight;
    SetPosition(x, y);
    for (std::size_t k = 0; k < m_sprites.size(); ++k) {
        if (m_sprites[k] != -1) m_layout.RenderSpriteElement(m_sprites[k], x, y, 0xFFFFFFFFu);
        if (k < m_textSlots.size() && m_textSlots[k] != -1)
            m_layout.DrawText(m_strings[k], m_textSlots[k], x, y, false, 0xFFFFFFFFu);
        // The icon and the reward are drawn during slot 0, after the row background and the name.
        // The remaining slots, among them the item frame, therefore come out on top of them.
        if (k != 0) continue;
        float r[4];
        if (m_icon != nullptr && m_layout.GetElementRect(kIconRect, x, y, r)) {
            // GetElementRect yields x, y, width and height while Rectf takes two corners: 10, 20,
            // 30, 40 becomes 10, 20, 40, 60. The fit is repeated at each draw because the row's
            // position can change between draws.
            m_icon->FitToRect(kesto::core::Rectf(r[0], r[1], r[0] + r[2], r[1] + r[3]), m_layout.GetScale());
            m_icon->Draw();
            RecordDrawnPicture(m_layout, kIconRect, *m_icon);
        }
        if (m_reward != nullptr && m_layout.GetElementRect(kRewardRect, x, y, r)) {
            m_reward->FitToRect(kesto::core::Rectf(r[0], r[1], r[0] + r[2], r[1] + r[3]),
                                m_layout.GetScale());
            m_reward->Draw();
            RecordDrawnPicture(m_layout, kRewardRect, *m_reward);
        }
    }
}

// Works from the position last stored by SetPosition, with the zone's edges counted as inside.
int CAchievementElement::HitTest(kesto::core::TVector2D<float> pos) const {
    float r[4];
    if (!m_layout.GetElementRect(kItemZone, m_x, m_y, r)) return -1;
    const bool inside = pos.x >= r[0] && pos.x <= r[0] + r[2] && pos.y >= r[1] && pos.y <= r[1] + r[3];
    return inside && m_sprites[3] != -1 && m_rewardItem != nullptr ? 0 : -1;
}

void CAchievementElement::SetNormalLook() {
    m_sprites[6] = m_normalLook;
}

// Returns the row itself only for a press on an item reward; elsewhere it returns null and leaves
// the button state alone.
TouchReceiver* CAchievementElement::OnTouchPress(int /*touch*/, kesto::core::TVector2D<float> pos) {
    m_pressed = true;
    m_dragging = false;
    m_pressZone = HitTest(pos);
    if (m_pressZone != 0 || m_completed) return nullptr;
    m_pressPosition = pos;
    if (SoundMgr* sound = SoundMgr::GetInstance())
        sound->PlaySound(kesto::String(CGui::kClickSound), kesto::stream::StreamManager::GetMainGroup());
    m_buttonPressed = 1;
    m_sprites[6] = m_pressedLook;
    return this;
}

void CAchievementElement::OnTouchDrag(int touch, kesto::core::TVector2D<float> pos) {
    if (m_scrollOwner != nullptr) {
        const float dx = pos.x - m_pressPosition.x;
        const float dy = pos.y - m_pressPosition.y;
        // A small movement still counts as a tap. Once the squared distance reaches
        // kHandOverSquared, the owner first gets a press at the current point and then the drag.
        // Clearing m_pressed makes that press a single one: later drags are never near again and
        // go straight to the owner.
        const bool near = m_pressed && dx * dx + dy * dy < kHandOverSquared;
        if (!near) {
            if (m_pressed) m_scrollOwner->OnTouchPress(touch, pos);
            m_pressed = false;
            m_dragging = true;
            m_scrollOwner->OnTouchDrag(touch, pos);
            m_buttonPressed = 0;
            if (m_pressZone == 0) SetNormalLook();
            return;
        }
    }
    if (HitTest(pos) != m_pressZone && m_pressZone == 0) {
        m_buttonPressed = 0;
        SetNormalLook();
    }
}

void CAchievementElement::OnTouchRelease(int touch, kesto::core::TVector2D<float> pos) {
    if (m_scrollOwner != nullptr) m_scrollOwner->OnTouchRelease(touch, pos);
    if (HitTest(pos) == m_pressZone && m_pressZone == 0) OpenItemBubble();
    m_buttonPressed = 0;
    m_pressed = false;
}

void CAchievementElement::OnTouchCancel(int touch) {
    if (m_scrollOwner != nullptr) m_scrollOwner->OnTouchCancel(touch);
    // After a hand-over to the scroll owner, OnTouchDrag has already reset the button, so nothing
    // is left to undo here.
    if (!m_dragging && m_pressZone == 0) {
        m_buttonPressed = 0;
        SetNormalLook();
    }
}

void CAchievementElement::OpenItemBubble() {
    if (m_rewardItem == nullptr) return;
    OpenRewardItemBubble(m_layout, m_reward != nullptr ? m_reward->GetPosX() : 0.0f, m_y, *m_rewardItem);
}

}  // namespace game
