#pragma once
// The process-wide registry through which every entity record is read and
// written: a map from head id to selector, and the three record operations.
// It is filled at start-up and only read afterwards; it takes no lock.

#include <cstdint>
#include <map>
#include <memory>

class CEntity;
class CEntityRW;
class CEntityRWSelector;
struct CEntityRecordHeader;
class IRecordInput;
class IRecordOutput;

// How deep records may nest inside records; deeper ones fail to read or write.
constexpr int kMaxEntityNesting = 32;

class CEntityRWRegistry {
public:
    static CEntityRWRegistry& GetInstance();

    // Adds the selector under the head id; false when the head id is taken
    // (the first selector stays and the refused one is freed).
    bool Insert(uint8_t headId, std::unique_ptr<CEntityRWSelector> selector);
    // Head id 0: the first selector in ascending head id order that has the
    // tag. Any other head id: that head id's selector only. Null when none.
    CEntityRW* FindReader(uint8_t headId, uint32_t tag) const;
    // Drops every selector of the registry.
    static void ResetForTests();

    // Reads the next record into a new entity of its tag; null when it cannot
    // be read, with the input back at the record's start.
    std::unique_ptr<CEntity> ReadEntity(IRecordInput& input) const { return ReadEntityAt(input, 0); }
    // Reads the next record into `entity`. Fails (input back at the record's
    // start) on a head id other than `headId` (unless 0), a tag other than the
    // entity's type, no reader/writer, a damaged header or a field that can be
    // neither read nor skipped; the entity keeps what was read until then.
    bool Read(IRecordInput& input, CEntity& entity, uint8_t headId) const {
        return ReadAt(input, entity, headId, 0);
    }
    // Writes `entity` as one record with `headId`. On failure the output is
    // cut back to the record's start, so nothing of the record remains.
    bool Write(IRecordOutput& output, CEntity& entity, uint8_t headId) const {
        return WriteAt(output, entity, headId, 0);
    }

    // The same operations for a record nested `depth` levels deep.
    std::unique_ptr<CEntity> ReadEntityAt(IRecordInput& input, int depth) const;
    bool ReadAt(IRecordInput& input, CEntity& entity, uint8_t headId, int depth) const;
    bool WriteAt(IRecordOutput& output, CEntity& entity, uint8_t headId, int depth) const;

private:
    CEntityRWRegistry();
    // ReadAt's part after the header: `header` was just read from `input`,
    // which stands right after it.
    bool ReadBody(IRecordInput& input, CEntity& entity, const CEntityRecordHeader& header, int recordStart,
                  int depth) const;
    ~CEntityRWRegistry();

    std::map<uint8_t, std::unique_ptr<CEntityRWSelector>> m_selectors;
};
