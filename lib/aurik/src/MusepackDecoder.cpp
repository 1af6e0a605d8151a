#include "lib/aurik/src/MusepackDecoder.h"

#include <mpc/mpcdec.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace aurik {

struct MusepackDecoder::Reader {
    mpc_reader reader{};
    const std::uint8_t* data = nullptr;
    std::int32_t size = 0;
    std::int32_t at = 0;
};

namespace {

MusepackDecoder::Reader* Self(mpc_reader* r) {
    return static_cast<MusepackDecoder::Reader*>(r->data);
}

mpc_int32_t ReadBytes(mpc_reader* r, void* ptr, mpc_int32_t size) {
    MusepackDecoder::Reader* self = Self(r);
    if (size <= 0) return 0;
    const std::int32_t count = size < self->size - self->at ? size : self->size - self->at;
    std::memcpy(ptr, self->data + self->at, static_cast<std::size_t>(count));
    self->at += count;
    return count;
}
mpc_bool_t SeekBytes(mpc_reader* r, mpc_int32_t offset) {
    MusepackDecoder::Reader* self = Self(r);
    if (offset < 0 || offset > self->size) return MPC_FALSE;
    self->at = offset;
    return MPC_TRUE;
}
mpc_int32_t Tell(mpc_reader* r) {
    return Self(r)->at;
}
mpc_int32_t GetSize(mpc_reader* r) {
    return Self(r)->size;
}
mpc_bool_t CanSeek(mpc_reader*) {
    return MPC_TRUE;
}

}  // namespace

MusepackDecoder::MusepackDecoder(Bytes bytes)
    : m_bytes(std::move(bytes)), m_reader(new Reader), m_frame(MPC_DECODER_BUFFER_LENGTH) {
    m_reader->reader = {ReadBytes, SeekBytes, Tell, GetSize, CanSeek, m_reader.get()};
    m_reader->data = m_bytes->data();
    m_reader->size = static_cast<std::int32_t>(m_bytes->size());
}

std::unique_ptr<Decoder> MusepackDecoder::Open(const Bytes& bytes, std::string* error) {
    if (bytes->size() > static_cast<std::size_t>(INT_MAX)) {
        *error = "Musepack file too large";
        return nullptr;
    }
    std::unique_ptr<MusepackDecoder> decoder(new MusepackDecoder(bytes));
    decoder->m_demux = mpc_demux_init(&decoder->m_reader->reader);
    if (decoder->m_demux == nullptr) {
        *error = "not a Musepack stream";
        return nullptr;
    }
    mpc_streaminfo info;
    mpc_demux_get_info(decoder->m_demux, &info);
    if (!CheckFormat(info.channels, info.sample_freq, error)) return nullptr;
    const long long length = static_cast<long long>(mpc_streaminfo_get_length_samples(&info));
    if (!decoder->SetFormat(static_cast<int>(info.channels), info.sample_freq, length, error)) return nullptr;
    float probe[64 * kMaxChannels];
    if (decoder->Read(probe, 64) <= 0 || !decoder->Seek(0)) {
        *error = "Musepack stream does not decode";
        return nullptr;
    }
    return decoder;
}

MusepackDecoder::~MusepackDecoder() {
    if (m_demux != nullptr) mpc_demux_exit(m_demux);
}

int MusepackDecoder::Read(float* out, int frames) {
    int written = 0;
    while (written < frames && m_position < m_frames && !m_ended) {
        if (m_frameUsed == m_frameFrames) {
            mpc_frame_info info{};
            info.buffer = m_frame.data();
            if (mpc_demux_decode(m_demux, &info) != MPC_STATUS_OK || info.bits == -1 ||
                info.samples > static_cast<mpc_uint32_t>(MPC_FRAME_LENGTH)) {
                m_ended = true;  // the end, or damage: the sound ends here
                break;
            }
            m_frameFrames = static_cast<int>(info.samples);
            m_frameUsed = 0;
            continue;
        }
        int count = m_frameFrames - m_frameUsed;
        if (count > frames - written) count = frames - written;
        if (count > m_frames - m_position) count = static_cast<int>(m_frames - m_position);
        const float* from = m_frame.data() + static_cast<std::size_t>(m_frameUsed) * m_channels;
        float* to = out + static_cast<std::size_t>(written) * m_channels;
        std::copy(from, from + count * m_channels, to);
        Clean(to, count * m_channels);
        m_frameUsed += count;
        written += count;
        m_position += count;
    }
    return written;
}

bool MusepackDecoder::Seek(std::int64_t frame) {
    frame = frame < 0 ? 0 : (frame > m_frames ? m_frames : frame);
    if (mpc_demux_seek_sample(m_demux, static_cast<mpc_uint64_t>(frame)) != MPC_STATUS_OK) return false;
    m_frameFrames = m_frameUsed = 0;
    m_ended = false;
    m_position = frame;
    return true;
}

}  // namespace aurik
