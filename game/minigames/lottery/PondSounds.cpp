/*
 * Forwards the pond scenes' sound requests to the sound manager through one adapter that keeps no
 * state. Every call looks the manager up afresh, so the adapter may be fetched before the manager
 * exists; until then requests do nothing and queries answer -1, 0 or false. Effects and music are
 * both started in the stream manager's main group.
 */
#include "game/minigames/lottery/PondSounds.h"

#include <algorithm>

#include "game/input/SoundMgr.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {
namespace Lottery {

namespace {

class SoundMgrPondSounds : public IPondSounds {
public:
    int Play(const char* file, bool loop) override {
        if (!SoundMgr::HasInstance()) return -1;
        return SoundMgr::GetInstance()->PlaySound(kesto::String(file),
                                                  kesto::stream::StreamManager::GetMainGroup(), loop);
    }
    void Stop(int id) override {
        // The id test lets a caller hand back the -1 of a failed Play unchecked; 0 counts as a
        // real id.
        if (id >= 0 && SoundMgr::HasInstance()) SoundMgr::GetInstance()->StopSound(id, 0.0f);
    }
    void StopAll(float fadeSeconds) override {
        if (SoundMgr::HasInstance()) SoundMgr::GetInstance()->StopSounds(fadeSeconds);
    }
    void StopMusic(int fadeOutMs) override {
        if (SoundMgr::HasInstance())
            SoundMgr::GetInstance()->StopMusic(static_cast<std::uint32_t>(fadeOutMs));
    }
    void PlayMusic(const char* file) override {
        if (SoundMgr::HasInstance())
            SoundMgr::GetInstance()->PlayMusic(kesto::String(file),
                                               kesto::stream::StreamManager::GetMainGroup(), 1, 0, 1);
    }
    void PauseGroups(unsigned groupMask, float fadeSeconds) override {
        if (SoundMgr::HasInstance()) SoundMgr::GetInstance()->PauseGroups(groupMask, fadeSeconds);
    }
    void ResumeGroups(unsigned groupMask, float fadeSeconds) override {
        if (SoundMgr::HasInstance()) SoundMgr::GetInstance()->ResumeGroups(groupMask, fadeSeconds);
    }
    float GetLength(const char* file) override {
        if (!SoundMgr::HasInstance()) return 0.0f;
        return SoundMgr::GetInstance()->GetSoundLength(kesto::String(file),
                                                       kesto::stream::StreamManager::GetMainGroup());
    }
    bool IsOtherMusicPlaying(const char* file) const override {
        if (!SoundMgr::HasInstance()) return false;
        const auto& tracks = SoundMgr::GetInstance()->GetMusicList();
        // none_of is true for an empty list, so the empty test keeps silence from counting as
        // other music. One track named `file` among several is enough for false.
        return !tracks.empty() && std::none_of(tracks.begin(), tracks.end(), [file](const auto& track) {
            return track.name == kesto::String(file);
        });
    }
};

}  // namespace

IPondSounds& GamePondSounds() {
    // Built on the first call and shared by all callers.
    static SoundMgrPondSounds sounds;
    return sounds;
}

}  // namespace Lottery
}  // namespace game
