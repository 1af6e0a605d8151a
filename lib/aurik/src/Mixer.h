#pragma once
// The mixer: adds every voice into stereo float frames at the output rate on
// the output thread. A voice at the output rate is added as decoded; voices
// at another rate are mixed at that rate into its bus, and each bus is
// resampled as one stream, so resampling costs one filter per rate however
// many voices play. The sum goes through the limiter. The game thread hands
// the mixer voices and writes their controls under its lock; the output
// thread holds that lock only to take the controls at the start of a block
// and to retire ended voices at its end, and decodes and mixes without it.
// Ended voices go back to the game thread to be freed, so the output thread
// frees nothing; buses are made on the game thread as voices come.

#include <array>
#include <memory>
#include <mutex>
#include <vector>

#include "lib/aurik/src/Limiter.h"
#include "lib/aurik/src/OutputDevice.h"
#include "lib/aurik/src/Resampler.h"

namespace aurik {

class Voice;

class Mixer : public FrameSource {
public:
    Mixer();
    ~Mixer() override;

    // Set before the device starts pulling.
    void SetOutputRate(int rate) {
        m_rate = rate;
        m_limiter.SetRate(rate);
    }
    int GetOutputRate() const { return m_rate; }

    // Guards every voice's control and ended flag, and the lists below.
    std::mutex& GetLock() { return m_mutex; }
    // The most source rates other than the output's a mixer plays (a bus
    // stays once made; the common rates are 13).
    static constexpr int kMaxBuses = 64;

    // Game thread, lock held: the voice is mixed from the next block on.
    // False when its rate would need a bus beyond kMaxBuses.
    bool AddLocked(std::shared_ptr<Voice> voice);
    // Game thread, lock held: takes the voices that have ended.
    void TakeRetiredLocked(std::vector<std::shared_ptr<Voice>>* out);

    // Output thread: `frames` stereo frames, the voices' sum through the
    // limiter, so each sample is within -1..1.
    void Render(float* stereo, int frames) override;

private:
    struct Bus {
        Bus(int sourceRate, int outputRate)
            : rate(sourceRate), resampler(ResampleFilter::For(sourceRate, outputRate)) {}
        const int rate;
        Resampler resampler;
        bool idle = true;  // all silence: not filtered until a voice comes
        int silent = 0;    // frames of silence appended since the last voice
    };
    void RenderBus(int index, float* stereo, int frames);

    int m_rate = 48000;
    std::mutex m_mutex;
    std::vector<std::shared_ptr<Voice>> m_pending;
    std::vector<std::shared_ptr<Voice>> m_active;  // output thread only, outside the lock
    std::vector<std::shared_ptr<Voice>> m_retired;
    std::vector<char> m_endedNow;  // output thread only
    // Slots never move: the game thread fills the next one under the lock,
    // the output thread uses those counted in m_buses under the lock.
    std::array<std::unique_ptr<Bus>, kMaxBuses> m_bus;
    int m_buses = 0;
    int m_busesSeen = 0;          // output thread only
    std::vector<float> m_source;  // output thread only: a bus's frames at its rate
    std::vector<float> m_resampled;
    Limiter m_limiter;  // output thread only
};

}  // namespace aurik
