#include "lib/aurik/src/Voice.h"

#include <algorithm>
#include <cmath>

#include "lib/aurik/src/Decoder.h"

namespace aurik {

namespace {
constexpr int kChunkFrames = 1024;
}

Voice::Voice(std::unique_ptr<Decoder> decoder)
    : m_decoder(std::move(decoder)),
      m_buffer(static_cast<std::size_t>(kChunkFrames) * Decoder::kMaxChannels),
      m_channels(m_decoder->GetChannels()) {
    Prime();
}

Voice::~Voice() = default;

void Voice::Sync(int outputRate) {
    const bool first = !m_synced;
    m_synced = true;
    m_target = control.gain;
    m_running = control.running;
    m_loop = control.loop;
    m_stop = control.stop;
    if (control.seek >= 0) {
        m_seek = control.seek;  // done outside the lock, in Mix
        control.seek = -1;
    }
    m_step = static_cast<double>(m_decoder->GetSampleRate()) / outputRate;
    // A sound starts at its gain: its first samples are played as they are.
    if (first) m_applied = m_running && !m_stop ? m_target : 0.0f;
}

bool Voice::Fetch(float* frame) {
    if (m_bufferUsed == m_bufferFrames) {
        int got = m_decoder->Read(m_buffer.data(), kChunkFrames);
        if (got <= 0 && m_loop && m_decoder->Seek(0)) got = m_decoder->Read(m_buffer.data(), kChunkFrames);
        if (got <= 0) return false;
        m_bufferFrames = got;
        m_bufferUsed = 0;
    }
    const float* from = m_buffer.data() + static_cast<std::size_t>(m_bufferUsed) * m_channels;
    frame[0] = from[0];
    frame[1] = m_channels > 1 ? from[1] : from[0];
    ++m_bufferUsed;
    return true;
}

void Voice::Prime() {
    m_bufferFrames = m_bufferUsed = 0;
    m_frac = 0.0;
    m_drained = false;
    m_done = false;
    if (!Fetch(m_a)) {
        m_done = true;
        return;
    }
    if (!Fetch(m_b)) {
        m_b[0] = m_b[1] = 0.0f;
        m_drained = true;
    }
}

bool Voice::Mix(float* out, int frames) {
    if (m_seek >= 0) {
        if (m_decoder->Seek(m_seek)) Prime();
        m_seek = -1;
    }
    for (int i = 0; i < frames && !m_done; ++i) {
        const float target = m_running && !m_stop ? m_target : 0.0f;
        if (target != m_rampTarget) {
            m_rampTarget = target;
            m_rampStep = std::fabs(target - m_applied) / kRampFrames;
        }
        if (m_applied < target)
            m_applied = std::min(target, m_applied + m_rampStep);
        else if (m_applied > target)
            m_applied = std::max(target, m_applied - m_rampStep);
        if (m_applied == 0.0f && target == 0.0f) {
            if (m_stop) m_done = true;
            if (!m_running || m_stop) break;  // held where it is, silent
        }
        const float f = static_cast<float>(m_frac);
        out[2 * i] += (m_a[0] + (m_b[0] - m_a[0]) * f) * m_applied;
        out[2 * i + 1] += (m_a[1] + (m_b[1] - m_a[1]) * f) * m_applied;
        m_frac += m_step;
        while (m_frac >= 1.0) {
            m_frac -= 1.0;
            if (m_drained) {
                m_done = true;
                break;
            }
            m_a[0] = m_b[0];
            m_a[1] = m_b[1];
            if (!Fetch(m_b)) {
                m_b[0] = m_b[1] = 0.0f;
                m_drained = true;
            }
        }
    }
    return m_done;
}

}  // namespace aurik
