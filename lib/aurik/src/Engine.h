#pragma once
// The audio engine's facade: one engine per process, made on first use. It
// keeps emitters in 32 groups, a master gain reached over a fade, and a
// count of output suspends over the platform's output driver. The mixer and
// the decoders come later; what is here is what the application shell drives.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace aurik {

// The platform's audio output.
class OutputDriver {
public:
    virtual ~OutputDriver() = default;
    virtual void Start() = 0;
    virtual void Stop() = 0;
};

enum class EmitterState { Stopped, Playing, Pausing, Paused };

class Engine {
public:
    static constexpr int kGroupCount = 32;

    // The engine, created on the first call.
    static Engine* GetInstance();
    // Destroys the engine; the next GetInstance makes a new one (tests, shutdown).
    static void ResetForTests();

    // Makes the internal engine over `driver` and starts the output. False
    // when it exists already or `driver` is null. Until then the output calls
    // below do nothing.
    bool Init(OutputDriver* driver);
    bool HasInternalEngine() const;

    // Suspends are counted: the first stops the output driver, the resume
    // that undoes the last one starts it again. A resume without a suspend
    // does nothing.
    void SuspendOutput();
    void ResumeOutput();
    int GetSuspendCount() const;

    // A new emitter in `group` (0..31); -1 for a group out of range.
    int CreateEmitter(int group);
    bool Play(int emitter);
    EmitterState GetState(int emitter) const;
    // Pauses every playing emitter whose group bit is set in `groupMask`;
    // with a fade time the emitter fades out first and is paused when the
    // fade has run.
    void PauseGroup(std::uint32_t groupMask, float fadeSeconds);

    // The master gain, clamped to 0..1, is reached from the current gain over
    // `fadeSeconds` (at once for 0).
    void SetMasterGain(float gain, float fadeSeconds);
    // The target of the master gain.
    float GetMasterGain() const;
    // Where the master gain is now, on its way to the target.
    float GetCurrentMasterGain() const;

    // Time passes for the fades.
    void Update(float seconds);

private:
    Engine() = default;

    struct Emitter {
        int group = 0;
        EmitterState state = EmitterState::Stopped;
        float fadeLeft = 0.0f;
    };

    mutable std::mutex mMutex;
    OutputDriver* mDriver = nullptr;
    bool mInternal = false;
    int mSuspends = 0;
    std::vector<Emitter> mEmitters;
    float mMasterTarget = 1.0f;
    float mMasterCurrent = 1.0f;
    float mMasterStep = 0.0f;  // gain per second toward the target
};

}  // namespace aurik
