/*
 * Translates between record bodies and entity members by means of a type's field table. Reading
 * takes one key at a time, looks up the field with that wire type and index, reads the value into
 * its member and skips what no field takes. Writing walks the table from first to last. Lists and
 * nested entities need more care: when one is refused, the input must go back to where its value
 * began, because the field loop skips from wherever the input then stands.
 */
#include "datarecords/entities/rw/EntityRW.h"

#include <bitset>
#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/Entity.h"
#include "datarecords/entities/EntityList.h"
#include "datarecords/entities/EntityTypeInfo.h"
#include "datarecords/entities/record/EntityFieldReader.h"
#include "datarecords/entities/record/EntityFieldWriter.h"
#include "datarecords/entities/record/RecordStreams.h"
#include "master_libs/Kesto/stream/LittleEndian.h"

using kesto::stream::BitsToDouble;
using kesto::stream::DoubleBits;

bool CEntityRW::Read(uint8_t, int, CEntityFieldReader&, CEntity&) const {
    return false;
}

// Success with nothing written: a type that keeps this default gets an empty body, which the field
// loop accepts.
bool CEntityRW::Write(CEntityFieldWriter&, CEntity&) const {
    return true;
}

void CEntityRW::ClearLists(CEntity&) const {}

namespace {

// Reads fields until the body ends; a pair that `read` does not take is
// skipped; false when a field can be neither read nor skipped.
template <class TRead>
bool ReadFieldLoop(CEntityFieldReader& reader, TRead&& read) {
    // Tested before the first key, since an empty body is valid and has no key to read.
    if (reader.AtEnd()) return true;
    for (;;) {
        uint8_t wire = 0;
        int index = 0;
        if (!reader.ReadFieldKey(wire, index)) return false;
        // SkipField runs only when `read` returned false, and starts at the position `read` left
        // behind.
        if (!read(wire, index) && !reader.SkipField(wire, index)) return false;
        if (reader.AtEnd()) return true;
    }
}

}  // namespace

// Each pair goes through the virtual Read, so a derived class that overrides Read alone still gets
// the whole loop.
bool CEntityRW::ReadFields(CEntityFieldReader& reader, CEntity& entity) const {
    return ReadFieldLoop(reader, [&](uint8_t wire, int index) { return Read(wire, index, reader, entity); });
}

namespace {

// A field key holds a wire type of 4 bits and an index of at most 10.
constexpr int kKeyIndexBits = 10;
// 16 wire types times 1024 indexes make 16384 pairs, one bit each in the constructor's set.
constexpr int kKeyPairs = 16 << kKeyIndexBits;

}  // namespace

// Keeps a reference to `info` and pointers into its field table, so both must outlive this object.
CSchemaEntityRW::CSchemaEntityRW(const CEntityTypeInfo& info) : m_info(info) {
    m_firstOfPair.resize(static_cast<size_t>(info.FieldCount > 0 ? info.FieldCount : 0));
    std::bitset<kKeyPairs> seen;
    for (int i = 0; i < info.FieldCount; ++i) {
        const SEntityField& field = info.Fields[i];
        // Collected before the range test below, so a list whose pair no key can name is still
        // emptied by ClearLists.
        if (IsListKind(field.Kind)) m_lists.push_back(&field);
        // A pair no key can name is never found; it is left to the full search.
        if (field.Wire >= 16 || field.Index >= (1 << kKeyIndexBits)) continue;
        // The shift binds tighter than the `|`: wire 3 with index 5 gives 3 * 1024 + 5 = 3077. If
        // fields 0 and 2 share a pair, field 0 is flagged true and field 2 false.
        const size_t pair = static_cast<size_t>(field.Wire) << kKeyIndexBits | field.Index;
        m_firstOfPair[static_cast<size_t>(i)] = !seen[pair];
        seen[pair] = true;
    }
}

uint32_t CSchemaEntityRW::GetTag() const {
    return m_info.Tag;
}

// The flag keeps the shortcut and the full search in agreement when a pair occurs twice. Say
// fields 0 and 2 share a pair and `next` is 2: field 2 matches but is not the first of its pair,
// so the search runs, returns field 0 and sets `next` to 1. A pair that is not found leaves `next`
// alone, so an unknown field does not lose the place in the table.
const SEntityField* CSchemaEntityRW::FindField(uint8_t wire, int index, int& next) const {
    if (next < m_info.FieldCount) {
        const SEntityField& field = m_info.Fields[next];
        if (field.Wire == wire && field.Index == index && m_firstOfPair[static_cast<size_t>(next)]) {
            ++next;
            return &field;
        }
    }
    for (int i = 0; i < m_info.FieldCount; ++i) {
        const SEntityField& field = m_info.Fields[i];
        if (field.Wire == wire && field.Index == index) {
            next = i + 1;
            return &field;
        }
    }
    return nullptr;
}

bool CSchemaEntityRW::Read(uint8_t wire, int index, CEntityFieldReader& reader, CEntity& entity) const {
    // A single call has no earlier field to continue from, so the lookup starts at the head of the
    // table.
    int next = 0;
    const SEntityField* field = FindField(wire, index, next);
    return field != nullptr && ReadField(*field, reader, entity);
}

bool CSchemaEntityRW::ReadFields(CEntityFieldReader& reader, CEntity& entity) const {
    // The place in the table lives in this call, not in the object, so a nested record of the same
    // type, read through the same object, cannot disturb it.
    int next = 0;
    return ReadFieldLoop(reader, [&](uint8_t wire, int index) {
        const SEntityField* field = FindField(wire, index, next);
        return field != nullptr && ReadField(*field, reader, entity);
    });
}

namespace {

// Reads one nested record for an entity field or list element. An entity of
// a class the field does not take is refused: it is freed and, for a member,
// the input goes back to the record's start so the caller skips it whole.
bool ReadNested(const SEntityField& field, CEntityFieldReader& reader, std::unique_ptr<CEntity>& out,
                bool& refused) {
    // Tells the two kinds of false apart: with `refused` set, the input is back at the record's
    // start and the record can be skipped; without it, the record itself did not read.
    refused = false;
    const int start = reader.Input().Tell();
    std::unique_ptr<CEntity> entity;
    if (!reader.ReadEntity(entity)) return false;
    if (field.Accepts != nullptr && !field.Accepts(*entity)) {
        refused = true;
        // Seek takes a distance, not a position: from 100 back to a start of 40 it is given -60.
        reader.Input().Seek(start - reader.Input().Tell());
        return false;
    }
    out = std::move(entity);
    return true;
}

// Valid for list kinds only, because the default branch treats the member as an entity list.
// ReadField gets here after all other kinds have returned.
size_t ListSize(const SEntityField& field, CEntity& entity) {
    switch (field.Kind) {
        case EFieldKind::IntList:
            return FieldMember<std::vector<int32_t>>(entity, field).size();
        case EFieldKind::StringList:
            return FieldMember<std::vector<std::string>>(entity, field).size();
        default:
            return FieldMember<CEntityListBase>(entity, field).size();
    }
}

// Removes elements from the end down to a size taken earlier with ListSize, so those held before
// the failed read stay.
void ShrinkList(const SEntityField& field, CEntity& entity, size_t size) {
    switch (field.Kind) {
        case EFieldKind::IntList:
            FieldMember<std::vector<int32_t>>(entity, field).resize(size);
            break;
        case EFieldKind::StringList:
            FieldMember<std::vector<std::string>>(entity, field).resize(size);
            break;
        default:
            FieldMember<CEntityListBase>(entity, field).Shrink(size);
            break;
    }
}

bool ReadListElements(const SEntityField& field, CEntityFieldReader& reader, CEntity& entity) {
    uint8_t elementWire = 0;
    uint32_t byteLength = 0;
    int count = 0;
    if (!reader.ReadListHeader(elementWire, byteLength, count)) return false;
    // Room for the elements up front, as far as the bytes left can hold them
    // (a damaged count reserves nothing).
    const int64_t left = reader.Input().Size() - reader.Input().Tell();
    // The product is formed in 64 bits, as a count of 1,000,000,000 would overflow 32. With 100
    // bytes left, 25 integers are reserved for and 26 are not. This decides the reservation alone:
    // the loop below still tries `count` elements and stops at the first that does not read.
    if (field.Kind == EFieldKind::IntList && int64_t{4} * count <= left) {
        auto& values = FieldMember<std::vector<int32_t>>(entity, field);
        values.reserve(values.size() + static_cast<size_t>(count));
    } else if (field.Kind == EFieldKind::StringList && int64_t{2} * count <= left) {
        auto& texts = FieldMember<std::vector<std::string>>(entity, field);
        texts.reserve(texts.size() + static_cast<size_t>(count));
    }
    for (int i = 0; i < count; ++i) {
        // Elements have no key of their own; their values are read one after another behind the
        // list header.
        if (field.Kind == EFieldKind::IntList) {
            int32_t value = 0;
            if (!reader.ReadInt(value)) return false;
            FieldMember<std::vector<int32_t>>(entity, field).push_back(value);
        } else if (field.Kind == EFieldKind::StringList) {
            std::string text;
            if (!reader.ReadString(text)) return false;
            FieldMember<std::vector<std::string>>(entity, field).push_back(std::move(text));
        } else {
            std::unique_ptr<CEntity> element;
            bool refused = false;
            if (!ReadNested(field, reader, element, refused)) {
                // A refused element is passed over; the rest of the list still reads.
                if (!refused || !reader.SkipEntity()) return false;
                continue;
            }
            CEntityListAccess::Append(FieldMember<CEntityListBase>(entity, field), std::move(element));
        }
    }
    return true;
}

}  // namespace

// Returns false with the member unchanged for strings, doubles and nested entities, because these
// are read into a local first and moved over on success.
bool CSchemaEntityRW::ReadField(const SEntityField& field, CEntityFieldReader& reader,
                                CEntity& entity) const {
    switch (field.Kind) {
        case EFieldKind::Byte:
            return reader.ReadByte(FieldMember<int8_t>(entity, field));
        case EFieldKind::Short:
            return reader.ReadShort(FieldMember<int16_t>(entity, field));
        case EFieldKind::Int:
            return reader.ReadInt(FieldMember<int32_t>(entity, field));
        case EFieldKind::Float:
            return reader.ReadFloat(FieldMember<float>(entity, field));
        case EFieldKind::Int64:
            return reader.ReadInt64(FieldMember<int64_t>(entity, field));
        case EFieldKind::Double: {
            // A double travels as the 64-bit pattern of an Int64 field, the counterpart of
            // DoubleBits in WriteField.
            int64_t bits = 0;
            if (!reader.ReadInt64(bits)) return false;
            FieldMember<double>(entity, field) = BitsToDouble(static_cast<uint64_t>(bits));
            return true;
        }
        case EFieldKind::String: {
            std::string text;
            if (!reader.ReadString(text)) return false;
            // The filter works on the local text, so the member receives only the filtered form.
            if (field.ReadFilter != nullptr) field.ReadFilter(text);
            FieldMember<std::string>(entity, field) = std::move(text);
            return true;
        }
        case EFieldKind::Entity: {
            std::unique_ptr<CEntity> nested;
            bool refused = false;
            if (!ReadNested(field, reader, nested, refused)) return false;
            FieldMember<std::unique_ptr<CEntity>>(entity, field) =
                std::move(nested);  // frees the one replaced
            return true;
        }
        case EFieldKind::IntList:
        case EFieldKind::StringList:
        case EFieldKind::EntityList:
            break;
    }

    // An element that does not read takes the whole list back out: the input
    // returns to the list's start, so the caller skips it by its byte length
    // instead of reading its elements as fields.
    const int start = reader.Input().Tell();
    // Not always zero: a record that holds the same list field twice appends the second to the
    // first, and a failure in the second must remove its own elements only.
    const size_t before = ListSize(field, entity);
    if (ReadListElements(field, reader, entity)) return reader.EndList();
    // The list is ended on the failed path too, and before the seek, so that the seek has the last
    // word on the position.
    reader.EndList();
    ShrinkList(field, entity, before);
    reader.Input().Seek(start - reader.Input().Tell());
    return false;
}

// The kinds must match those in ReadField, case by case, or a written record will not read back
// into the same members.
bool CSchemaEntityRW::WriteField(const SEntityField& field, CEntityFieldWriter& writer,
                                 CEntity& entity) const {
    const int index = field.Index;
    switch (field.Kind) {
        case EFieldKind::Byte:
            return writer.WriteByte(FieldMember<int8_t>(entity, field), index);
        case EFieldKind::Short:
            return writer.WriteShort(FieldMember<int16_t>(entity, field), index);
        case EFieldKind::Int:
            return writer.WriteInt(FieldMember<int32_t>(entity, field), index);
        case EFieldKind::Float:
            return writer.WriteFloat(FieldMember<float>(entity, field), index);
        case EFieldKind::Int64:
            return writer.WriteInt64(FieldMember<int64_t>(entity, field), index);
        case EFieldKind::Double:
            return writer.WriteInt64(static_cast<int64_t>(DoubleBits(FieldMember<double>(entity, field))),
                                     index);
        case EFieldKind::String:
            return writer.WriteString(FieldMember<std::string>(entity, field), index);
        case EFieldKind::Entity: {
            // Returning true lets the remaining fields be written. When such a record is read,
            // nothing touches the member, so it keeps the value it had.
            CEntity* nested = FieldMember<std::unique_ptr<CEntity>>(entity, field).get();
            // An absent nested entity has no record form: the field is left out.
            return nested == nullptr || writer.WriteEntity(*nested, index);
        }
        case EFieldKind::IntList:
        case EFieldKind::StringList:
        case EFieldKind::EntityList:
            break;
    }

    if (!writer.BeginList(ListElementWire(field.Kind), index)) return false;
    bool ok = true;
    if (field.Kind == EFieldKind::IntList) {
        for (int32_t value : FieldMember<std::vector<int32_t>>(entity, field)) {
            // The assignment inside the condition is intended: `ok` carries the failure past the
            // break to the return below. The index -1 is passed for elements in place of a field
            // index.
            if (!(ok = writer.WriteInt(value, -1))) break;
        }
    } else if (field.Kind == EFieldKind::StringList) {
        for (const std::string& text : FieldMember<std::vector<std::string>>(entity, field)) {
            if (!(ok = writer.WriteString(text, -1))) break;
        }
    } else {
        const CEntityListBase& list = FieldMember<CEntityListBase>(entity, field);
        for (size_t i = 0; i < list.size(); ++i) {
            if (!(ok = writer.WriteEntity(*list.EntityAt(i), -1))) break;
        }
    }
    // EndList stands first so that it runs even when an element failed; with the operands swapped,
    // the short circuit would leave the list open.
    return writer.EndList() && ok;
}

// Writing in table order is what makes FindField's first try succeed when the record is read back.
// A failure leaves a partial body in the output, which the registry's WriteAt cuts off.
bool CSchemaEntityRW::Write(CEntityFieldWriter& writer, CEntity& entity) const {
    for (int i = 0; i < m_info.FieldCount; ++i) {
        if (!WriteField(m_info.Fields[i], writer, entity)) return false;
    }
    return true;
}

// Other members are not reset, so a field missing from the record leaves the old value in an
// entity that is read into again.
void CSchemaEntityRW::ClearLists(CEntity& entity) const {
    for (const SEntityField* list : m_lists) {
        const SEntityField& field = *list;
        switch (field.Kind) {
            case EFieldKind::IntList:
                FieldMember<std::vector<int32_t>>(entity, field).clear();
                break;
            case EFieldKind::StringList:
                FieldMember<std::vector<std::string>>(entity, field).clear();
                break;
            case EFieldKind::EntityList:
                FieldMember<CEntityListBase>(entity, field).Clear();
                break;
            default:
                break;
        }
    }
}
