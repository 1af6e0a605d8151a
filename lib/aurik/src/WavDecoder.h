#pragma once
// RIFF WAVE sounds: integer PCM of 8, 16, 24 or 32 bits and 32-bit float,
// plain or in the extensible format header. Every chunk size is checked
// against the bytes there before anything is read. Sizes a writer commonly
// gets wrong are tolerated as other players do: the RIFF size is not trusted
// (the chunks run to the end of the file) and a data chunk cut short plays
// the whole frames present. A format that cannot be played is refused.

#include "lib/aurik/src/Decoder.h"

namespace aurik {

class WavDecoder : public Decoder {
public:
    // Null with the reason in `error` when the file is not a WAVE file of a
    // format above with at least one whole frame.
    static std::unique_ptr<Decoder> Open(const Bytes& bytes, std::string* error);

    int Read(float* out, int frames) override;
    bool Seek(std::int64_t frame) override;

private:
    explicit WavDecoder(Bytes bytes) : m_bytes(std::move(bytes)) {}
    bool Parse(std::string* error);

    Bytes m_bytes;
    std::size_t m_dataOffset = 0;
    int m_bits = 0;
    bool m_float = false;
    std::int64_t m_position = 0;
};

}  // namespace aurik
