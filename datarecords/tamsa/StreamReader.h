#pragma once
// The reader of a scene data file: the engine's bounded byte reader over the
// file's stream (a short or damaged file fails instead of handing back
// whatever a stream does past its end; the first failure sticks), plus the
// string table that the records' name indexes refer to.

#include <cstdint>
#include <vector>

#include "master_libs/Kesto/core/String.h"
#include "master_libs/Kesto/stream/ByteReader.h"

namespace tamsa {

class StreamReader : public kesto::stream::ByteReader {
public:
    explicit StreamReader(kesto::stream::IStream& stream) : ByteReader(stream) {}

    // The string table that name indexes refer to (the current namespace's).
    void SetStringTable(const std::vector<kesto::String>* table) { m_strings = table; }
    // A u32 index into the string table; fails for an index outside it.
    bool ReadNameIndex(std::uint32_t& index);
    // The name an index refers to (the null string for an empty entry).
    bool ReadName(kesto::String& out);
    const kesto::String& NameAt(std::uint32_t index) const { return (*m_strings)[index]; }

private:
    const std::vector<kesto::String>* m_strings = nullptr;
};

}  // namespace tamsa
