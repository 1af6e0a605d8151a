#pragma once
// Per-type readers/writers: the object that knows which (wire type, index)
// pair of a type's records belongs to which member, and in which order all
// members are written. CSchemaEntityRW serves every type of the schema from
// its generated field table.

#include <cstdint>
#include <vector>

class CEntity;
class CEntityFieldReader;
class CEntityFieldWriter;
struct CEntityTypeInfo;
struct SEntityField;

class CEntityRW {
public:
    virtual ~CEntityRW() = default;

    // Reads the value of a known pair into its member; false for a pair that
    // belongs to no member (the caller then skips it) or a failed read.
    virtual bool Read(uint8_t wire, int index, CEntityFieldReader& reader, CEntity& entity) const;
    virtual uint32_t GetTag() const { return 0xFFFFFFFF; }
    virtual int GetVersion() const { return -1; }
    // Writes every member of the entity; false at the first failed write.
    virtual bool Write(CEntityFieldWriter& writer, CEntity& entity) const;
    // Empties the entity's list members, so a record read into an existing
    // entity does not append to what it held before.
    virtual void ClearLists(CEntity& entity) const;

    // The field loop: reads fields until the body ends; a pair that Read does
    // not take is skipped; false when a field can be neither read nor skipped.
    virtual bool ReadFields(CEntityFieldReader& reader, CEntity& entity) const;
};

// The reader/writer of one schema type, driven by its field table.
class CSchemaEntityRW : public CEntityRW {
public:
    explicit CSchemaEntityRW(const CEntityTypeInfo& info);

    bool Read(uint8_t wire, int index, CEntityFieldReader& reader, CEntity& entity) const override;
    // The same loop as the base's, with the field table looked up here.
    bool ReadFields(CEntityFieldReader& reader, CEntity& entity) const override;
    uint32_t GetTag() const override;
    int GetVersion() const override { return 1; }
    bool Write(CEntityFieldWriter& writer, CEntity& entity) const override;
    void ClearLists(CEntity& entity) const override;

private:
    // The first field of the pair, or null. Records hold their fields in table
    // order, so the field after the one last found (`next`) is tried first.
    const SEntityField* FindField(uint8_t wire, int index, int& next) const;
    bool ReadField(const SEntityField& field, CEntityFieldReader& reader, CEntity& entity) const;
    bool WriteField(const SEntityField& field, CEntityFieldWriter& writer, CEntity& entity) const;

    const CEntityTypeInfo& m_info;
    // Per field: whether no earlier field of the table has its pair.
    std::vector<bool> m_firstOfPair;
    // The list fields, which every read empties first.
    std::vector<const SEntityField*> m_lists;
};
