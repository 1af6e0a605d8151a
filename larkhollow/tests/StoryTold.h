#pragma once
// The intro story waits for the player's taps: a run on a user folder
// without the game's settings starts with the story told (the settings then
// hold only "WasIntroStoryFinished"), so that its first loading is the
// player's own town.

#include <filesystem>
#include <string>

#include "datarecords/tamsa/Record.h"
#include "datarecords/tamsa/RecordDB.h"
#include "master_libs/Kesto/core/String.h"

namespace larktest {

// Nothing when `user` already has the game's settings.
inline void TellStory(const std::string& user) {
    const std::filesystem::path documents = std::filesystem::path(user) / "documents";
    if (std::filesystem::exists(documents / "gamesettings")) return;
    std::filesystem::create_directories(documents);
    tamsa::RecordDB settings((documents / "gamesettings").string());
    tamsa::Record told(tamsa::Record::TYPE_INT);
    told.SetInt(1);
    settings.Set(kesto::String("WasIntroStoryFinished"), told);
    settings.Save();
}

}  // namespace larktest
