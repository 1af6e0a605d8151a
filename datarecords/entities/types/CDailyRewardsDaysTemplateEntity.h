#pragma once
// "DRDT": one day of a daily-reward series. Up to three stat rewards
// ("DRAS" ids, reward numbers 1 to 3) and three item rewards (template ids,
// reward numbers 4 to 6). Besides its record members it keeps the icons of its
// rewards while the daily-rewards window shows the day: made, advanced and
// drawn through the game's icon services.

#include <cstdint>
#include <memory>
#include <vector>

#include "datarecords/entities/IconSprites.h"
#include "datarecords/entities/gen/CDailyRewardsDaysTemplateGenEntity.h"

class CDailyRewardsAddingStatsTemplateEntity;
class CTemplateEntity;

class CDailyRewardsDaysTemplateEntity : public CDailyRewardsDaysTemplateGenEntity {
public:
    CDailyRewardsDaysTemplateEntity() = default;
    ~CDailyRewardsDaysTemplateEntity() override;
    CDailyRewardsDaysTemplateEntity(const CDailyRewardsDaysTemplateEntity&) = delete;
    CDailyRewardsDaysTemplateEntity& operator=(const CDailyRewardsDaysTemplateEntity&) = delete;

    // Counts the non-zero stat and item rewards.
    void CountRewards();
    int GetStatsRewardCount() const { return m_statsRewardCount; }
    // The number of item rewards.
    int GetCount() const { return m_itemRewardCount; }

    // n 1 to 3: StatsReward1 to StatsReward3; any other n: the first non-zero
    // of StatsReward1 and StatsReward2, else StatsReward3.
    int GetStatsRewardId(int n) const;
    // The stat reward GetStatsRewardId(n) names, or null; its manager keeps it.
    CDailyRewardsAddingStatsTemplateEntity* GetAddingStats(int n) const;
    // The same rule over ItemReward1 to ItemReward3.
    int GetItemRewardId(int n) const;
    // The template GetItemRewardId(n) names, or null; the template manager keeps it.
    CTemplateEntity* GetItemTemplate(int n) const;

    // The random pick of a day with RandomReward set: u from 1 to the number
    // of rewards counted; u up to the stat count picks stat reward u, a
    // larger u item reward u - stats, given as reward number u - stats + 3.
    // 0, without drawing, when the day counts no reward.
    int DrawRandomRewardNumber() const;

    // Makes the icons of the rewards that exist, fitted into `rect` at the
    // layout scale, stat rewards first; the run time starts at 0.
    void CreateIcons(const SIconRect& rect);
    void ReleaseIcons();
    // Advances the run time and every icon.
    void UpdateIcons(int milliseconds);
    // Draws the icon of reward number n; with n 0 the icons take turns of
    // 3000 ms: the current one alone for 1000 ms, then sliding down out of
    // the rectangle while the next slides in from above.
    void DrawIcons(int n);
    int GetIconCount() const { return static_cast<int>(m_icons.size()); }
    int GetIconRewardNumber(int i) const { return m_iconRewards[i]; }

private:
    int m_statsRewardCount = 0;
    int m_itemRewardCount = 0;
    std::vector<std::unique_ptr<IIconSprite>> m_icons;
    std::vector<int> m_iconRewards;  // parallel to m_icons
    SIconRect m_iconRect;
    uint32_t m_iconTime = 0;  // wraps instead of overflowing
};
