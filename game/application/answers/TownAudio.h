#pragma once
// The town's music and ambience: the sound groups, played through the sound
// manager; music plays while the manager keeps a track.

#include "game/contracts/TownAudio.h"

class SoundGroupTownAudio final : public game::ITownAudio {
public:
    void PlaySoundGroup(int type, int loop, int asSoundEffect) override;
    bool IsMusicPlaying() const override;
};
