#pragma once
// An ordered list of converters run one after the other with one pair of
// buffers. The list owns its converters (and so their streams) and buffers.

#include <cstdint>
#include <vector>

namespace kesto {
namespace stream {

class StreamConverter;

class StreamConverterList {
public:
    // Zero-filled buffers of the given sizes.
    StreamConverterList(uint32_t inSize, uint32_t outSize);
    ~StreamConverterList();
    StreamConverterList(const StreamConverterList&) = delete;
    StreamConverterList& operator=(const StreamConverterList&) = delete;

    void Add(StreamConverter* converter);
    // Runs every converter, also after one fails; true when all succeeded.
    bool Run();

private:
    std::vector<StreamConverter*> m_converters;
    uint8_t* m_inBuffer = nullptr;
    uint8_t* m_outBuffer = nullptr;
    uint32_t m_inSize = 0;
    uint32_t m_outSize = 0;
};

}  // namespace stream
}  // namespace kesto
