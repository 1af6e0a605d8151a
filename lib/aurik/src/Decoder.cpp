/*
 * Turns a decoder kind and a block of sound bytes into the matching concrete decoder, and supplies
 * format checks and sample clean-up. Failure is reported as a null pointer or false, with the
 * reason in the error string. SetFormat stores a format only after CheckFormat accepts it.
 */
#include "lib/aurik/src/Decoder.h"

#include <cmath>

#include "lib/aurik/src/MusepackDecoder.h"
#include "lib/aurik/src/VorbisDecoder.h"
#include "lib/aurik/src/WavDecoder.h"

namespace aurik {

std::unique_ptr<Decoder> Decoder::Open(DecoderKind kind, const Bytes& bytes, std::string* error) {
    std::string ignored;
    // Lets a caller pass null for the message while the code below writes through the pointer
    // unchecked.
    if (error == nullptr) error = &ignored;
    if (!bytes || bytes->empty()) {
        *error = "no sound data";
        return nullptr;
    }
    switch (kind) {
        case DecoderKind::Wav:
            return WavDecoder::Open(bytes, error);
        case DecoderKind::Vorbis:
            return VorbisDecoder::Open(bytes, error);
        case DecoderKind::Musepack:
            return MusepackDecoder::Open(bytes, error);
        case DecoderKind::InteractiveMusic:
            *error = "the interactive-music format (decoder kind 4, \"arn\") is not supported";
            return nullptr;
    }
    *error = "unknown decoder kind";
    return nullptr;
}

void Decoder::Clean(float* samples, int count) {
    for (int i = 0; i < count; ++i) {
        const float v = samples[i];
        if (std::fabs(v) <= kMaxSample) continue;  // every real sample; false for NaN
        // Finite overshoot keeps its sign, so -2 * kMaxSample becomes -kMaxSample; infinities and
        // NaN become silence.
        samples[i] = std::isfinite(v) ? std::copysign(kMaxSample, v) : 0.0f;
    }
}

// Unlike in Open, error must not be null here.
bool Decoder::CheckFormat(long long channels, long long rate, std::string* error) {
    if (channels < 1 || channels > kMaxChannels) {
        *error = "unsupported channel count " + std::to_string(channels);
        return false;
    }
    if (rate < 8000 || rate > 192000) {
        *error = "unsupported sample rate " + std::to_string(rate);
        return false;
    }
    return true;
}

bool Decoder::SetFormat(int channels, long long rate, long long frames, std::string* error) {
    if (!CheckFormat(channels, rate, error)) return false;
    // Nothing is stored before this check passes, so a refused format leaves the members
    // unchanged.
    if (frames < 1) {
        *error = "no frames";
        return false;
    }
    m_channels = channels;
    // The cast loses nothing, as CheckFormat caps the rate at 192000.
    m_rate = static_cast<int>(rate);
    m_frames = frames;
    return true;
}

}  // namespace aurik
