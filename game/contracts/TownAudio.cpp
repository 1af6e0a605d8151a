/*
 * Swallows sound requests through one shared object without state.
 */
#include "game/contracts/TownAudio.h"

namespace game {

namespace {

class Silence : public ITownAudio {
public:
    void PlaySoundGroup(int /*type*/, int /*loop*/, int /*asSoundEffect*/) override {}
    // Stays false even after PlaySoundGroup was asked for music.
    bool IsMusicPlaying() const override { return false; }
};

}  // namespace

ITownAudio& NullTownAudio() {
    static Silence audio;
    return audio;
}

}  // namespace game
