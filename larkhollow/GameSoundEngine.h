#pragma once
// The audio engine as the game's sound manager reaches it: the game's small
// handles name the engine's data and emitters, which this keeps alive.

#include <cstdint>
#include <map>
#include <string>

#include "game/input/SoundEngine.h"
#include "lib/aurik/src/Handle.h"

namespace aurik {

class GameSoundEngine : public game::ISoundEngine {
public:
    bool Initialize() override;
    // Forgets every handle given out; the engine itself lives on (the program destroys it).
    void Shutdown() override;
    void InstallIdleMusicPlayerHooks() override;
    void SetUserMusicGroupMask(int groupMask) override;
    bool ReadSoundDescription(const std::string& file) override;

    game::SoundDataHandle LoadDataSource(int sourceKind, const game::SoundMemoryBlock& block, int decoderKind,
                                         int loadingMode) override;
    float GetDuration(game::SoundDataHandle data) override;

    game::SoundEmitterHandle CreateEmitter(game::SoundDataHandle data, std::uint32_t voiceParameter) override;
    void SetGroup(game::SoundEmitterHandle emitter, int group) override;
    int GetGroup(game::SoundEmitterHandle emitter) override;
    bool Play(game::SoundEmitterHandle emitter, bool loop, float fadeInSeconds) override;
    void Stop(game::SoundEmitterHandle emitter, float fadeOutSeconds) override;
    void SetPlayPosition(game::SoundEmitterHandle emitter, float seconds) override;
    void SetGain(game::SoundEmitterHandle emitter, float gain, float fadeSeconds) override;
    void SetEmitterParam(game::SoundEmitterHandle emitter, int flag, int value) override;
    bool IsDone(game::SoundEmitterHandle emitter) override;

    void SetGroupGain(std::uint32_t groupMask, float gain, float fadeSeconds) override;
    void PauseGroup(std::uint32_t groupMask, float fadeSeconds) override;
    void ResumeGroup(std::uint32_t groupMask, float fadeSeconds) override;
    void SetMasterGain(float gain, float fadeSeconds) override;
    // Also lets go of emitters that have played and stayed stopped for
    // kRetireSeconds, so the map does not grow with every sound effect; their
    // ids then read as done. The grace leaves the sound manager's clean-up
    // (every 200 ms) time to ask a finished emitter its group.
    void Update(float seconds) override;

    std::size_t GetEmitterCount() const { return m_emitters.size(); }

private:
    // An unknown id gives an invalid handle, which the engine ignores.
    EmitterHandle FindEmitter(game::SoundEmitterHandle emitter) const;

    static constexpr float kRetireSeconds = 1.0f;

    struct EmitterEntry {
        EmitterHandle handle;
        bool played = false;
        float stoppedSeconds = 0.0f;  // since it was last seen stopped after playing
    };

    std::map<std::int64_t, DataHandle> m_data;
    std::map<std::int64_t, EmitterEntry> m_emitters;
    std::int64_t m_nextId = 0;
};

}  // namespace aurik
