#pragma once
// Reads one whole input stream and writes its converted content to an output
// stream, through buffers the caller supplies. The converter owns both streams.

#include <cstdint>

namespace kesto {
namespace stream {

class IStream;

class StreamConverter {
public:
    StreamConverter(IStream* input, IStream* output) : m_input(input), m_output(output) {}
    virtual ~StreamConverter();
    StreamConverter(const StreamConverter&) = delete;
    StreamConverter& operator=(const StreamConverter&) = delete;

    // Leaves both streams finished whatever the result.
    virtual bool Convert(uint8_t* inBuffer, uint32_t inSize, uint8_t* outBuffer, uint32_t outSize) = 0;

protected:
    IStream* m_input = nullptr;
    IStream* m_output = nullptr;
};

}  // namespace stream
}  // namespace kesto
