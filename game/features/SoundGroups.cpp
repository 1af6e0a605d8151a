/*
 * Picks one sound file for a kind of sound and hands it to SoundMgr. PlaySoundGroup filters the
 * group table by type, sorts by priority, takes the first group in season and draws a position
 * that differs from the last one where it can. The last position and the set of logged groups
 * outlive the call, until ResetSoundGroupsForTests clears them.
 */
#include "game/features/SoundGroups.h"

#include <algorithm>
#include <set>
#include <vector>

#include "datarecords/entities/GameRandom.h"
#include "datarecords/entities/SeasonCalendar.h"
#include "datarecords/entities/SoundTables.h"
#include "game/input/SoundMgr.h"
#include "master_libs/Kesto/System.h"

namespace game {

namespace {

// The position chosen last, in whichever group it was.
int g_lastIndex = 0;
std::set<int> g_emptyGroupsLogged;

}  // namespace

bool CompareSoundGroupPriority(const CSoundGroupEntity& a, const CSoundGroupEntity& b) {
    return a.GetPriority() > b.GetPriority();
}

void PlaySoundGroup(int type, bool loop, int asSoundEffect) {
    const TSoundGroupManager* groups = TSoundGroupManager::GetInstance();
    if (groups == nullptr) return;
    std::vector<const CSoundGroupEntity*> ofType;
    for (const auto& [id, group] : groups->GetItems()) {
        if (group != nullptr && group->GetGroupType() == type) ofType.push_back(group.get());
    }
    // Stable, so groups of equal priority keep the table's order and the tie is settled the same
    // way each time.
    std::stable_sort(ofType.begin(), ofType.end(),
                     [](const CSoundGroupEntity* a, const CSoundGroupEntity* b) {
                         return CompareSoundGroupPriority(*a, *b);
                     });
    const auto inSeason = std::find_if(ofType.begin(), ofType.end(), [](const CSoundGroupEntity* group) {
        return IsSeasonActive(group->GetSeasonId());
    });
    if (inSeason == ofType.end()) return;
    const CSoundGroupEntity& group = **inSeason;
    const std::vector<int32_t>& files = group.m_soundFileIds;
    const int count = static_cast<int>(files.size());
    if (count == 0) {
        // insert reports true only the first time an id goes in, which limits the warning to one
        // per group.
        if (g_emptyGroupsLogged.insert(group.GetId()).second)
            kesto::LogFormat(kesto::LogLevel::kWarning, "Sound group %d (type %d) has no sound file",
                             group.GetId(), type);
        return;
    }
    int choice = RandomRange(0, count);
    // One redraw, then the next position: with 3 files and 2 last, drawing 2 twice gives (2 + 1) %
    // 3 = 0. A single file has no alternative and may repeat.
    if (count >= 2 && choice == g_lastIndex) {
        const int second = RandomRange(0, count);
        choice = second != g_lastIndex ? second : (g_lastIndex + 1) % count;
    }
    // Stored before the file is looked up, so a position whose file is missing counts as the last
    // one too.
    g_lastIndex = choice;

    const TSoundFileManager* soundFiles = TSoundFileManager::GetInstance();
    const auto file = soundFiles != nullptr ? soundFiles->GetItemById(files[choice]) : nullptr;
    SoundMgr* sound = SoundMgr::GetInstance();
    if (file == nullptr || sound == nullptr) return;
    kesto::LogFormat(kesto::LogLevel::kInfo, "Sound group %d (type %d) plays %s", group.GetId(), type,
                     file->GetFileName().c_str());
    const kesto::String name(file->GetFileName());
    const kesto::String pack(file->GetPack());
    if (asSoundEffect == 1) {
        sound->PlaySound(name, pack, loop, 1.0f, kSoundGroupEffectFadeMs, 0, -1);
    } else {
        sound->PlayMusic(name, pack, loop ? 1 : 0, kSoundGroupMusicFadeMs, 1);
    }
}

void ResetSoundGroupsForTests() {
    g_lastIndex = 0;
    g_emptyGroupsLogged.clear();
}

}  // namespace game
