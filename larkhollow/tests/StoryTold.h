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

// Today's daily reward already collected in the user's `documents` folder
// at `startMs`, the run's clock at its start (--start-time; below 0, the
// clock's reading now), so no reward window covers the town; false when it
// cannot be written.
inline bool CollectTodaysDailyReward(const std::string& documents, long long startMs = -1) {
    const long long start = startMs >= 0 ? startMs : kesto::SystemImpl::CurrentTimeMillis();
    const game::save::DailyRewardsBlock collected{
        1, 1, {}, true, static_cast<std::uint32_t>(start / 1000 * kGameTimeRatio)};
    std::filesystem::create_directories(documents);
    return game::save::WriteBlockFile(documents + "/" + CDailyRewardsManager::kFile,
                                      CDailyRewardsManager::kRecord,
                                      game::save::EncodeDailyRewards(collected));
}

// Nothing when `user` already has the game's settings; else the settings
// and, unless it has a daily-reward block, the day's reward collected at
// `startMs`.
inline void TellStory(const std::string& user, long long startMs = -1) {
    const std::filesystem::path documents = std::filesystem::path(user) / "documents";
    if (std::filesystem::exists(documents / "gamesettings")) return;
    std::filesystem::create_directories(documents);
    tamsa::RecordDB settings((documents / "gamesettings").string());
    tamsa::Record told(tamsa::Record::TYPE_INT);
    told.SetInt(1);
    settings.Set(kesto::String("WasIntroStoryFinished"), told);
    settings.Save();
    if (!std::filesystem::exists(documents / CDailyRewardsManager::kFile))
        CollectTodaysDailyReward(documents.string(), startMs);
}

}  // namespace larktest
