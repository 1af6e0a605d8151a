#pragma once
// Checked reads of the little-endian records of a scene data file. Every read
// first checks that the stream still holds the bytes, so a short or damaged
// file fails instead of handing back whatever a stream does past its end.
// The first failure sticks: later reads fail too.

#include <cstdint>
#include <string>
#include <vector>

#include "master_libs/Kesto/core/String.h"

namespace kesto {
namespace stream {
class IStream;
}
}  // namespace kesto

namespace tamsa {

class StreamReader {
public:
    explicit StreamReader(kesto::stream::IStream& stream);

    bool Read(void* dest, std::uint32_t count);
    bool ReadU8(std::uint8_t& out) { return Read(&out, 1); }
    bool ReadU16(std::uint16_t& out) { return Read(&out, 2); }
    bool ReadU32(std::uint32_t& out) { return Read(&out, 4); }
    bool ReadI32(std::int32_t& out) { return Read(&out, 4); }
    bool ReadF32(float& out) { return Read(&out, 4); }
    bool ReadF64(double& out) { return Read(&out, 8); }
    bool ReadFloats(float* out, std::uint32_t count) { return Read(out, count * 4); }
    // u16 length, then the bytes.
    bool ReadText(std::string& out);

    // Checks that `count` items of at least `minBytes` each can still follow.
    bool CanHold(std::uint64_t count, std::uint32_t minBytes);
    std::uint32_t Remaining();
    // Marks the read as failed; always false, for `return in.Fail();`.
    bool Fail();
    bool Failed() const { return m_failed; }

    // The string table that name indexes refer to (the current namespace's).
    void SetStringTable(const std::vector<kesto::String>* table) { m_strings = table; }
    // A u32 index into the string table; fails for an index outside it.
    bool ReadNameIndex(std::uint32_t& index);
    // The name an index refers to (the null string for an empty entry).
    bool ReadName(kesto::String& out);
    const kesto::String& NameAt(std::uint32_t index) const { return (*m_strings)[index]; }

private:
    kesto::stream::IStream& m_stream;
    const std::vector<kesto::String>* m_strings = nullptr;
    bool m_failed = false;
};

}  // namespace tamsa
