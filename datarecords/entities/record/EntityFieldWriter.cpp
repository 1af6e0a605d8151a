/*
 * Encodes fields in the layout that CEntityFieldReader decodes. The value methods all start with
 * WriteFieldKey, which emits a key outside a list and merely counts an element inside one, so the
 * same methods serve both cases. BeginList reserves a header that EndList fills in by seeking
 * back, so the output must support seeking. Bytes written before a failure stay in the output.
 */
#include "datarecords/entities/record/EntityFieldWriter.h"

#include "datarecords/entities/Entity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/record/RecordStreams.h"
#include "datarecords/entities/rw/EntityRWRegistry.h"
#include "master_libs/Kesto/stream/LittleEndian.h"

using kesto::stream::FloatBits;
using kesto::stream::StoreU16;
using kesto::stream::StoreU32;
using kesto::stream::StoreU64;

CEntityFieldWriter::CEntityFieldWriter(IRecordOutput& output, int depth) : m_output(output), m_depth(depth) {}

bool CEntityFieldWriter::WriteBytes(const void* bytes, int count) {
    return m_output.Write(bytes, count) == count;
}

bool CEntityFieldWriter::WriteFieldKey(uint8_t wire, int index) {
    // The value 255 means no list is open. Inside a list the elements must match the wire type
    // given to BeginList, because the list header carries one type for all of them.
    if (m_listElementWire != 255) {
        if (index != -1 || m_listCount >= kMaxListElements) return false;
        ++m_listCount;
        return true;
    }
    if (index < 0 || index > kMaxFieldIndex || wire > 15) return false;
    uint8_t key[2];
    // Three index bits go into the first byte and seven into the second. Wire type 5 with index
    // 300 = 37 * 8 + 4 becomes 0x5C, 0x25.
    key[0] = static_cast<uint8_t>(wire << 4 | (index > 7 ? 0x08 : 0) | (index & 7));
    if (index <= 7) return WriteBytes(key, 1);
    key[1] = static_cast<uint8_t>((index >> 3) & 0x7F);
    return WriteBytes(key, 2);
}

bool CEntityFieldWriter::WriteByte(int8_t value, int index) {
    const uint8_t b = static_cast<uint8_t>(value);
    return WriteFieldKey(0, index) && WriteBytes(&b, 1);
}

bool CEntityFieldWriter::WriteShort(int16_t value, int index) {
    uint8_t b[2];
    StoreU16(b, static_cast<uint16_t>(value));
    return WriteFieldKey(1, index) && WriteBytes(b, 2);
}

bool CEntityFieldWriter::WriteInt(int32_t value, int index) {
    uint8_t b[4];
    StoreU32(b, static_cast<uint32_t>(value));
    return WriteFieldKey(2, index) && WriteBytes(b, 4);
}

bool CEntityFieldWriter::WriteFloat(float value, int index) {
    uint8_t b[4];
    StoreU32(b, FloatBits(value));
    return WriteFieldKey(3, index) && WriteBytes(b, 4);
}

bool CEntityFieldWriter::WriteInt64(int64_t value, int index) {
    uint8_t b[8];
    StoreU64(b, static_cast<uint64_t>(value));
    return WriteFieldKey(4, index) && WriteBytes(b, 8);
}

bool CEntityFieldWriter::WriteString(size_t length, const char* bytes, int index) {
    if (!WriteFieldKey(5, index)) return false;
    if (length >= 65536) return false;
    uint8_t b[2];
    StoreU16(b, static_cast<uint16_t>(length));
    if (!WriteBytes(b, 2)) return false;
    return length == 0 || WriteBytes(bytes, static_cast<int>(length));
}

bool CEntityFieldWriter::WriteEntity(CEntity& entity, int index) {
    if (!WriteFieldKey(7, index)) return false;
    return CEntityRWRegistry::GetInstance().WriteAt(m_output, entity, kHeadIdAny, m_depth + 1);
}

bool CEntityFieldWriter::BeginList(uint8_t elementWire, int index) {
    if (m_listElementWire != 255 || elementWire == 255) return false;
    if (!WriteFieldKey(6, index)) return false;
    m_listHeaderPos = m_output.Tell();
    const uint8_t placeholder[7] = {0, 0, 0, 0, 0, 0, 0};
    if (!WriteBytes(placeholder, 7)) return false;
    m_listStart = m_output.Tell();
    m_listCount = 0;
    // Set last, because WriteFieldKey above must still see 255 to write the list's own key; a
    // failure before this point also leaves no list open.
    m_listElementWire = elementWire;
    return true;
}

bool CEntityFieldWriter::EndList() {
    if (m_listElementWire == 255) return false;
    const int end = m_output.Tell();
    uint8_t header[7];
    header[0] = m_listElementWire;
    StoreU32(header + 1, static_cast<uint32_t>(end - m_listStart));
    StoreU16(header + 5, static_cast<uint16_t>(m_listCount));
    m_listElementWire = 255;
    // With the header at 100, elements from 107 and the end at 119, the stored length is 12 and
    // this seeks by -19.
    m_output.Seek(m_listHeaderPos - end);
    const bool written = WriteBytes(header, 1) && WriteBytes(header + 1, 4) && WriteBytes(header + 5, 2);
    // Measured from the current position, not a fixed distance, so the output is sent back to the
    // end of the list even after a partly written header.
    m_output.Seek(end - m_output.Tell());
    return written;
}
