#pragma once
// CWorkerMinigameGiver: the quest-giver kind of walker who stands for one
// minigame (one per minigame-worker template). It walks the town in its
// quest giver's look with the minigame's picture, may carry a quest of its
// minigame, keeps the time of the last free play (the free pond's cooldown)
// and counts the plays of the current game day. Its play data is kept per
// giver in the user folder's record store "minigameworker", 16 bytes under
// "workerID<template id>". Its entry in the town HUD's menu, or another
// screen, opens its minigame through the session's minigame screens.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/actors/QuestGiver.h"

class CMinigameWorkerEntity;

namespace game {

class GameClock;

// What a giver keeps of its plays.
struct MinigamePlays {
    double lastPlayTime = 0.0;    // game seconds of the last free play
    std::int32_t dayStart = 0;    // game seconds at which its day began
    std::int32_t playsToday = 0;  // plays started in that day

    bool operator==(const MinigamePlays&) const = default;
};

// The record's 16 little-endian bytes: last play (64-bit float), day start,
// plays today (int32 each).
std::vector<unsigned char> EncodeMinigamePlays(const MinigamePlays& plays);
// False, `out` untouched, unless the blob is exactly 16 bytes.
bool DecodeMinigamePlays(const std::vector<unsigned char>& blob, MinigamePlays& out);

class CWorkerMinigameGiver : public CWorkerQuestGiver {
public:
    static constexpr int kCooldownUnitSeconds = 60;
    static constexpr int kGameDaySeconds = 86400;
    // Tracking locations the pond selection is opened from.
    static constexpr int kMenuLocation = 36194;
    static constexpr int kPressLocation = 52061;
    // The quest event of a minigame started, and the marker of a giver.
    static constexpr int kMinigameEvent = 24;
    static constexpr int kGiverMarker = 11;
    static constexpr const char* kDatabase = "minigameworker";
    static constexpr const char* kMenuCaption = "STR_UI_BUTTON_RETRY";

    // Without a quest: the look of the template's quest giver, the
    // template's picture. With one: the quest and the given look.
    CWorkerMinigameGiver(CGameMap& map, std::shared_ptr<const CMinigameWorkerEntity> workerTemplate);
    CWorkerMinigameGiver(CGameMap& map, std::shared_ptr<const CMinigameWorkerEntity> workerTemplate,
                         int questId, std::string spriteFile);
    ~CWorkerMinigameGiver() override;

    // Adds a giver for every template (in id order) whose giver is unlocked
    // and not on the map yet.
    static void SpawnOnMap(CGameMap& map);
    // Gives the quest to the giver of its minigame, or puts a giver carrying
    // it on the map when the quest names a quest giver. The giver or null.
    static CWorkerMinigameGiver* SpawnForQuest(CGameMap& map, int questId);
    // The first quest that holds a task counting this worker decides: done
    // at least once. A worker no such quest counts is unlocked.
    static bool IsWorkerUnlocked(int workerId);
    // Seconds until the giver of `workerId` offers its free play again: the
    // map's giver's own time, else the stored one for an unlocked giver;
    // -1 for a locked or unknown giver and one never stored.
    static int GetRemainingCooldown(const CGameMap* map, const GameClock& clock, int workerId);
    // The store's record key of a template id.
    static std::string RecordKey(int workerId);

    bool IsMinigameWorker() const override { return true; }
    int GetMinigameWorkerTemplateId() const override { return GetMinigameWorkerId(); }
    int GetMinigameWorkerId() const;
    // max(0, last play + cooldown minutes x 60 - now), in whole seconds.
    int GetRemainingCooldown() const override;
    void OnPress() override;

    // Reads the record (a missing or damaged one leaves the fields), then
    // starts a new day's count when the day changed.
    void LoadLastPlayTime();
    // Writes the record; false when the store could not be written.
    bool SaveLastPlayTime() const;
    // Last play = now (saved by the caller).
    void StampLastPlayTime();
    // One play started: the quest hears of it; the plays of the day after it.
    int OnMinigameStarted();
    // With a quest the quest is shown, else the pond selection opens.
    void OnMenuItem(int trackingLocation);
    void OpenPond(int trackingLocation);

    const MinigamePlays& GetPlays() const { return m_plays; }
    const CMinigameWorkerEntity& GetTemplate() const { return *m_template; }

private:
    void Setup();
    std::int64_t Now() const;

    MinigamePlays m_plays;
    std::shared_ptr<const CMinigameWorkerEntity> m_template;
};

}  // namespace game
