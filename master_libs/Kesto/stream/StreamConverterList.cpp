/*
 * Runs converters in the order they were added, all through one shared pair of buffers, and
 * deletes them with the list.
 */
#include "master_libs/Kesto/stream/StreamConverterList.h"

#include "master_libs/Kesto/core/Memory.h"
#include "master_libs/Kesto/stream/StreamConverter.h"

namespace kesto {
namespace stream {

// A failed allocation gets size 0, so no converter is told of room that is not there. The sizes
// test the buffers, so the buffers must stay declared first in the class.
StreamConverterList::StreamConverterList(uint32_t inSize, uint32_t outSize)
    : m_inBuffer(static_cast<uint8_t*>(kesto::Calloc(inSize))),
      m_outBuffer(static_cast<uint8_t*>(kesto::Calloc(outSize))),
      m_inSize(m_inBuffer != nullptr ? inSize : 0),
      m_outSize(m_outBuffer != nullptr ? outSize : 0) {}

StreamConverterList::~StreamConverterList() {
    for (StreamConverter* converter : m_converters) delete converter;
    kesto::Free(m_inBuffer);
    kesto::Free(m_outBuffer);
}

void StreamConverterList::Add(StreamConverter* converter) {
    if (converter != nullptr) m_converters.push_back(converter);
}

bool StreamConverterList::Run() {
    bool ok = true;
    for (StreamConverter* converter : m_converters) {
        // Convert stands left of && so that an earlier failure cannot short-circuit it.
        ok = converter->Convert(m_inBuffer, m_inSize, m_outBuffer, m_outSize) && ok;
    }
    return ok;
}

}  // namespace stream
}  // namespace kesto
