#pragma once
// Root of every data entity. An entity is typed by a four-character tag and
// travels as an entity record (see RECORD_FORMAT.md); the classes of the
// catalogue are generated from the schema and derive from this one.

#include <cstdint>

struct CEntityTypeInfo;

class CEntity {
public:
    CEntity() = default;
    virtual ~CEntity() = default;
    CEntity(const CEntity&) = default;
    CEntity& operator=(const CEntity&) = default;

    // The class's type tag constant; 0 for the root.
    virtual uint32_t GetType() const { return 0; }
    // The record version; every generated type returns 1.
    virtual int GetVersion() const { return 0; }
    // Whether the entity holds usable data.
    virtual bool IsValid() const { return true; }
    // Exact bytes a write of this entity produces, header included, when both
    // header varints take one byte.
    virtual int GetRecordSize() const { return 13; }
    // Called once after every field of a record was read successfully.
    virtual void OnAfterRead() {}
    // Called before the first byte of the record is written.
    virtual void OnBeforeWrite() {}
    // Called after the fields were written, also when writing failed.
    virtual void OnAfterWrite() {}

    // The field descriptors of the entity's type; null for the root.
    virtual const CEntityTypeInfo* GetTypeInfo() const { return nullptr; }
};
