/*
 * Reads string table indexes and names, failing when no table is set or an index lies outside it.
 */
#include "datarecords/tamsa/StreamReader.h"

namespace tamsa {

bool StreamReader::ReadNameIndex(std::uint32_t& index) {
    if (!U32(index)) return false;
    if (m_strings == nullptr || index >= m_strings->size()) return Fail();
    return true;
}

bool StreamReader::ReadName(kesto::String& out) {
    std::uint32_t index = 0;
    if (!ReadNameIndex(index)) return false;
    out = (*m_strings)[index];
    return true;
}

}  // namespace tamsa
