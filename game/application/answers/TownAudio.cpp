/*
 * Passes sound groups on, with any non-zero `loop` meaning looped, and takes music as playing
 * while the sound manager's music list has an entry; without a manager it is not playing.
 */
#include "game/application/answers/TownAudio.h"

#include "game/features/SoundGroups.h"
#include "game/input/SoundMgr.h"

void SoundGroupTownAudio::PlaySoundGroup(int type, int loop, int asSoundEffect) {
    game::PlaySoundGroup(type, loop != 0, asSoundEffect);
}

bool SoundGroupTownAudio::IsMusicPlaying() const {
    const game::SoundMgr* sound = game::SoundMgr::GetInstance();
    return sound != nullptr && !sound->GetMusicList().empty();
}
