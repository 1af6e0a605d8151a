#pragma once
// What the pond scenes ask of the sound: effects started by file name
// through the sound manager (the default pack, gain 1, no fade, the default
// group), stopped by id or all at once, the music started looped or
// stopped, the sound groups paused and resumed, and an effect's length. Tests hand the scenes a recorder
// instead.

namespace game {
namespace Lottery {

class IPondSounds {
public:
    virtual ~IPondSounds() = default;
    // The effect's id, or -1 when it does not start.
    virtual int Play(const char* file, bool loop) = 0;
    // At once; an id that no longer plays is ignored.
    virtual void Stop(int id) = 0;
    // Every effect still playing, over the fade.
    virtual void StopAll(float fadeSeconds) = 0;
    virtual void StopMusic(int fadeOutMs) = 0;
    // Looped, at once, in place of the music playing.
    virtual void PlayMusic(const char* file) = 0;
    // The groups of the mask (the music 1, the effects 0x0FFFFFFE).
    virtual void PauseGroups(unsigned groupMask, float fadeSeconds) = 0;
    virtual void ResumeGroups(unsigned groupMask, float fadeSeconds) = 0;
    // Seconds; 0 when the file's data does not load.
    virtual float GetLength(const char* file) = 0;
    // Music plays and none of its tracks is `file`.
    virtual bool IsOtherMusicPlaying(const char* file) const = 0;
};

// Over the game's sound manager; nothing plays while it does not exist.
IPondSounds& GamePondSounds();

}  // namespace Lottery
}  // namespace game
