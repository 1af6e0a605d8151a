#include "lib/aurik/src/Mixer.h"

#include <algorithm>

#include "lib/aurik/src/Voice.h"

namespace aurik {

namespace {
// Voices the lists hold without growing; more still works, with an allocation.
constexpr std::size_t kReservedVoices = 128;
// Source frames a bus's voices are mixed in at a time: how far ahead of its
// output a bus's control changes can take effect.
constexpr int kBusChunk = 64;
constexpr int kResampledBlock = 256;  // output frames resampled at a time
}  // namespace

Mixer::Mixer()
    : m_source(2 * static_cast<std::size_t>(kBusChunk)),
      m_resampled(2 * static_cast<std::size_t>(kResampledBlock)) {
    m_pending.reserve(kReservedVoices);
    m_active.reserve(kReservedVoices);
    m_retired.reserve(kReservedVoices);
    m_endedNow.reserve(kReservedVoices);
}

Mixer::~Mixer() = default;

bool Mixer::AddLocked(std::shared_ptr<Voice> voice) {
    voice->bus = -1;
    if (voice->GetSampleRate() != m_rate) {
        for (int b = 0; b < m_buses && voice->bus < 0; ++b)
            if (m_bus[b]->rate == voice->GetSampleRate()) voice->bus = b;
        if (voice->bus < 0) {
            if (m_buses == kMaxBuses) return false;
            m_bus[m_buses] = std::make_unique<Bus>(voice->GetSampleRate(), m_rate);
            voice->bus = m_buses++;
        }
    }
    m_pending.push_back(std::move(voice));
    return true;
}

void Mixer::TakeRetiredLocked(std::vector<std::shared_ptr<Voice>>* out) {
    for (auto& voice : m_retired) out->push_back(std::move(voice));
    m_retired.clear();
}

void Mixer::Render(float* stereo, int frames) {
    if (frames <= 0) return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& voice : m_pending) m_active.push_back(std::move(voice));
        m_pending.clear();
        for (auto& voice : m_active) voice->Sync();
        m_busesSeen = m_buses;
    }
    std::fill(stereo, stereo + 2 * static_cast<std::size_t>(frames), 0.0f);
    m_endedNow.assign(m_active.size(), 0);
    for (std::size_t i = 0; i < m_active.size(); ++i)
        if (m_active[i]->bus < 0 && m_active[i]->Mix(stereo, frames)) m_endedNow[i] = 1;
    for (int b = 0; b < m_busesSeen; ++b) RenderBus(b, stereo, frames);
    m_limiter.Process(stereo, frames);
    if (std::find(m_endedNow.begin(), m_endedNow.end(), 1) == m_endedNow.end()) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_active.size(); ++i) {
        if (m_endedNow[i] != 0) {
            m_active[i]->ended = true;
            m_retired.push_back(std::move(m_active[i]));
        } else {
            if (kept != i) m_active[kept] = std::move(m_active[i]);
            ++kept;
        }
    }
    m_active.resize(kept);
}

void Mixer::RenderBus(int index, float* stereo, int frames) {
    Bus& bus = *m_bus[index];
    bool voices = false;
    for (std::size_t i = 0; i < m_active.size() && !voices; ++i)
        voices = m_active[i]->bus == index && m_endedNow[i] == 0;
    if (bus.idle) {
        if (!voices) return;
        // A fresh stream: silence before it, its first frame centred on the block's first.
        bus.resampler.Reset(bus.resampler.Taps() / 2 - 1);
        bus.idle = false;
        bus.silent = 0;
    }
    for (int done = 0; done < frames;) {
        const int rendered =
            bus.resampler.Render(m_resampled.data(), std::min(frames - done, kResampledBlock));
        float* to = stereo + 2 * static_cast<std::size_t>(done);
        for (int k = 0; k < 2 * rendered; ++k) to[k] += m_resampled[k];
        done += rendered;
        if (rendered > 0) continue;
        // The filter has used up its source frames: the next ones, the bus's
        // voices mixed at their rate.
        const int count = std::min(kBusChunk, bus.resampler.Room());
        std::fill(m_source.begin(), m_source.begin() + 2 * count, 0.0f);
        bool playing = false;
        for (std::size_t i = 0; i < m_active.size(); ++i) {
            if (m_active[i]->bus != index || m_endedNow[i] != 0) continue;
            playing = true;
            if (m_active[i]->Mix(m_source.data(), count)) m_endedNow[i] = 1;
        }
        bus.silent = playing ? 0 : bus.silent + count;
        bus.resampler.Append(m_source.data(), count, 2);
    }
    // Once all the filter holds is silence, the bus rests until a voice comes.
    if (bus.silent >= bus.resampler.Taps() + kBusChunk) bus.idle = true;
}

}  // namespace aurik
