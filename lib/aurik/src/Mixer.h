#pragma once
// The mixer: adds every voice into stereo float frames at the output rate on
// the output thread. The game thread hands it voices and writes their
// controls under its lock; the output thread holds that lock only to take the
// controls at the start of a block and to retire ended voices at its end, and
// decodes and mixes without it. Ended voices go back to the game thread to be
// freed, so the output thread frees nothing.

#include <memory>
#include <mutex>
#include <vector>

#include "lib/aurik/src/Limiter.h"
#include "lib/aurik/src/OutputDevice.h"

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
    // Game thread, lock held: the voice is mixed from the next block on.
    void AddLocked(std::shared_ptr<Voice> voice);
    // Game thread, lock held: takes the voices that have ended.
    void TakeRetiredLocked(std::vector<std::shared_ptr<Voice>>* out);

    // Output thread: `frames` stereo frames, the voices' sum through the
    // limiter, so each sample is within -1..1.
    void Render(float* stereo, int frames) override;

private:
    int m_rate = 48000;
    std::mutex m_mutex;
    std::vector<std::shared_ptr<Voice>> m_pending;
    std::vector<std::shared_ptr<Voice>> m_active;  // output thread only, outside the lock
    std::vector<std::shared_ptr<Voice>> m_retired;
    std::vector<char> m_endedNow;  // output thread only
    Limiter m_limiter;             // output thread only
};

}  // namespace aurik
