/*
 * Decodes the body of one record. A caller repeats ReadFieldKey until AtEnd, following each key
 * with the read that fits its wire type, or with SkipField to pass over the value. When a window
 * is given, m_window and m_input are the same object, so calls through either one move the same
 * position. Nested records go back to the entity registry one depth deeper.
 */
#include "datarecords/entities/record/EntityFieldReader.h"

#include <cstring>
#include <utility>

#include "datarecords/entities/Entity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/record/EntityRecordWindow.h"
#include "datarecords/entities/record/RecordStreams.h"
#include "datarecords/entities/rw/EntityRWRegistry.h"
#include "master_libs/Kesto/stream/LittleEndian.h"

using kesto::stream::BitsToFloat;
using kesto::stream::LoadU16;
using kesto::stream::LoadU32;
using kesto::stream::LoadU64;

CEntityFieldReader::CEntityFieldReader(IRecordInput& input, int depth) : m_input(input), m_depth(depth) {}

CEntityFieldReader::CEntityFieldReader(CEntityRecordWindow& window, int depth)
    : m_input(window), m_window(&window), m_depth(depth) {}

inline int CEntityFieldReader::ReadSome(void* buffer, int count) {
    return m_window != nullptr ? m_window->Read(buffer, count) : m_input.Read(buffer, count);
}

// A short read fails, but the bytes it did get stay consumed; a method that must restore the
// position seeks back itself.
inline bool CEntityFieldReader::ReadExact(void* buffer, int count) {
    return ReadSome(buffer, count) == count;
}

bool CEntityFieldReader::AtEnd() const {
    if (m_window != nullptr) return m_window->Tell() >= m_window->Size();
    return m_input.Tell() >= m_input.Size();
}

bool CEntityFieldReader::ReadFieldKey(uint8_t& wire, int& index) {
    uint8_t key = 0;
    if (!ReadExact(&key, 1)) return false;
    wire = static_cast<uint8_t>(key >> 4);
    index = key & 7;
    if ((key & 0x08) != 0) {
        uint8_t high = 0;
        if (!ReadExact(&high, 1)) return false;
        // The second byte supplies index bits 3 to 9. Key 0x2D followed by 0x02 gives wire type 2
        // and index 5 + 16 = 21.
        index += (high & 0x7F) << 3;
    }
    return true;
}

// Wire types 0 to 4 have fixed widths; 5, 6 and 7 carry their own lengths, which the matching
// helper reads first. The right number of bytes must be passed, or the next key is read from the
// middle of a value.
bool CEntityFieldReader::SkipField(uint8_t wire, int /*index*/) {
    switch (wire) {
        case 0:
            return Skip(1);
        case 1:
            return Skip(2);
        case 2:
        case 3:
            return Skip(4);
        case 4:
            return Skip(8);
        case 5:
            return SkipString();
        case 6:
            return SkipList();
        case 7:
            return SkipEntity();
        default:
            return true;  // wire types 8..15 carry no value bytes
    }
}

bool CEntityFieldReader::ReadByte(int8_t& value) {
    uint8_t b = 0;
    if (!ReadExact(&b, 1)) return false;
    value = static_cast<int8_t>(b);
    return true;
}

bool CEntityFieldReader::ReadShort(int16_t& value) {
    uint8_t b[2];
    if (!ReadExact(b, 2)) return false;
    value = static_cast<int16_t>(LoadU16(b));
    return true;
}

bool CEntityFieldReader::ReadInt(int32_t& value) {
    uint8_t b[4];
    if (!ReadExact(b, 4)) return false;
    value = static_cast<int32_t>(LoadU32(b));
    return true;
}

bool CEntityFieldReader::ReadFloat(float& value) {
    uint8_t b[4];
    if (!ReadExact(b, 4)) return false;
    value = BitsToFloat(LoadU32(b));
    return true;
}

bool CEntityFieldReader::ReadInt64(int64_t& value) {
    uint8_t b[8];
    if (!ReadExact(b, 8)) return false;
    value = static_cast<int64_t>(LoadU64(b));
    return true;
}

bool CEntityFieldReader::PeekStringLength(int& length) {
    uint8_t b[2];
    const int got = m_input.Read(b, 2);
    // Also gives back a single byte from a cut length, so the position is unchanged whichever
    // result is returned.
    if (got > 0) m_input.Seek(-got);
    if (got != 2) return false;
    length = LoadU16(b);
    return true;
}

bool CEntityFieldReader::ReadString(int capacity, char* buffer) {
    uint8_t b[2];
    if (!ReadExact(b, 2)) return false;
    const int length = LoadU16(b);
    // On this failure the length is already consumed and the text is not, so the position stands
    // between them and the next byte is not a field key.
    if (length > capacity) return false;
    if (length == 0) {
        buffer[0] = 0;
        return true;
    }
    return ReadExact(buffer, length);
}

namespace {

// The bytes of a string value up to its first zero byte.
size_t KeptLength(const void* bytes, size_t length) {
    const void* zero = std::memchr(bytes, 0, length);
    return zero != nullptr
               ? static_cast<size_t>(static_cast<const char*>(zero) - static_cast<const char*>(bytes))
               : length;
}

}  // namespace

bool CEntityFieldReader::ReadString(std::string& value) {
    // The length is read as PeekStringLength would: a cut length is given back.
    uint8_t b[2];
    const int got = ReadSome(b, 2);
    if (got != 2) {
        if (got > 0) m_input.Seek(-got);
        return false;
    }
    const size_t length = LoadU16(b);
    // Bytes the window holds in memory are kept from there without a copy in
    // between; any other input reads them into the string.
    if (const uint8_t* bytes = m_window != nullptr ? m_window->Take(static_cast<int>(length)) : nullptr) {
        // Take has passed over the full length even when less is kept, so the next key is found
        // correctly: four bytes "ab", zero, "c" store "ab" and move the position by four.
        value.assign(reinterpret_cast<const char*>(bytes), KeptLength(bytes, length));
        return true;
    }
    // Read into a local string first, so a value that is cut short leaves the caller's string
    // untouched.
    std::string text(length, '\0');
    if (length > 0 && !ReadExact(text.data(), static_cast<int>(length))) return false;
    text.resize(KeptLength(text.data(), length));
    value = std::move(text);
    return true;
}

bool CEntityFieldReader::ReadEntity(std::unique_ptr<CEntity>& entity) {
    std::unique_ptr<CEntity> read = CEntityRWRegistry::GetInstance().ReadEntityAt(m_input, m_depth + 1);
    if (!read) return false;
    entity = std::move(read);
    return true;
}

// The seven bytes are element wire type u8, byte length u32 and element count u16. The byte length
// covers the elements alone, which lets SkipList jump over them without decoding any.
bool CEntityFieldReader::ReadListHeader(uint8_t& elementWire, uint32_t& byteLength, int& count) {
    uint8_t b[7];
    if (!ReadExact(b, 1) || !ReadExact(b + 1, 4) || !ReadExact(b + 5, 2)) return false;
    elementWire = b[0];
    byteLength = LoadU32(b + 1);
    count = LoadU16(b + 5);
    m_listElementWire = elementWire;
    return true;
}

bool CEntityFieldReader::EndList() {
    m_listElementWire = 255;
    return true;
}

bool CEntityFieldReader::Skip(int64_t count) {
    // The count is 64-bit because a list length is a u32 and a body plus its tail can exceed an
    // int. Bounding it by the input size makes the cast to int below lossless.
    if (count < 0 || count > m_input.Size()) return false;
    const int before = m_input.Tell();
    const int after = m_input.Seek(static_cast<int>(count));
    // A window clamps a seek at its end, so the distance really moved shows whether the bytes were
    // there: with 3 left, a skip of 5 moves 3 and returns false.
    return after - before == count;
}

bool CEntityFieldReader::SkipString() {
    uint8_t b[2];
    if (!ReadExact(b, 2)) return false;
    return Skip(LoadU16(b));
}

bool CEntityFieldReader::SkipList() {
    uint8_t elementWire = 0;
    uint32_t byteLength = 0;
    int count = 0;
    if (!ReadListHeader(elementWire, byteLength, count)) return false;
    EndList();
    return Skip(byteLength);
}

bool CEntityFieldReader::SkipEntity() {
    CEntityRecordHeader header;
    if (!ReadRecordHeader(m_input, header)) return false;
    // A negative length or tail would move backwards: such a record is damaged.
    if (header.BodyLength < 0 || header.TailExtra < 0) return false;
    // ReadRecordHeader has already consumed the varints, so only tail bytes beyond them remain to
    // be added. A body of 20 with a tail length of 4 and two one-byte varints skips 20 + 2 = 22.
    return Skip(static_cast<int64_t>(header.BodyLength) + header.TailExtra);
}
