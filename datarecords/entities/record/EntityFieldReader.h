#pragma once
// Reads the fields of one record body. Every read goes through the body
// window, so nothing past the body is consumed; each operation returns false
// when its bytes are cut short.

#include <cstdint>
#include <memory>
#include <string>

class CEntity;
class CEntityRecordWindow;
class IRecordInput;

class CEntityFieldReader {
public:
    // `depth` is the nesting level of the record being read (0 for a
    // top-level record); nested records are read one level deeper.
    explicit CEntityFieldReader(IRecordInput& input, int depth = 0);
    // The same over a record's body window, whose reads need no call through
    // the input interface.
    explicit CEntityFieldReader(CEntityRecordWindow& window, int depth = 0);

    bool AtEnd() const;
    // Wire type from the key byte's upper four bits, index from its low three
    // plus, when bit 3 is set, seven more bits from a second byte.
    bool ReadFieldKey(uint8_t& wire, int& index);
    // Passes over the value of the field whose key was just read.
    bool SkipField(uint8_t wire, int index);

    bool ReadByte(int8_t& value);
    bool ReadShort(int16_t& value);
    bool ReadInt(int32_t& value);
    bool ReadFloat(float& value);
    bool ReadInt64(int64_t& value);

    // The u16 length of the next string, without consuming it.
    bool PeekStringLength(int& length);
    // Reads a string of at most `capacity` bytes into `buffer` (no terminator
    // added; a length of 0 stores one zero byte, so `buffer` holds at least one).
    bool ReadString(int capacity, char* buffer);
    // Reads a string and keeps the bytes up to its first zero byte.
    bool ReadString(std::string& value);

    // Reads one nested record into a new entity; false leaves `entity` as it
    // was and the input at the nested record's start.
    bool ReadEntity(std::unique_ptr<CEntity>& entity);

    bool ReadListHeader(uint8_t& elementWire, uint32_t& byteLength, int& count);
    bool EndList();

    // Moves forward by `count` bytes; false unless it moved exactly that far.
    bool Skip(int64_t count);
    bool SkipString();
    bool SkipList();
    bool SkipEntity();

    IRecordInput& Input() { return m_input; }

private:
    int ReadSome(void* buffer, int count);
    bool ReadExact(void* buffer, int count);

    IRecordInput& m_input;
    CEntityRecordWindow* m_window = nullptr;  // m_input, when it is a body window
    int m_depth = 0;
    uint8_t m_listElementWire = 255;
};
