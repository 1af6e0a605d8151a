#pragma once
// An output device without hardware: it mixes as many frames as the clock
// says have passed since Start and hands them to a sink (none: they are
// dropped). Threaded, it pulls every few milliseconds on its own thread, so
// a headless game's sound runs in time; unthreaded, the owner calls Pump
// (tests drive it with a virtual clock). A suspend does not catch up: the
// clock counts again from the next Start.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "lib/aurik/src/OutputDevice.h"

namespace aurik {

class PacedOutput : public OutputDevice {
public:
    using Clock = std::function<double()>;  // seconds, never going back

    // `sink` may be null; `clock` null means the steady clock.
    PacedOutput(int sampleRate, FrameSink* sink, Clock clock, bool threaded);
    ~PacedOutput() override;

    bool Open(FrameSource* source) override;
    int GetSampleRate() const override { return m_rate; }
    void Start() override;
    void Stop() override;
    void Close() override;

    // Mixes the frames due by the clock. Unthreaded devices only.
    void Pump();
    // Frames mixed since the last Start.
    long long GetFramesMixed() const { return m_mixed; }

private:
    void Run();
    void MixDue();

    const int m_rate;
    FrameSink* const m_sink;
    const Clock m_clock;
    const bool m_threaded;
    FrameSource* m_source = nullptr;
    bool m_started = false;
    double m_startTime = 0.0;
    std::atomic<long long> m_mixed{0};
    std::vector<float> m_block;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_quit = false;
    std::thread m_thread;
};

}  // namespace aurik
