#pragma once
// Static description of an entity type, generated from the schema: its tag,
// class and fields. Each field names one (wire type, index) pair of the
// type's records and the member it reads and writes; the array is in write
// order. One table-driven reader/writer (CSchemaEntityRW) serves every type
// from these tables, and the tools print and build records by field name.

#include <cstdint>
#include <memory>
#include <string>

class CEntity;

// The C++ shape of a field's member.
enum class EFieldKind : uint8_t {
    Byte,        // int8_t, wire 0
    Short,       // int16_t, wire 1
    Int,         // int32_t, wire 2
    Float,       // float, wire 3
    Int64,       // int64_t, wire 4
    Double,      // double, wire 4 (its 8 bytes)
    String,      // std::string, wire 5
    IntList,     // std::vector<int32_t>, wire 6 with elements of wire 2
    StringList,  // std::vector<std::string>, wire 6 with elements of wire 5
    Entity,      // std::unique_ptr<CEntity>, wire 7
    EntityList,  // CEntityList<T>, wire 6 with elements of wire 7
};

// Wire type of a field's key for each kind.
uint8_t FieldKeyWire(EFieldKind kind);
// Wire type of a list's elements (255 for a kind that is not a list).
uint8_t ListElementWire(EFieldKind kind);
bool IsListKind(EFieldKind kind);

struct SEntityField {
    const char* Name;  // schema name; two fields with one name share one member
    uint8_t Wire;
    uint16_t Index;
    EFieldKind Kind;
    // The member within an entity of the field's type.
    void* (*Member)(CEntity& entity);
    // Entity and entity-list fields: whether an entity may be stored in the
    // member (its class); null accepts any class.
    bool (*Accepts)(const CEntity& entity);
    // String fields: a hand-written rewrite of the text read, or null.
    void (*ReadFilter)(std::string& text);
};

struct CEntityTypeInfo {
    uint32_t Tag;
    const char* ClassName;  // the class the factory builds
    const SEntityField* Fields;
    int FieldCount;
    std::unique_ptr<CEntity> (*Create)();
};

// Every type of the schema, sorted by tag value (generated).
const CEntityTypeInfo* const* GetAllEntityTypes(int& count);
// The type of a tag, or null.
const CEntityTypeInfo* FindEntityTypeInfo(uint32_t tag);

// Exact record size of `entity` as described by `info`: the header with
// one-byte varints plus every field's key and value (an absent nested entity
// is not written and costs nothing).
int ComputeEntityRecordSize(const CEntity& entity, const CEntityTypeInfo& info);

// Typed view of a field's member.
template <class T>
T& FieldMember(CEntity& entity, const SEntityField& field) {
    return *static_cast<T*>(field.Member(entity));
}
template <class T>
const T& FieldMember(const CEntity& entity, const SEntityField& field) {
    // The member functions only compute an address; nothing is modified.
    return *static_cast<const T*>(field.Member(const_cast<CEntity&>(entity)));
}
