#include "lib/aurik/src/VorbisDecoder.h"

#include <climits>

#define STB_VORBIS_NO_STDIO 1
#define STB_VORBIS_NO_PUSHDATA_API 1
#define STB_VORBIS_HEADER_ONLY 1
#include <stb/stb_vorbis.h>

namespace aurik {

namespace {
constexpr std::size_t kFirstArena = 256 * 1024;
constexpr std::size_t kLastArena = 16 * 1024 * 1024;
}  // namespace

std::unique_ptr<Decoder> VorbisDecoder::Open(const Bytes& bytes, std::string* error) {
    if (bytes->size() > static_cast<std::size_t>(INT_MAX)) {
        *error = "Ogg Vorbis file too large";
        return nullptr;
    }
    std::unique_ptr<VorbisDecoder> decoder(new VorbisDecoder(bytes));
    int code = 0;
    // Streams with larger code books need more room; the block grows up to a cap.
    for (std::size_t arena = kFirstArena; arena <= kLastArena; arena *= 4) {
        decoder->m_arena.assign(arena, 0);
        const stb_vorbis_alloc alloc{decoder->m_arena.data(), static_cast<int>(arena)};
        decoder->m_vorbis =
            stb_vorbis_open_memory(bytes->data(), static_cast<int>(bytes->size()), &code, &alloc);
        if (decoder->m_vorbis != nullptr || code != VORBIS_outofmem) break;
    }
    if (decoder->m_vorbis == nullptr) {
        *error = "not an Ogg Vorbis stream (stb_vorbis error " + std::to_string(code) + ")";
        return nullptr;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(decoder->m_vorbis);
    const unsigned int length = stb_vorbis_stream_length_in_samples(decoder->m_vorbis);
    if (!decoder->SetFormat(info.channels, info.sample_rate, length, error)) return nullptr;
    // Decode a first block so a stream whose audio is damaged from the start is refused.
    float probe[64 * kMaxChannels];
    if (decoder->Read(probe, 64) <= 0 || !decoder->Seek(0)) {
        *error = "Ogg Vorbis stream does not decode";
        return nullptr;
    }
    return decoder;
}

VorbisDecoder::~VorbisDecoder() {
    if (m_vorbis != nullptr) stb_vorbis_close(m_vorbis);
}

int VorbisDecoder::Read(float* out, int frames) {
    if (frames <= 0 || m_position >= m_frames) return 0;
    const std::int64_t left = m_frames - m_position;
    const int want = static_cast<int>(left < frames ? left : frames);
    const int got = stb_vorbis_get_samples_float_interleaved(m_vorbis, m_channels, out, want * m_channels);
    if (got <= 0) return 0;
    m_position += got;
    return got;
}

bool VorbisDecoder::Seek(std::int64_t frame) {
    frame = frame < 0 ? 0 : (frame > m_frames ? m_frames : frame);
    const int ok = frame == 0 ? stb_vorbis_seek_start(m_vorbis)
                              : stb_vorbis_seek(m_vorbis, static_cast<unsigned int>(frame));
    if (ok == 0) return false;
    m_position = frame;
    return true;
}

}  // namespace aurik
