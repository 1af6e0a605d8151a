#include "platform/audio/WavFileWriter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

namespace {

// RIFF sizes are 32-bit: a longer recording stops growing at the limit.
constexpr std::uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36;

void Put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Put16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void Header(std::uint8_t* h, int rate, std::uint32_t dataBytes) {
    std::copy_n("RIFF", 4, h);
    Put32(h + 4, 36 + dataBytes);
    std::copy_n("WAVEfmt ", 8, h + 8);
    Put32(h + 16, 16);
    Put16(h + 20, 1);  // PCM
    Put16(h + 22, 2);
    Put32(h + 24, static_cast<std::uint32_t>(rate));
    Put32(h + 28, static_cast<std::uint32_t>(rate) * 4);
    Put16(h + 32, 4);
    Put16(h + 34, 16);
    std::copy_n("data", 4, h + 36);
    Put32(h + 40, dataBytes);
}

}  // namespace

WavFileWriter::~WavFileWriter() {
    Close();
}

bool WavFileWriter::Open(const std::string& path, int rate) {
    if (m_file != nullptr || rate <= 0) return false;
    m_file = std::fopen(path.c_str(), "wb");
    if (m_file == nullptr) return false;
    m_frames = 0;
    m_failed = false;
    std::uint8_t header[44];
    Header(header, rate, 0);
    m_rate = rate;
    if (std::fwrite(header, 1, sizeof(header), m_file) != sizeof(header)) m_failed = true;
    return !m_failed;
}

bool WavFileWriter::Write(const float* stereo, int frames) {
    if (m_file == nullptr || m_failed) return false;
    if (frames <= 0) return true;
    const std::uint64_t room = (kMaxDataBytes - m_frames * 4) / 4;
    if (static_cast<std::uint64_t>(frames) > room) frames = static_cast<int>(room);
    std::vector<std::uint8_t> bytes(4 * static_cast<std::size_t>(frames));
    for (int i = 0; i < 2 * frames; ++i) {
        // The decoders read 16-bit samples as s / 32768, so scaling by 32768
        // gives every 16-bit sample played at gain 1 back unchanged.
        const float v = stereo[i];
        const long s = std::isfinite(v) ? std::lround(static_cast<double>(v) * 32768.0) : 0;
        Put16(&bytes[2 * static_cast<std::size_t>(i)],
              static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp(s, -32768L, 32767L))));
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size()) m_failed = true;
    m_frames += static_cast<std::uint64_t>(frames);
    return !m_failed;
}

bool WavFileWriter::Close() {
    if (m_file == nullptr) return false;
    std::uint8_t header[44];
    Header(header, m_rate, static_cast<std::uint32_t>(m_frames * 4));
    if (std::fseek(m_file, 0, SEEK_SET) != 0 ||
        std::fwrite(header, 1, sizeof(header), m_file) != sizeof(header))
        m_failed = true;
    if (std::fclose(m_file) != 0) m_failed = true;
    m_file = nullptr;
    return !m_failed;
}

}  // namespace platform
