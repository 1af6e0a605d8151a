#pragma once
// Unpacks a whole input in the LZMA-alone layout into the output stream.
// Exactly the declared size is written: a size above the LZMA size limit (the
// all-ones "unknown size" included), damaged data, input that ends early or a
// short write fail the conversion, the output keeping what was written.

#include "master_libs/Kesto/stream/StreamConverter.h"

namespace kesto {
namespace stream {

class LzmaStreamConverter : public StreamConverter {
public:
    LzmaStreamConverter(IStream* input, IStream* output) : StreamConverter(input, output) {}

    bool Convert(uint8_t* inBuffer, uint32_t inSize, uint8_t* outBuffer, uint32_t outSize) override;
};

}  // namespace stream
}  // namespace kesto
