#include "lib/aurik/src/Mixer.h"

#include <algorithm>

#include "lib/aurik/src/Voice.h"

namespace aurik {

namespace {
// Voices the lists hold without growing; more still works, with an allocation.
constexpr std::size_t kReservedVoices = 128;
}  // namespace

Mixer::Mixer() {
    m_pending.reserve(kReservedVoices);
    m_active.reserve(kReservedVoices);
    m_retired.reserve(kReservedVoices);
    m_endedNow.reserve(kReservedVoices);
}

Mixer::~Mixer() = default;

void Mixer::AddLocked(std::shared_ptr<Voice> voice) {
    m_pending.push_back(std::move(voice));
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
    }
    std::fill(stereo, stereo + 2 * static_cast<std::size_t>(frames), 0.0f);
    m_endedNow.assign(m_active.size(), 0);
    bool anyEnded = false;
    for (std::size_t i = 0; i < m_active.size(); ++i) {
        if (m_active[i]->Mix(stereo, frames)) {
            m_endedNow[i] = 1;
            anyEnded = true;
        }
    }
    m_limiter.Process(stereo, frames);
    if (!anyEnded) return;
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

}  // namespace aurik
