#pragma once
// The intro story waits for the player's taps, and a new player's first
// daily reward opens its window over the town: a run on a user folder
// without the game's settings starts with the story told (the settings then
// hold only "WasIntroStoryFinished") and the day's reward collected at the
// run's start, so that its first loading is the player's own town, in view.

#include <cstdint>
#include <filesystem>
#include <string>

#include "datarecords/tamsa/Record.h"
#include "datarecords/tamsa/RecordDB.h"
#include "game/player/DailyRewards.h"
#include "game/player/SaveBlocks.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/core/String.h"

namespace larktest {

// data/config/gameconfig.xml: game seconds per second.
constexpr long long kGameTimeRatio = 12;

// Writes `user`'s daily-reward block, unless it has one: a complete series
// collected at `startMs`, the run's clock at its start (--start-time; below
// 0, the clock's reading now), so the next reward is a day away.
inline void CollectTodaysReward(const std::string& user, long long startMs = -1) {
    const std::filesystem::path documents = std::filesystem::path(user) / "documents";
    const std::filesystem::path rewards = documents / CDailyRewardsManager::kFile;
    if (std::filesystem::exists(rewards)) return;
    std::filesystem::create_directories(documents);
    const long long start = startMs >= 0 ? startMs : kesto::SystemImpl::CurrentTimeMillis();
    game::save::DailyRewardsBlock collected;
    collected.seriesLevel = 1;
    collected.currentDay = CDailyRewardsManager::kDays;
    collected.collected = true;
    collected.lastCollection = static_cast<std::uint32_t>(start / 1000 * kGameTimeRatio);
    game::save::WriteBlockFile(rewards.string(), CDailyRewardsManager::kRecord,
                               game::save::EncodeDailyRewards(collected));
}

// Nothing when `user` already has the game's settings; else the settings
// and the day's reward collected at `startMs` (CollectTodaysReward).
inline void TellStory(const std::string& user, long long startMs = -1) {
    const std::filesystem::path documents = std::filesystem::path(user) / "documents";
    if (std::filesystem::exists(documents / "gamesettings")) return;
    std::filesystem::create_directories(documents);
    tamsa::RecordDB settings((documents / "gamesettings").string());
    tamsa::Record told(tamsa::Record::TYPE_INT);
    told.SetInt(1);
    settings.Set(kesto::String("WasIntroStoryFinished"), told);
    settings.Save();
    CollectTodaysReward(user, startMs);
}

}  // namespace larktest
