#include "lib/aurik/src/Voice.h"

#include <algorithm>
#include <cmath>

#include "lib/aurik/src/Decoder.h"

namespace aurik {

namespace {
constexpr int kChunkFrames = 1024;
constexpr int kStretchFrames = 256;  // gains worked out ahead while they change
}  // namespace

Voice::Voice(std::unique_ptr<Decoder> decoder)
    : m_decoder(std::move(decoder)),
      m_buffer(static_cast<std::size_t>(kChunkFrames) * Decoder::kMaxChannels),
      m_channels(m_decoder->GetChannels()),
      m_rate(m_decoder->GetSampleRate()) {
    m_seek = 0;  // the first Mix starts the sound, knowing whether it loops
}

Voice::~Voice() = default;

void Voice::Sync() {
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
    // A sound starts at its gain: its first samples are played as they are.
    if (first) m_applied = m_running && !m_stop ? m_target : 0.0f;
}

int Voice::Decode() {
    const int got = m_decoder->ReadInPlace(&m_chunk, kChunkFrames);
    if (got >= 0) return got;
    m_chunk = m_buffer.data();
    return m_decoder->Read(m_buffer.data(), kChunkFrames);
}

bool Voice::Fetch(float* frame) {
    if (m_bufferUsed == m_bufferFrames) {
        if (m_drained) return false;
        int got = Decode();
        if (got <= 0 && m_loop && m_decoder->Seek(0)) got = Decode();
        if (got <= 0) {
            m_drained = true;
            return false;
        }
        m_bufferFrames = got;
        m_bufferUsed = 0;
    }
    const float* from = m_chunk + static_cast<std::size_t>(m_bufferUsed) * m_channels;
    frame[0] = from[0];
    frame[1] = m_channels > 1 ? from[1] : from[0];
    ++m_bufferUsed;
    return true;
}

void Voice::MoveTo(std::int64_t frame) {
    if (!m_decoder->Seek(frame)) return;
    m_bufferFrames = m_bufferUsed = 0;
    m_drained = false;
    m_done = !Fetch(m_next);
}

bool Voice::Next(float* frame) {
    frame[0] = m_next[0];
    frame[1] = m_next[1];
    return Fetch(m_next);
}

float Voice::JumpShape() {
    if (m_jump == Jump::None) return 1.0f;
    const float t = static_cast<float>(++m_jumpFrame) / kJumpFrames;
    const float falling = 0.5f + 0.5f * std::cos(static_cast<float>(M_PI) * t);
    if (m_jump == Jump::FadingIn) {
        if (m_jumpFrame >= kJumpFrames) m_jump = Jump::None;
        return 1.0f - falling;
    }
    if (m_jumpFrame >= kJumpFrames) {
        // Silent now: the jump itself, then the fade in.
        MoveTo(m_seek);
        m_seek = -1;
        m_jump = Jump::FadingIn;
        m_jumpFrame = 0;
    }
    return falling;
}

int Voice::MixSteady(float* out, int frames, float gain) {
    m_played = true;
    const int n = std::min(frames - 1, m_bufferFrames - m_bufferUsed);
    // Silence adds nothing (sums that start at +0 never become -0), so a
    // voice at gain 0 only moves on.
    if (gain != 0.0f) {
        // The frame fetched ahead, then the rest of the decoded chunk.
        out[0] += m_next[0] * gain;
        out[1] += m_next[1] * gain;
        const float* from = m_chunk + static_cast<std::size_t>(m_bufferUsed) * m_channels;
        if (m_channels == 2) {
            for (int k = 0; k < 2 * n; ++k) out[2 + k] += from[k] * gain;
        } else {
            for (int k = 0; k < n; ++k) {
                out[2 + 2 * k] += from[k] * gain;
                out[3 + 2 * k] += from[k] * gain;
            }
        }
    }
    m_bufferUsed += n;
    m_done = !Fetch(m_next);
    return 1 + n;
}

int Voice::MixChanging(float* out, int frames, float target) {
    // A stretch the decoded chunk holds (the frame fetched ahead and the rest
    // of the chunk); a jump happens at a stretch's first frame, alone, since
    // it decodes anew.
    int n = std::min({frames, 1 + m_bufferFrames - m_bufferUsed, kStretchFrames});
    if (m_jump == Jump::FadingOut) n = std::clamp(kJumpFrames - 1 - m_jumpFrame, 1, n);
    float gains[kStretchFrames];
    bool stopped = false;
    int count = 0;
    for (; count < n; ++count) {
        if (m_applied < target)
            m_applied = std::min(target, m_applied + m_rampStep);
        else if (m_applied > target)
            m_applied = std::max(target, m_applied - m_rampStep);
        if (m_applied == 0.0f && target == 0.0f) {
            stopped = m_stop;
            if (!m_running || m_stop) break;  // held where it is, silent
        }
        gains[count] = m_applied * JumpShape();
    }
    if (count > 0) {
        m_played = true;
        out[0] += m_next[0] * gains[0];
        out[1] += m_next[1] * gains[0];
        const int rest = count - 1;
        const float* from = m_chunk + static_cast<std::size_t>(m_bufferUsed) * m_channels;
        const float* gain = gains + 1;
        if (m_channels == 2) {
            for (int k = 0; k < rest; ++k) {
                out[2 + 2 * k] += from[2 * k] * gain[k];
                out[3 + 2 * k] += from[2 * k + 1] * gain[k];
            }
        } else {
            for (int k = 0; k < rest; ++k) {
                out[2 + 2 * k] += from[k] * gain[k];
                out[3 + 2 * k] += from[k] * gain[k];
            }
        }
        m_bufferUsed += rest;
        if (!Fetch(m_next)) m_done = true;
    }
    if (stopped) m_done = true;
    return count;
}

bool Voice::Mix(float* out, int frames) {
    if (m_seek >= 0) {
        if (!m_played || m_applied == 0.0f) {
            // Nothing audible to fade out: a start within the sound, or a jump while silent.
            const bool within = m_seek > 0 || m_played;
            MoveTo(m_seek);
            m_seek = -1;
            m_jump = within ? Jump::FadingIn : Jump::None;
            m_jumpFrame = 0;
        } else if (m_jump != Jump::FadingOut) {
            // Fade out from where a fade in has got to (the shapes mirror each other).
            m_jumpFrame = m_jump == Jump::FadingIn ? kJumpFrames - m_jumpFrame : 0;
            m_jump = Jump::FadingOut;
        }
    }
    int i = 0;
    while (i < frames && !m_done) {
        const float target = m_running && !m_stop ? m_target : 0.0f;
        // Settled: playing at its gain, or running on silent at gain 0.
        if (m_jump == Jump::None && m_applied == target && m_rampTarget == target &&
            (target > 0.0f || (m_running && !m_stop))) {
            i += MixSteady(out + 2 * i, frames - i, target);
            continue;
        }
        if (target != m_rampTarget) {
            m_rampTarget = target;
            m_rampStep = std::fabs(target - m_applied) / kRampFrames;
        }
        const int mixed = MixChanging(out + 2 * i, frames - i, target);
        if (mixed == 0) break;
        i += mixed;
    }
    return m_done;
}

}  // namespace aurik
