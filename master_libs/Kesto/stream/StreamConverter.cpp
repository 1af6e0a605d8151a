/*
 * Deletes both owned streams here, where IStream is a complete type; the header only
 * forward-declares it.
 */
#include "master_libs/Kesto/stream/StreamConverter.h"

#include "master_libs/Kesto/stream/IStream.h"

namespace kesto {
namespace stream {

StreamConverter::~StreamConverter() {
    delete m_input;
    delete m_output;
}

}  // namespace stream
}  // namespace kesto
