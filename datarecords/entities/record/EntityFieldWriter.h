#pragma once
// Writes the fields of one record body: each operation writes the field's
// key, then its value, and returns true only when every byte was written.
// Between BeginList and EndList the ordinary operations write list elements
// and must be given index -1 (elements carry no keys).

#include <cstdint>
#include <string>

class CEntity;
class IRecordOutput;

// The highest field index a key can carry.
constexpr int kMaxFieldIndex = 1023;
// The most elements a list can hold (its count is a u16).
constexpr int kMaxListElements = 65535;

class CEntityFieldWriter {
public:
    // `depth` is the nesting level of the record being written.
    explicit CEntityFieldWriter(IRecordOutput& output, int depth = 0);

    bool WriteByte(int8_t value, int index);
    bool WriteShort(int16_t value, int index);
    bool WriteInt(int32_t value, int index);
    bool WriteFloat(float value, int index);
    bool WriteInt64(int64_t value, int index);
    // False when `length` is 65536 or more (the key is written already then).
    bool WriteString(size_t length, const char* bytes, int index);
    bool WriteString(const std::string& value, int index) {
        return WriteString(value.size(), value.data(), index);
    }
    // Writes the entity as a nested record with head id 0.
    bool WriteEntity(CEntity& entity, int index);

    // Writes the list's key and a placeholder header; a list cannot hold lists.
    bool BeginList(uint8_t elementWire, int index);
    // Patches the list header with the element type, byte length and count.
    bool EndList();

    // Outside a list: writes the key (false for an index outside 0..1023).
    // Inside a list: accepts only index -1, counts one element, writes nothing.
    bool WriteFieldKey(uint8_t wire, int index);

private:
    bool WriteBytes(const void* bytes, int count);

    IRecordOutput& m_output;
    int m_depth = 0;
    uint8_t m_listElementWire = 255;
    int m_listHeaderPos = 0;
    int m_listStart = 0;
    int m_listCount = 0;
};
