#pragma once
// Ogg Vorbis sounds, decoded with stb_vorbis from the shared bytes as they
// play.

#include <memory>

#include "lib/aurik/src/Decoder.h"

struct stb_vorbis;

namespace aurik {

class VorbisDecoder : public Decoder {
public:
    // Null with the reason in `error` when stb_vorbis refuses the stream or
    // it holds no decodable frame.
    static std::unique_ptr<Decoder> Open(const Bytes& bytes, std::string* error);
    ~VorbisDecoder() override;

    int Read(float* out, int frames) override;
    bool Seek(std::int64_t frame) override;

private:
    explicit VorbisDecoder(Bytes bytes) : m_bytes(std::move(bytes)) {}

    Bytes m_bytes;
    // stb_vorbis works in this block only: it never allocates, so nothing
    // leaks on its error paths and the output thread does not allocate. It
    // sets up what it uses, so the block is not cleared first.
    std::unique_ptr<char[]> m_arena;
    stb_vorbis* m_vorbis = nullptr;
    std::int64_t m_position = 0;
};

}  // namespace aurik
