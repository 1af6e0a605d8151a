#include "lib/aurik/src/PacedOutput.h"

#include <chrono>

namespace aurik {

namespace {
constexpr int kBlockFrames = 512;

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

PacedOutput::PacedOutput(int sampleRate, FrameSink* sink, Clock clock, bool threaded)
    : m_rate(sampleRate),
      m_sink(sink),
      m_clock(clock ? std::move(clock) : Clock(SteadySeconds)),
      m_threaded(threaded),
      m_block(2 * kBlockFrames) {}

PacedOutput::~PacedOutput() {
    Close();
}

bool PacedOutput::Open(FrameSource* source) {
    m_source = source;
    return source != nullptr;
}

void PacedOutput::Start() {
    if (m_started || m_source == nullptr) return;
    m_started = true;
    m_startTime = m_clock();
    m_mixed = 0;
    if (!m_threaded) return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = false;
    }
    m_thread = std::thread([this] { Run(); });
}

void PacedOutput::Stop() {
    if (!m_started) return;
    if (m_thread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    m_started = false;
}

void PacedOutput::Close() {
    Stop();
    m_source = nullptr;
}

void PacedOutput::Pump() {
    if (!m_threaded && m_started) MixDue();
}

void PacedOutput::MixDue() {
    // The small term keeps a clock step of exactly n frames from rounding down to n - 1.
    const long long due = static_cast<long long>((m_clock() - m_startTime) * m_rate + 1e-6);
    while (m_mixed < due) {
        const int frames = static_cast<int>(due - m_mixed < kBlockFrames ? due - m_mixed : kBlockFrames);
        m_source->Render(m_block.data(), frames);
        if (m_sink != nullptr) m_sink->Write(m_block.data(), frames);
        m_mixed += frames;
    }
}

void PacedOutput::Run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_quit) {
        lock.unlock();
        MixDue();
        lock.lock();
        m_wake.wait_for(lock, std::chrono::milliseconds(5), [this] { return m_quit; });
    }
}

}  // namespace aurik
