#include "master_libs/Kesto/stream/LzmaStreamConverter.h"

#include "master_libs/Kesto/stream/IStream.h"
#include "master_libs/Kesto/stream/LzmaCodec.h"

namespace kesto {
namespace stream {

namespace {

bool Run(IStream& input, IStream& output, uint8_t* inBuffer, uint32_t inSize, uint8_t* outBuffer,
         uint32_t outSize) {
    if (!input.IsOpen() || !output.IsOpen() || inBuffer == nullptr || outBuffer == nullptr || inSize == 0 ||
        outSize == 0) {
        return false;
    }
    uint8_t header[kLzmaHeaderSize];
    if (input.Read(header, kLzmaHeaderSize) != kLzmaHeaderSize) return false;
    LzmaDecoder decoder;
    if (!decoder.Init(header)) return false;

    uint32_t remaining = decoder.UnpackedSize();
    uint32_t available = 0;
    uint32_t position = 0;
    bool inputEnded = false;
    while (remaining != 0) {
        if (position == available && !inputEnded) {
            available = input.Read(inBuffer, inSize);
            position = 0;
            inputEnded = available == 0;
        }
        // Never ask for more than the declared size: input beyond it is not decoded.
        const uint32_t want = remaining < outSize ? remaining : outSize;
        std::size_t consumed = 0, produced = 0;
        const bool decoded =
            decoder.Decode(inBuffer + position, available - position, consumed, outBuffer, want, produced);
        const uint32_t written = produced == 0 ? 0 : output.Write(outBuffer, static_cast<uint32_t>(produced));
        if (!decoded || written != produced) return false;
        // The decoder may still hold output (the rest of a long match) after the
        // input has ended; only when it gives nothing more is the input short.
        if (inputEnded && produced == 0) return false;
        remaining -= static_cast<uint32_t>(produced);
        position += static_cast<uint32_t>(consumed);
    }
    return true;
}

}  // namespace

bool LzmaStreamConverter::Convert(uint8_t* inBuffer, uint32_t inSize, uint8_t* outBuffer, uint32_t outSize) {
    if (m_input == nullptr || m_output == nullptr) return false;
    m_input->Start();
    m_output->Start();
    const bool ok = Run(*m_input, *m_output, inBuffer, inSize, outBuffer, outSize);
    m_input->Finish();
    m_output->Finish();
    return ok;
}

}  // namespace stream
}  // namespace kesto
