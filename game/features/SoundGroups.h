#pragma once
// Music and ambience chosen from data: the sound group table says which
// sound files belong to a kind of sound, with a priority and an optional
// season. PlaySoundGroup plays one file of the best group of a kind: the
// group of highest priority whose season applies today (a season id that
// names no season always applies), and in it a random file, avoiding the
// position chosen the time before (one position shared by every group).

class CSoundGroupEntity;

namespace game {

// Sound effects fade in over 300 ms, music over 400 ms.
constexpr unsigned kSoundGroupEffectFadeMs = 300;
constexpr unsigned kSoundGroupMusicFadeMs = 400;

// Plays a file of the best group of `type` through the sound manager: as a
// sound effect in the default group when `asSoundEffect` is 1, else as music
// that fades the playing music out. Nothing plays without the tables, the
// sound manager, a group in season or a known file; a group without files
// plays nothing and is logged once. The pick takes the game's shared random
// draws.
void PlaySoundGroup(int type, bool loop, int asSoundEffect);

// The sort order of the groups: true when `a` has the higher priority.
bool CompareSoundGroupPriority(const CSoundGroupEntity& a, const CSoundGroupEntity& b);

// Forgets the last position and the groups logged.
void ResetSoundGroupsForTests();

}  // namespace game
