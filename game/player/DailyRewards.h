#pragma once
// CDailyRewardsManager: the five-day series of daily rewards. It keeps the
// state of the current series (the level it started at, the day, the random
// picks, whether today's reward was taken and when), decides when a new
// day's reward is due, grants it when the player collects it (through the
// profile's purse), reports it to tracking and keeps the state in its own
// save file "dailyrewardsdata". The profile makes it and deletes it; it
// reaches the clock, tracking and the window through the profile's services.
// Game time is compared as 32-bit seconds, modulo 2^32. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "game/player/SaveBlocks.h"
#include "master_libs/Kesto/core/Singleton.h"
#include "master_libs/Kesto/stream/StreamUtil.h"

class CDailyRewardsDaysTemplateEntity;
class CPlayer;

class CDailyRewardsManager : public Singleton<CDailyRewardsManager> {
public:
    static constexpr int kDays = 5;
    static constexpr std::uint32_t kDaySeconds = 86400;
    // Two days less a minute: beyond it a day was missed.
    static constexpr std::uint32_t kMissedDaySeconds = 172740;
    static constexpr int kCollectEvent = 112830;
    static constexpr int kRubiesCode = 122660, kEnergyCode = 120434, kItemCode = 120435;
    static constexpr const char* kFile = "dailyrewardsdata";
    static constexpr const char* kRecord = "dailyrewards";

    using State = game::save::DailyRewardsBlock;

    // Registers the instance and loads the save file.
    explicit CDailyRewardsManager(CPlayer& player);
    ~CDailyRewardsManager() override = default;

    // The reset state, then the save file's (validated) when it holds one;
    // a record shorter than 18 bytes, or a file that does not read, is kept
    // aside and leaves the reset state.
    void Load();
    // Writes the save file (replacing it atomically); false when it failed.
    bool Save() const;
    // The save file's content, for the player's set (every save of the
    // player's blocks holds it); false when it cannot be made.
    bool AddSaveFile(std::vector<kesto::stream::FileContent>& files) const;
    // Repairs the state: a day outside 1-5 resets; a clock set back ends the
    // series (due again one day later); a random day whose pick names an
    // empty slot is picked again.
    void Validate();
    // True when a reward waits; starts a new series or moves to the next day
    // as the time since the last collection says.
    bool CheckNewDay();
    // The own town was entered: during the tutorial the series is stamped
    // as complete now (no reward); after it, Validate and, when a reward
    // waits, Save.
    void OnTownEntered();
    // Grants the current day's reward, shows the window, stamps the time and
    // saves. With nothing due the series restarts at day 1 first.
    void Collect();

    // Day 1 to 5 of the current series; null when there is none.
    std::shared_ptr<CDailyRewardsDaysTemplateEntity> GetReward(int day) const;
    std::shared_ptr<CDailyRewardsDaysTemplateEntity> GetCurrentDay() const;
    // The pick of day 1 to 5; 0 for any other day.
    std::uint8_t GetChoice(int day) const;
    const State& GetState() const { return m_state; }
    void SetState(const State& state) { m_state = state; }

private:
    // Collect's grants and the day's state, without a save.
    void CollectDay();
    void Reset();
    // Series level 1, day 5 collected, stamped now: the next reward comes a day later.
    void StampCompleteSeries();
    std::uint32_t Now() const;
    // The random pick of day template `day` (Validate, CheckNewDay).
    static std::uint8_t PickRandomReward(const CDailyRewardsDaysTemplateEntity& day);
    // Whether `choice` names a reward the day has.
    static bool NamesReward(const CDailyRewardsDaysTemplateEntity& day, std::uint8_t choice);
    void GrantStats(const CDailyRewardsDaysTemplateEntity& day, int n);
    void GrantItem(int itemId, bool report, int dayNumber);
    void Report(int rubiesBefore, int rubies, int day, int energy, int itemTrackingId, int code) const;

    CPlayer& m_player;
    State m_state;
};
