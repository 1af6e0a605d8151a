#pragma once
// The audio engine's facade: one engine per process, made on first use. Its
// internal engine (Initialize) is the mixer over an output device, with
// sound data loaded from memory and emitters that play it in 32 groups.
// Emitter, group and master gains and their fades move with the game's
// Update time; the mixer ramps between the values so no change clicks.
// Every operation is for the game thread; the output thread only mixes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "lib/aurik/src/Handle.h"

namespace aurik {

class Mixer;
class Pcm;
class PcmBudget;
class OutputDevice;
class PacedOutput;
class Voice;

enum class EmitterState { Stopped, Playing, Pausing, Paused, Stopping };

// A gain on its way to a target at a constant rate.
struct Fade {
    float current = 1.0f;
    float target = 1.0f;
    float rate = 0.0f;  // gain per second

    void Set(float gain, float seconds);
    void Advance(float seconds);
    bool Reached() const { return current == target; }
};

// The parameters of source kind 0: a memory block the engine copies.
struct MemorySource {
    const void* address = nullptr;
    std::size_t size = 0;
    bool copy = true;    // the engine always keeps its own copy
    bool owned = false;  // the block stays the caller's either way
};

// Loaded sound data: the encoded bytes, decoded again by each voice as it
// plays, or for a short sound decoded once as it loads and shared by its voices.
class DataSource {
public:
    std::uint64_t engine = 0;                                // the serial of the engine that made it
    int kind = 0;                                            // DecoderKind
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;  // null once decoded
    std::shared_ptr<const Pcm> pcm;                          // the decoded frames of a short sound, or null
    int channels = 0;
    int sampleRate = 0;
    std::int64_t frames = 0;
};

// One emitter: what the game asked of it, and its voice in the mixer.
class Emitter {
public:
    std::uint64_t engine = 0;
    std::shared_ptr<DataSource> data;
    std::shared_ptr<Voice> voice;  // while it plays or is paused
    std::uint32_t voiceParameter = 0;
    int param = 0;  // SetEmitterParam's value; the mixer does not use it
    int group = 0;
    EmitterState state = EmitterState::Stopped;
    bool loop = false;
    std::int64_t startFrame = 0;  // where the next Play starts
    Fade gain;
    Fade envelope;  // fades in, out, pauses and resumes
};

class Engine {
public:
    static constexpr int kGroupCount = 32;
    // A short sound: 2 MiB of float frames (5.9 s of stereo at 44100 Hz).
    static constexpr std::size_t kDecodedSoundBytes = std::size_t{2} << 20;
    // What the decoded sounds of the engine hold together.
    static constexpr std::size_t kDecodedBytes = std::size_t{32} << 20;
    // The fade of the groups silenced while the player's own music plays.
    static constexpr float kUserMusicFadeSeconds = 0.5f;

    // The engine, created on the first call.
    static Engine* GetInstance();
    // Destroys the engine when it exists (output closed first); the next
    // GetInstance makes a new one. Handles of the old engine become invalid.
    static void DestroyInstance();

    // The device the next Initialize mixes into (not owned; it must outlive
    // the engine). Null, the default, or a device that fails to open: the
    // engine's own timed null output. A process-wide choice kept over
    // DestroyInstance.
    static void SetOutputDevice(OutputDevice* device);

    // Starts the internal engine once: opens and starts the output device
    // and the mixer. False when it runs already.
    bool Initialize();
    bool HasInternalEngine() const;
    // The mixer's rate, 0 without the internal engine.
    int GetOutputRate() const;

    // Suspends are counted: the first stops the output device, the resume
    // that undoes the last one starts it again. Both do nothing without the
    // internal engine; a resume without a suspend does nothing.
    void SuspendOutput();
    void ResumeOutput();
    int GetSuspendCount() const;

    // The master gain, clamped to 0..1, is reached from the current gain over
    // `fadeSeconds` (at once for 0 or less).
    void SetMasterGain(float gain, float fadeSeconds);
    // The target of the master gain.
    float GetMasterGain() const;
    // Where the master gain is now, on its way to the target.
    float GetCurrentMasterGain() const;

    // The gain (at least 0) of every group in `groupMask`, reached over the
    // fade. For a group silenced while the player's own music plays the value
    // is kept and reached once that music stops.
    void SetGroupGain(std::uint32_t groupMask, float gain, float fadeSeconds);
    // The gain set for `group` (0..31); 0 for another group.
    float GetGroupGain(int group) const;
    // Where the group's gain is now.
    float GetCurrentGroupGain(int group) const;

    // Pauses every playing emitter whose group bit is set in `groupMask`;
    // with a fade time it fades out first and is paused when the fade has run.
    void PauseGroup(std::uint32_t groupMask, float fadeSeconds);
    // Resumes every paused (or pausing) emitter of the groups, fading in.
    void ResumeGroup(std::uint32_t groupMask, float fadeSeconds);

    // The groups faded to silence while the player's own music plays.
    void SetUserMusicGroupMask(int groupMask);
    // Hooks the player's-music bridge calls; the engine passes itself and
    // ignores what they return. Null removes a hook.
    using MusicPlayerHook = void* (*)(void* argument);
    void SetMusicPlayerStateHook(MusicPlayerHook hook);
    void SetMusicPlayerItemHook(MusicPlayerHook hook);
    void SetMusicPlayerLibraryHook(MusicPlayerHook hook);
    // The bridge's notifications. On Linux no player exists and nothing calls
    // them; a platform that has one does.
    void OnUserMusicPlaying(bool playing);
    void OnUserMusicItemChanged();
    void OnUserMusicLibraryChanged();
    bool IsUserMusicPlaying() const;

    // Source kind 0 (a `MemorySource`) decoded by decoder kind 1 WAV, 2 Ogg
    // Vorbis or 3 Musepack; the bytes are copied. Invalid without the
    // internal engine, for another source or decoder kind (kind 4, the
    // interactive-music format, is not supported), and for data the decoder
    // refuses; GetLastLoadError says why. The decoder parameters and the
    // loading mode change nothing: a short sound (kDecodedSoundBytes of
    // float frames at most) is decoded here once for all its voices while
    // the decoded sounds together stay within kDecodedBytes; any other is
    // decoded as it plays.
    DataHandle LoadDataSource(int sourceKind, const void* sourceParams, int decoderKind,
                              const void* decoderParams, int loadingMode);
    std::string GetLastLoadError() const;
    // Frames / rate in seconds; 0 for an invalid handle.
    float GetDuration(const DataHandle& data) const;

    // A stopped emitter for `data` in group 0. Invalid for invalid data or
    // without the internal engine. `reserved` is ignored.
    EmitterHandle CreateEmitter(const DataHandle& data, std::uint32_t voiceParameter, int reserved);
    // Groups outside 0..31 give 0. GetGroup is 0 for an invalid handle.
    void SetGroup(const EmitterHandle& emitter, int group);
    int GetGroup(const EmitterHandle& emitter) const;
    // Plays from the play position (the start after it has stopped), fading
    // in from silence; a paused emitter resumes. False for an invalid handle
    // or when the data cannot be decoded (or its rate would be a 65th the
    // mixer resamples from).
    bool Play(const EmitterHandle& emitter, bool loop, float fadeInSeconds);
    // Fades out and stops (at once for 0 or less).
    void Stop(const EmitterHandle& emitter, float fadeOutSeconds);
    // Where the next Play starts, or where a playing emitter jumps to, in
    // seconds within the data's length. A jump fades out and in again, and a
    // start there fades in, over Voice::kJumpFrames frames each.
    void SetPlayPosition(const EmitterHandle& emitter, float seconds);
    // The emitter's gain (at least 0), reached from its current value over the fade.
    void SetGain(const EmitterHandle& emitter, float gain, float fadeSeconds);
    float GetGain(const EmitterHandle& emitter) const;
    // With `flag` 0 stores `value` as the emitter's parameter; other flags do nothing.
    void SetEmitterParam(const EmitterHandle& emitter, int flag, int value);
    int GetEmitterParam(const EmitterHandle& emitter) const;
    // True when it has stopped (or never played), the handle is invalid or
    // there is no engine.
    bool IsDone(const EmitterHandle& emitter) const;
    // True while it plays, fades in or out, or is about to play.
    bool IsPlaying(const EmitterHandle& emitter) const;
    EmitterState GetState(const EmitterHandle& emitter) const;

    // The per-frame work: fades move by `seconds` clamped to 0..0.1, the
    // mixer takes the new gains, and ended voices are freed.
    void Update(float seconds);

    ~Engine();

private:
    Engine();

    struct Group {
        Fade gain;
        float asked = 1.0f;  // the value set, kept while silenced
    };

    Emitter* Find(const EmitterHandle& handle) const;
    DataSource* Find(const DataHandle& handle) const;
    bool Silenced(int group) const;
    void ApplyGroupTargetLocked(int group, float fadeSeconds);
    // Writes the emitter's state and gains into its voice's control.
    void PushLocked(Emitter& emitter);
    void PushAllLocked();
    void Track(const std::shared_ptr<Emitter>& emitter);
    bool StartVoiceLocked(Emitter& emitter);
    // An emitter whose voice played to its end is stopped.
    void RefreshLocked(Emitter& emitter);

    mutable std::mutex m_mutex;
    const std::uint64_t m_serial;
    std::uint64_t m_nextId = 1;
    double m_clock = 0.0;  // Update time, for handle time stamps
    bool m_internal = false;
    int m_suspends = 0;
    OutputDevice* m_device = nullptr;
    std::unique_ptr<PacedOutput> m_nullOutput;
    std::unique_ptr<Mixer> m_mixer;
    const std::shared_ptr<PcmBudget> m_pcmBudget;      // what the decoded short sounds hold together
    std::vector<std::shared_ptr<Emitter>> m_emitters;  // those not stopped
    Fade m_master;
    Group m_groups[kGroupCount];
    std::uint32_t m_userMusicMask = 0;
    bool m_userMusicPlaying = false;
    MusicPlayerHook m_stateHook = nullptr;
    MusicPlayerHook m_itemHook = nullptr;
    MusicPlayerHook m_libraryHook = nullptr;
    std::string m_lastLoadError;
};

}  // namespace aurik
