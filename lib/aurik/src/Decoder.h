#pragma once
// A sound decoder reading encoded bytes it shares with the data source and
// handing out float frames (interleaved) as the voice plays, so a long track
// is never decoded whole. Decoders check everything they read: a damaged file
// is refused by Open or ends the sound early, never more.
//
// One rule for sample values in every format: integer samples of n bits are
// s / 2^(n-1) (16-bit s / 32768, so they go back to 16 bits unchanged);
// float samples are kept as they are, above 1.0 too, since gains may bring
// them down again and the mix bus limits what is left (Clean below).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace aurik {

// The decoder kinds of Engine::LoadDataSource.
enum class DecoderKind { Wav = 1, Vorbis = 2, Musepack = 3, InteractiveMusic = 4 };

using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;

class Decoder {
public:
    static constexpr int kMaxChannels = 2;

    virtual ~Decoder() = default;

    // A decoder of `kind` over `bytes`, its headers checked and its first
    // frames decoded; null with the reason in `error` when the bytes are not
    // a sound of that kind the engine can play (1 or 2 channels, a rate of
    // 8000 to 192000 Hz, at least one frame).
    static std::unique_ptr<Decoder> Open(DecoderKind kind, const Bytes& bytes, std::string* error);

    int GetChannels() const { return m_channels; }
    int GetSampleRate() const { return m_rate; }
    // The length the file declares, in frames.
    std::int64_t GetFrameCount() const { return m_frames; }

    // Decodes up to `frames` frames into `out` (frames x channels floats).
    // Returns the frames written; 0 at the end of the sound or on a decode
    // error (the sound ends there).
    virtual int Read(float* out, int frames) = 0;
    // A decoder whose frames already lie decoded in memory points `*frames`
    // at up to `count` of them, moves past them and returns how many (0 at
    // the end); any other answers -1 and is Read into a buffer instead.
    virtual int ReadInPlace(const float** frames, int count) {
        (void)frames;
        (void)count;
        return -1;
    }
    // Moves to `frame` (clamped to the length); false when the decoder cannot.
    virtual bool Seek(std::int64_t frame) = 0;

    // The largest sample value a decoder hands out (+24 dBFS): far above any
    // real sound's overs, low enough that no mix of them overflows.
    static constexpr float kMaxSample = 16.0f;
    // Makes decoded samples safe for the mix: NaN and infinities become 0
    // (they would poison the whole mix), values are bounded by kMaxSample.
    static void Clean(float* samples, int count);

protected:
    // Shared checks of what a decoder found in its headers.
    // Refuses a channel count or rate the mixer cannot play; readers ask it
    // as soon as a header gives them, before any size is derived from them.
    static bool CheckFormat(long long channels, long long rate, std::string* error);
    bool SetFormat(int channels, long long rate, long long frames, std::string* error);

    int m_channels = 0;
    int m_rate = 0;
    std::int64_t m_frames = 0;
};

}  // namespace aurik
