#pragma once
// The town's sounds: a group of the sound group table and whether music
// plays. The session holds the sound layer's answer; the null form plays
// nothing.

namespace game {

class ITownAudio {
public:
    virtual ~ITownAudio() = default;
    virtual void PlaySoundGroup(int group, int first, int loop) = 0;
    virtual bool IsMusicPlaying() const = 0;
};

// The null form.
ITownAudio& NullTownAudio();

}  // namespace game
