#include "lib/aurik/src/WavDecoder.h"

#include <cstring>

#include "master_libs/Kesto/stream/LittleEndian.h"

namespace aurik {

namespace {

std::uint32_t U32(const std::uint8_t* p) {
    return kesto::stream::LoadU32(p);
}
std::uint16_t U16(const std::uint8_t* p) {
    return kesto::stream::LoadU16(p);
}

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

}  // namespace

std::unique_ptr<Decoder> WavDecoder::Open(const Bytes& bytes, std::string* error) {
    std::unique_ptr<WavDecoder> decoder(new WavDecoder(bytes));
    if (!decoder->Parse(error)) return nullptr;
    return decoder;
}

bool WavDecoder::Parse(std::string* error) {
    const std::uint8_t* base = m_bytes->data();
    const std::size_t size = m_bytes->size();
    if (size < 12 || std::memcmp(base, "RIFF", 4) != 0 || std::memcmp(base + 8, "WAVE", 4) != 0) {
        *error = "not a RIFF WAVE file";
        return false;
    }
    // The RIFF size is often wrong (left unset by a writer that stopped, or
    // off by a few bytes); the chunks are read up to the end of the file.
    if (U32(base + 4) < 4) {
        *error = "RIFF size too small for a WAVE file";
        return false;
    }
    const std::size_t end = size;
    std::size_t at = 12;
    bool haveFormat = false;
    int channels = 0;
    std::uint32_t rate = 0;
    std::uint16_t blockAlign = 0;
    while (at < end) {
        if (end - at < 8) {
            *error = "chunk header cut short";
            return false;
        }
        const std::uint8_t* id = base + at;
        std::uint32_t chunkSize = U32(base + at + 4);
        at += 8;
        const bool isData = std::memcmp(id, "data", 4) == 0;
        // A file cut short plays the whole frames that are there.
        if (isData && chunkSize > end - at) chunkSize = static_cast<std::uint32_t>(end - at);
        if (chunkSize > end - at) {
            *error = "chunk size runs past the end of the file";
            return false;
        }
        const std::uint8_t* body = base + at;
        if (std::memcmp(id, "fmt ", 4) == 0) {
            if (haveFormat || chunkSize < 16) {
                *error = "bad format chunk";
                return false;
            }
            std::uint16_t format = U16(body);
            channels = U16(body + 2);
            rate = U32(body + 4);
            blockAlign = U16(body + 12);
            m_bits = U16(body + 14);
            if (format == kFormatExtensible) {
                // cbSize, valid bits, channel mask, then the sub-format GUID whose
                // first two bytes are the format code.
                if (chunkSize < 40 || U16(body + 16) < 22) {
                    *error = "bad extensible format chunk";
                    return false;
                }
                format = U16(body + 24);
            }
            if (format == kFormatPcm && (m_bits == 8 || m_bits == 16 || m_bits == 24 || m_bits == 32)) {
                m_float = false;
            } else if (format == kFormatFloat && m_bits == 32) {
                m_float = true;
            } else {
                *error = "unsupported WAVE encoding " + std::to_string(format) + "/" + std::to_string(m_bits);
                return false;
            }
            if (!CheckFormat(channels, rate, error)) return false;
            if (blockAlign != channels * (m_bits / 8)) {
                *error = "block size does not match channels and sample size";
                return false;
            }
            haveFormat = true;
        } else if (isData) {
            if (!haveFormat) {
                *error = "data chunk before the format chunk";
                return false;
            }
            if (!SetFormat(channels, rate, chunkSize / blockAlign, error)) return false;
            m_dataOffset = at;
            return true;
        }
        // Chunks are padded to an even size; the pad byte may be missing at the end.
        at += chunkSize;
        if ((chunkSize & 1) != 0 && at < end) ++at;
    }
    *error = haveFormat ? "no data chunk" : "no format chunk";
    return false;
}

int WavDecoder::Read(float* out, int frames) {
    if (frames <= 0 || m_position >= m_frames) return 0;
    const std::int64_t left = m_frames - m_position;
    const int count = static_cast<int>(left < frames ? left : frames);
    const int bytesPerSample = m_bits / 8;
    const std::uint8_t* p =
        m_bytes->data() + m_dataOffset +
        static_cast<std::size_t>(m_position) * static_cast<std::size_t>(m_channels * bytesPerSample);
    const int samples = count * m_channels;
    for (int i = 0; i < samples; ++i, p += bytesPerSample) {
        float v;
        if (m_float) {
            std::memcpy(&v, p, 4);
        } else if (m_bits == 8) {
            v = (static_cast<int>(p[0]) - 128) * (1.0f / 128.0f);
        } else if (m_bits == 16) {
            v = static_cast<std::int16_t>(U16(p)) * (1.0f / 32768.0f);
        } else if (m_bits == 24) {
            // Three bytes only: the last sample of the file has nothing after it.
            const std::uint32_t raw = static_cast<std::uint32_t>(p[0]) << 8 |
                                      static_cast<std::uint32_t>(p[1]) << 16 |
                                      static_cast<std::uint32_t>(p[2]) << 24;
            v = static_cast<float>(static_cast<std::int32_t>(raw) * (1.0 / 2147483648.0));
        } else {
            v = static_cast<float>(static_cast<std::int32_t>(U32(p)) * (1.0 / 2147483648.0));
        }
        out[i] = v;
    }
    if (m_float) Clean(out, samples);
    m_position += count;
    return count;
}

bool WavDecoder::Seek(std::int64_t frame) {
    m_position = frame < 0 ? 0 : (frame > m_frames ? m_frames : frame);
    return true;
}

}  // namespace aurik
