#include "game/input/SoundMgr.h"
#include "game/minigames/whackaworm/WormScreen.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

namespace {

// Over the sound manager; nothing starts while it does not exist. The
// minigame's sound pack ships in the main data folder, so every file is
// looked up there.
class SoundMgrWormAudio : public IWormAudio {
    static const kesto::String& Pack(const char*) { return kesto::stream::StreamManager::GetMainGroup(); }

public:
    int PlaySound(const char* name, const char* pack, bool loop) override {
        if (!SoundMgr::HasInstance()) return -1;
        return SoundMgr::GetInstance()->PlaySound(kesto::String(name), Pack(pack), loop);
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
            SoundMgr::GetInstance()->PlayMusic(kesto::String(name), Pack(pack), loop ? 1 : 0, 0, 0);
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
