#include "lib/aurik/src/PcmDecoder.h"

#include <algorithm>
#include <cstring>

namespace aurik {

bool PcmBudget::Take(std::size_t bytes) {
    std::size_t used = m_used.load(std::memory_order_relaxed);
    do {
        if (bytes > m_limit || used > m_limit - bytes) return false;
    } while (!m_used.compare_exchange_weak(used, used + bytes, std::memory_order_relaxed));
    return true;
}

std::shared_ptr<const Pcm> Pcm::Decode(Decoder& decoder, std::int64_t maxFrames,
                                       std::shared_ptr<PcmBudget> budget) {
    const std::int64_t declared = decoder.GetFrameCount();
    if (!budget || declared < 1 || declared > maxFrames) return nullptr;
    const int channels = decoder.GetChannels();
    const std::size_t samples = static_cast<std::size_t>(declared) * static_cast<std::size_t>(channels);
    // Decoders stop at the length they declare, so that much is all it takes.
    const std::size_t bytes = samples * sizeof(float);
    if (!budget->Take(bytes)) return nullptr;
    std::shared_ptr<Pcm> pcm(new Pcm());
    pcm->m_budget = std::move(budget);
    pcm->m_bytes = bytes;
    pcm->channels = channels;
    pcm->rate = decoder.GetSampleRate();
    pcm->samples.resize(samples);
    constexpr int kReadFrames = 4096;
    std::int64_t done = 0;
    while (done < declared) {
        const int want = static_cast<int>(std::min<std::int64_t>(kReadFrames, declared - done));
        const int got = decoder.Read(pcm->samples.data() + done * channels, want);
        if (got <= 0) break;  // the end, or damage: the sound ends there, as it would playing
        done += got;
    }
    if (done == 0) return nullptr;
    pcm->frames = done;
    return pcm;
}

Pcm::~Pcm() {
    if (m_budget) m_budget->Give(m_bytes);
}

PcmDecoder::PcmDecoder(std::shared_ptr<const Pcm> pcm) : m_pcm(std::move(pcm)) {
    m_channels = m_pcm->channels;
    m_rate = m_pcm->rate;
    m_frames = m_pcm->frames;
}

int PcmDecoder::Read(float* out, int frames) {
    const float* from = nullptr;
    const int got = ReadInPlace(&from, frames);
    if (got > 0) std::memcpy(out, from, static_cast<std::size_t>(got) * m_channels * sizeof(float));
    return got;
}

bool PcmDecoder::Seek(std::int64_t frame) {
    m_position = std::clamp<std::int64_t>(frame, 0, m_frames);
    return true;
}

int PcmDecoder::ReadInPlace(const float** frames, int count) {
    const int got = static_cast<int>(std::clamp<std::int64_t>(m_frames - m_position, 0, std::max(count, 0)));
    *frames = m_pcm->samples.data() + m_position * m_channels;
    m_position += got;
    return got;
}

}  // namespace aurik
