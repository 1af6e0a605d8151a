/*
 * Gives the audio tests known input and something to compare the output with. MakeWav and Pcm16
 * build sound bytes in memory, while ReadFile and TonePath fetch stored ones. Share wraps either
 * for a Decoder, whose output DecodeFrames gathers, and Load hands bytes to an Engine instead.
 * ToneAt computes the reference samples. ManualDevice sits at the output end and renders on
 * whichever thread calls Pull.
 */
#pragma once
// Helpers of the audio tests: a device the test pulls by hand, the generated
// tone and its expected samples, WAV files built in memory.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "lib/aurik/src/Decoder.h"
#include "lib/aurik/src/Engine.h"
#include "lib/aurik/src/OutputDevice.h"

namespace aurik_test {

// An output the test pulls: "render N frames".
class ManualDevice : public aurik::OutputDevice {
public:
    explicit ManualDevice(int outputRate = 44100) : rate(outputRate) {}
    bool Open(aurik::FrameSource* s) override {
        // Borrowed, not owned: the source has to stay alive until Close or the last Pull.
        source = s;
        return true;
    }
    int GetSampleRate() const override { return rate; }
    void Start() override { ++starts; }
    void Stop() override { ++stops; }
    void Close() override { source = nullptr; }

    // Interleaved stereo, two floats a frame. The buffer starts zeroed, so before Open or after
    // Close the result is full-length silence. Start and Stop are only counted, so a pull after
    // Stop still renders.
    std::vector<float> Pull(int frames) {
        std::vector<float> out(2 * static_cast<std::size_t>(frames));
        if (source != nullptr) source->Render(out.data(), frames);
        return out;
    }

    int rate;
    aurik::FrameSource* source = nullptr;
    int starts = 0;
    int stops = 0;
};

// A file that cannot be opened gives an empty vector rather than an error.
inline std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline aurik::Bytes Share(std::vector<std::uint8_t> bytes) {
    return std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

// Up to `frames` frames from the decoder's position, read in a voice's chunks
// of 1024 frames.
inline std::vector<float> DecodeFrames(aurik::Decoder& d, long frames) {
    std::vector<float> all;
    std::vector<float> chunk(1024 * aurik::Decoder::kMaxChannels);
    // `got` starts at 1 only to enter the loop. A request for 2500 frames reads 1024, 1024 and
    // 452; a read of 0 or less ends it early with what was gathered.
    for (long done = 0, got = 1; done < frames && got > 0; done += got) {
        got = d.Read(chunk.data(), static_cast<int>(std::min<long>(1024, frames - done)));
        if (got > 0) all.insert(all.end(), chunk.begin(), chunk.begin() + got * d.GetChannels());
    }
    return all;
}

inline std::string TonePath(const char* extension) {
    return std::string(AURIK_TEST_SOUNDS_DIR "/tone.") + extension;
}

constexpr int kToneRate = 44100;
// The tone of testsounds/make_tone.py at a (fractional) frame, channel 0 or 1.
inline float ToneAt(double frame, int channel) {
    // At 441 Hz a period is exactly 100 frames, so channel 0 peaks at 0.5 on frame 25, where
    // channel 1, at twice the pitch, crosses zero.
    const double t = frame / kToneRate;
    return channel == 0 ? static_cast<float>(0.5 * std::sin(2 * M_PI * 441 * t))
                        : static_cast<float>(0.25 * std::sin(2 * M_PI * 882 * t));
}
inline float Tone(long i, int channel) {
    return ToneAt(static_cast<double>(i), channel);
}

// A WAVE file: `format` 1 (PCM) or 3 (float), samples interleaved as raw
// little-endian bytes of `bits` each.
inline std::vector<std::uint8_t> MakeWav(int format, int channels, int rate, int bits,
                                         const std::vector<std::uint8_t>& data, bool extensible = false) {
    // DecoderTest patches fields at fixed offsets in the plain layout, so adding, resizing or
    // reordering chunks here means updating those offsets.
    std::vector<std::uint8_t> out;
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto put16 = [&](std::uint32_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    const std::uint32_t fmtSize = extensible ? 40 : 16;
    tag("RIFF");
    // Counts everything after this field, pad byte included: 8 data bytes with the plain format
    // chunk give 58, in a file of 66.
    put32(4 + 8 + fmtSize + 8 + 6 + 8 + static_cast<std::uint32_t>(data.size()) + (data.size() & 1));
    tag("WAVE");
    tag("fmt ");
    put32(fmtSize);
    put16(extensible ? 0xFFFE : format);
    put16(channels);
    put32(rate);
    put32(rate * channels * bits / 8);
    put16(channels * bits / 8);
    put16(bits);
    // The tag above was 0xFFFE, so the real format goes into the first two bytes of the 16-byte
    // GUID, and `guidRest` completes it.
    if (extensible) {
        put16(22);
        put16(bits);
        put32(3);
        put16(format);
        const std::uint8_t guidRest[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                           0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        out.insert(out.end(), guidRest, guidRest + 14);
    }
    tag("LIST");  // a chunk the reader passes over
    put32(6);
    tag("INFO");
    put16(0);
    tag("data");
    put32(static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    // RIFF chunks are padded to even length; the data size above leaves the pad out.
    if (data.size() & 1) out.push_back(0);
    return out;
}

// 16-bit PCM bytes of the given float samples.
inline std::vector<std::uint8_t> Pcm16(const std::vector<float>& samples) {
    std::vector<std::uint8_t> out;
    for (float s : samples) {
        // Expects samples within -1 to 1, which map to -32767 to 32767 (0.1 becomes 3277); larger
        // ones do not fit 16 bits.
        const auto v = static_cast<std::int16_t>(std::lround(s * 32767.0f));
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8));
    }
    return out;
}

inline aurik::DataHandle Load(aurik::Engine& engine, const std::vector<std::uint8_t>& bytes,
                              int decoderKind) {
    aurik::MemorySource source;
    // Points into the caller's vector without copying it; `source` itself is gone once this
    // returns.
    source.address = bytes.data();
    source.size = bytes.size();
    return engine.LoadDataSource(0, &source, decoderKind, nullptr, 1);
}

}  // namespace aurik_test
