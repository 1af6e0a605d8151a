/*
 * Resolves a day's stat and item rewards to table entries, draws one of them at random and shows
 * their icons in turn. Both kinds share one numbering, 1 to 3 for stats and 4 to 6 for items. The
 * random draw uses the counts that CountRewards stores, so that must run first. UpdateIcons
 * advances the clock from which DrawIcons works out the current icon and its slide.
 */
#include "datarecords/entities/types/CDailyRewardsDaysTemplateEntity.h"

#include "datarecords/entities/GameRandom.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/types/CDailyRewardsAddingStatsTemplateEntity.h"

namespace {

constexpr uint32_t kIconTurnMs = 3000;
constexpr uint32_t kIconStillMs = 1000;

// An n of 1 to 3 gives exactly that slot, even if it is 0; any other n gives the first nonzero id.
// With 0, 7, 9, n = 1 gives 0 and n = 0 gives 7.
int PickOfThree(int n, int first, int second, int third) {
    switch (n) {
        case 1:
            return first;
        case 2:
            return second;
        case 3:
            return third;
        default:
            if (first != 0) return first;
            if (second != 0) return second;
            return third;
    }
}

}  // namespace

CDailyRewardsDaysTemplateEntity::~CDailyRewardsDaysTemplateEntity() {
    ReleaseIcons();
}

// The counts are stored, not live: run this again after a reward slot changes.
void CDailyRewardsDaysTemplateEntity::CountRewards() {
    m_statsRewardCount = (GetStatsReward1() != 0) + (GetStatsReward2() != 0) + (GetStatsReward3() != 0);
    m_itemRewardCount = (GetItemReward1() != 0) + (GetItemReward2() != 0) + (GetItemReward3() != 0);
}

int CDailyRewardsDaysTemplateEntity::GetStatsRewardId(int n) const {
    return PickOfThree(n, GetStatsReward1(), GetStatsReward2(), GetStatsReward3());
}

CDailyRewardsAddingStatsTemplateEntity* CDailyRewardsDaysTemplateEntity::GetAddingStats(int n) const {
    const CDailyRewardsAddingStatsManager* stats = CDailyRewardsAddingStatsManager::GetInstance();
    // The caller gets a plain pointer without ownership, usable only as long as something else,
    // such as the table, keeps the entry alive.
    return stats != nullptr ? stats->GetItemById(GetStatsRewardId(n)).get() : nullptr;
}

int CDailyRewardsDaysTemplateEntity::GetItemRewardId(int n) const {
    return PickOfThree(n, GetItemReward1(), GetItemReward2(), GetItemReward3());
}

CTemplateEntity* CDailyRewardsDaysTemplateEntity::GetItemTemplate(int n) const {
    const CTemplateManager* templates = CTemplateManager::GetInstance();
    return templates != nullptr ? templates->GetItemById(GetItemRewardId(n)).get() : nullptr;
}

int CDailyRewardsDaysTemplateEntity::DrawRandomRewardNumber() const {
    const int total = m_statsRewardCount + m_itemRewardCount;
    if (total <= 0) return 0;
    const int u = RandomRange(1, total + 1);
    // Maps the draw to the shared numbering. With stat slots 1 and 2 and the first item slot
    // filled, draws 1 and 2 stay as they are, and 3 becomes 3 - 2 + 3 = 4, the first item.
    return u <= m_statsRewardCount ? u : u - m_statsRewardCount + 3;
}

void CDailyRewardsDaysTemplateEntity::CreateIcons(const SIconRect& rect) {
    // A second call replaces the icons instead of piling copies on them.
    ReleaseIcons();
    m_iconRect = rect;
    m_iconTime = 0;
    IIconServices* services = CGameUtils::GetIconServices();
    const float scale = services != nullptr ? services->GetUIScale() : 1.0f;
    const auto add = [&](std::unique_ptr<IIconSprite> icon, int rewardNumber) {
        // A missing icon is left out of both lists, so m_icons and m_iconRewards keep matching
        // indexes.
        if (!icon) return;
        icon->FitToRect(rect, scale);
        m_icons.push_back(std::move(icon));
        m_iconRewards.push_back(rewardNumber);
    };
    for (int n = 1; n <= 3; ++n) {
        if (const CDailyRewardsAddingStatsTemplateEntity* stats = GetAddingStats(n))
            add(CGameUtils::AllocateIconSpritePlayerFromEntity(*stats), n);
    }
    for (int n = 4; n <= 6; ++n) {
        if (const CTemplateEntity* item = GetItemTemplate(n - 3))
            add(CGameUtils::AllocateIconSpritePlayerFromEntity(*item), n);
    }
}

void CDailyRewardsDaysTemplateEntity::ReleaseIcons() {
    m_icons.clear();
    m_iconRewards.clear();
}

void CDailyRewardsDaysTemplateEntity::UpdateIcons(int milliseconds) {
    m_iconTime += static_cast<uint32_t>(milliseconds);
    for (const std::unique_ptr<IIconSprite>& icon : m_icons) icon->Update(milliseconds);
}

void CDailyRewardsDaysTemplateEntity::DrawIcons(int n) {
    const int count = GetIconCount();
    if (count == 0) return;
    if (n != 0) {
        for (int i = 0; i < count; ++i) {
            if (m_iconRewards[i] != n) continue;
            m_icons[i]->Draw();
            return;
        }
        return;
    }
    if (count == 1) {
        m_icons[0]->Draw();
        return;
    }
    // With three icons at 7500 ms, 7500 / 3000 picks icon 2, and 1500 ms of its turn have passed.
    // The slide is then 500 / 2000, a quarter of the height.
    const int current = static_cast<int>((m_iconTime / kIconTurnMs) % static_cast<uint32_t>(count));
    const uint32_t intoTurn = m_iconTime % kIconTurnMs;
    IIconSprite& shown = *m_icons[current];
    if (intoTurn < kIconStillMs) {
        shown.Draw();
        return;
    }
    IIconSprite& next = *m_icons[(current + 1) % count];
    const float height = static_cast<float>(m_iconRect.Bottom - m_iconRect.Top);
    const float slide =
        height * static_cast<float>(intoTurn - kIconStillMs) / static_cast<float>(kIconTurnMs - kIconStillMs);
    IIconServices* services = CGameUtils::GetIconServices();
    // Without the clip, both icons would show outside the rectangle while they slide.
    if (services != nullptr) services->ClipToRows(m_iconRect.Top, m_iconRect.Bottom);
    const float shownX = shown.GetPosX(), shownY = shown.GetPosY();
    const float nextX = next.GetPosX(), nextY = next.GetPosY();
    shown.SetPos(shownX, shownY + slide);
    shown.Draw();
    // The next icon starts one height above its place and reaches it as the turn ends, so the
    // change of turn shows no jump.
    next.SetPos(nextX, nextY + slide - height);
    next.Draw();
    // Put back because each slide is added to the icon's current position; otherwise the offsets
    // would pile up frame by frame.
    shown.SetPos(shownX, shownY);
    next.SetPos(nextX, nextY);
    if (services != nullptr) services->ResetClip();
}
