#pragma once
// Musepack sounds (stream versions 7 and 8), decoded with libmpcdec from the
// shared bytes one frame at a time as they play.

#include <vector>

#include "lib/aurik/src/Decoder.h"

struct mpc_demux_t;

namespace aurik {

class MusepackDecoder : public Decoder {
public:
    // Null with the reason in `error` when libmpcdec refuses the stream or it
    // holds no decodable frame.
    static std::unique_ptr<Decoder> Open(const Bytes& bytes, std::string* error);
    ~MusepackDecoder() override;

    int Read(float* out, int frames) override;
    bool Seek(std::int64_t frame) override;

    // libmpcdec's reader over the shared bytes.
    struct Reader;

private:
    explicit MusepackDecoder(Bytes bytes);

    Bytes m_bytes;
    std::unique_ptr<Reader> m_reader;
    mpc_demux_t* m_demux = nullptr;
    std::vector<float> m_frame;  // the last decoded frame
    int m_frameFrames = 0;
    int m_frameUsed = 0;
    bool m_ended = false;
    std::int64_t m_position = 0;
};

}  // namespace aurik
