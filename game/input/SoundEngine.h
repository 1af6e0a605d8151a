#pragma once
// What the sound manager asks of the audio engine, so that it can run over the
// engine itself, over a recording stand-in in tests, or over nothing (the
// null form, which plays nothing and reports every emitter done).

#include <cstddef>
#include <cstdint>
#include <string>

namespace game {

// Engine data (a decoded or streamable sound) and one playback of it; an id of
// -1 refers to nothing.
struct SoundDataHandle {
    std::int64_t id = -1;
    bool IsValid() const { return id >= 0; }
    bool operator==(const SoundDataHandle&) const = default;
};
struct SoundEmitterHandle {
    std::int64_t id = -1;
    bool IsValid() const { return id >= 0; }
    bool operator==(const SoundEmitterHandle&) const = default;
};

// A file held in memory. The engine keeps its own copy (`copy` true), so the
// caller may release the block at once; `owned` false leaves it the caller's.
struct SoundMemoryBlock {
    const void* address = nullptr;
    std::size_t size = 0;
    bool copy = true;
    bool owned = false;
};

enum SoundDecoder : int { kDecoderWav = 1, kDecoderOgg = 2, kDecoderMpc = 3, kDecoderArn = 4 };

class ISoundEngine {
public:
    virtual ~ISoundEngine() = default;

    // Starts the engine once; false when it cannot start.
    virtual bool Initialize() = 0;
    // Ends the engine's facade; nothing plays afterwards.
    virtual void Shutdown() = 0;
    // Installs hooks for the player's own music that change nothing.
    virtual void InstallIdleMusicPlayerHooks() = 0;
    // The groups silenced while the player's own music plays.
    virtual void SetUserMusicGroupMask(int groupMask) = 0;
    // Reads a sound description file and releases it again; false when unreadable.
    virtual bool ReadSoundDescription(const std::string& file) = 0;

    // Makes data from a memory block (source kind 0) with a decoder of
    // SoundDecoder; invalid when it cannot be made.
    virtual SoundDataHandle LoadDataSource(int sourceKind, const SoundMemoryBlock& block, int decoderKind,
                                           int loadingMode) = 0;
    // Length in seconds; 0 for invalid data.
    virtual float GetDuration(SoundDataHandle data) = 0;

    // A new emitter for the data; invalid when it cannot be made.
    virtual SoundEmitterHandle CreateEmitter(SoundDataHandle data, std::uint32_t voiceParameter) = 0;
    virtual void SetGroup(SoundEmitterHandle emitter, int group) = 0;
    virtual int GetGroup(SoundEmitterHandle emitter) = 0;
    virtual bool Play(SoundEmitterHandle emitter, bool loop, float fadeInSeconds) = 0;
    virtual void Stop(SoundEmitterHandle emitter, float fadeOutSeconds) = 0;
    virtual void SetPlayPosition(SoundEmitterHandle emitter, float seconds) = 0;
    virtual void SetGain(SoundEmitterHandle emitter, float gain, float fadeSeconds) = 0;
    virtual void SetEmitterParam(SoundEmitterHandle emitter, int flag, int value) = 0;
    // True when stopped or invalid.
    virtual bool IsDone(SoundEmitterHandle emitter) = 0;

    virtual void SetGroupGain(std::uint32_t groupMask, float gain, float fadeSeconds) = 0;
    // Pauses the playing emitters of the groups in the mask.
    virtual void PauseGroup(std::uint32_t groupMask, float fadeSeconds) = 0;
    // Resumes the paused emitters of the groups in the mask.
    virtual void ResumeGroup(std::uint32_t groupMask, float fadeSeconds) = 0;
    // The gain of the whole mix.
    virtual void SetMasterGain(float gain, float fadeSeconds) = 0;
    // The engine's per-frame work.
    virtual void Update(float seconds) = 0;
};

// No engine: nothing loads or plays.
class NullSoundEngine : public ISoundEngine {
public:
    bool Initialize() override { return false; }
    void Shutdown() override {}
    void InstallIdleMusicPlayerHooks() override {}
    void SetUserMusicGroupMask(int) override {}
    bool ReadSoundDescription(const std::string&) override { return false; }
    SoundDataHandle LoadDataSource(int, const SoundMemoryBlock&, int, int) override { return {}; }
    float GetDuration(SoundDataHandle) override { return 0.0f; }
    SoundEmitterHandle CreateEmitter(SoundDataHandle, std::uint32_t) override { return {}; }
    void SetGroup(SoundEmitterHandle, int) override {}
    int GetGroup(SoundEmitterHandle) override { return 0; }
    bool Play(SoundEmitterHandle, bool, float) override { return false; }
    void Stop(SoundEmitterHandle, float) override {}
    void SetPlayPosition(SoundEmitterHandle, float) override {}
    void SetGain(SoundEmitterHandle, float, float) override {}
    void SetEmitterParam(SoundEmitterHandle, int, int) override {}
    bool IsDone(SoundEmitterHandle) override { return true; }
    void SetGroupGain(std::uint32_t, float, float) override {}
    void PauseGroup(std::uint32_t, float) override {}
    void ResumeGroup(std::uint32_t, float) override {}
    void SetMasterGain(float, float) override {}
    void Update(float) override {}
};

}  // namespace game
