#pragma once
// The town's sounds: a file of a sound group of the sound group table
// (`type`; `asSoundEffect` 1 a sound effect, any other value music) and
// whether music plays. The session holds the sound layer's answer; the null
// form plays nothing.

namespace game {

class ITownAudio {
public:
    virtual ~ITownAudio() = default;
    virtual void PlaySoundGroup(int type, int loop, int asSoundEffect) = 0;
    virtual bool IsMusicPlaying() const = 0;
};

// The null form.
ITownAudio& NullTownAudio();

}  // namespace game
