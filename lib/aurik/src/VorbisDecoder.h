#pragma once
// Ogg Vorbis sounds, decoded with stb_vorbis from the shared bytes as they
// play.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "lib/aurik/src/Decoder.h"

struct stb_vorbis;

namespace aurik {

// The Ogg page checksum: CRC-32 with polynomial 0x04c11db7, most significant
// bit first, over the page with its checksum field taken as zero.
std::uint32_t OggPageChecksum(const std::uint8_t* page, std::size_t size);

// stb_vorbis seeks by bisecting between pages it finds by their checksums,
// and steps from a page to the next by the lengths the page states, without
// its checksum. On a stream where those two disagree (a damaged page, a page
// inside another's bytes) its bounds cross and it stops on an assertion. The
// search is safe when the pages from the start follow each other whole, each
// with its checksum, and no other checksummed page lies anywhere in the file.
bool OggPagesLineUp(const std::vector<std::uint8_t>& file);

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
    // False when stb_vorbis's page search could cross its own bounds on this
    // stream: seeks then decode forward from the start.
    bool m_pagesLineUp = false;
};

}  // namespace aurik
