#include "game/core/input/SoundMgr.h"
#include "game/minigames/whackaworm/WormScreen.h"

namespace game {

namespace {

// Over the sound manager; "sounds" never start while it does not exist.
class SoundMgrWormAudio : public IWormAudio {
public:
    int PlaySound(const char* name, const char* pack, bool loop) override {
        if (!SoundMgr::HasInstance()) return -1;
        return SoundMgr::GetInstance()->PlaySound(kesto::String(name), kesto::String(pack), loop);
    }
    bool IsPlaying(int id) const override {
        return id >= 0 && SoundMgr::HasInstance() &&
               SoundMgr::GetInstance()->GetPlayingSounds().count(id) != 0;
    }
    void StopSound(int id) override {
        if (id >= 0 && SoundMgr::HasInstance()) SoundMgr::GetInstance()->StopSound(id, 0.0f);
    }
    void PlayMusic(const char* name, const char* pack, bool loop) override {
        if (SoundMgr::HasInstance())
            SoundMgr::GetInstance()->PlayMusic(kesto::String(name), kesto::String(pack), loop ? 1 : 0, 0, 0);
    }
    void StopMusic(int fadeOutMs) override {
        if (SoundMgr::HasInstance())
            SoundMgr::GetInstance()->StopMusic(static_cast<std::uint32_t>(fadeOutMs));
    }
};

}  // namespace

IWormAudio& GameWormAudio() {
    static SoundMgrWormAudio audio;
    return audio;
}

}  // namespace game
