/*
 * Answers questions about the entity types from their generated tables: which wire type a field
 * kind has, which type a tag names and how many bytes a record takes. The size computation walks a
 * type's fields and adds key and value bytes for each. Nested entities are asked for their own
 * size through the virtual GetRecordSize, so the sum covers the whole tree.
 */
#include "datarecords/entities/EntityTypeInfo.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "datarecords/entities/Entity.h"
#include "datarecords/entities/EntityList.h"
#include "datarecords/entities/record/EntityRecordHeader.h"

uint8_t FieldKeyWire(EFieldKind kind) {
    switch (kind) {
        case EFieldKind::Byte:
            return 0;
        case EFieldKind::Short:
            return 1;
        case EFieldKind::Int:
            return 2;
        case EFieldKind::Float:
            return 3;
        case EFieldKind::Int64:
        case EFieldKind::Double:
            return 4;
        case EFieldKind::String:
            return 5;
        case EFieldKind::IntList:
        case EFieldKind::StringList:
        case EFieldKind::EntityList:
            return 6;
        case EFieldKind::Entity:
            return 7;
    }
    // Reached only by a value outside the enumeration, since the switch has no default and handles
    // each kind itself.
    return 255;
}

uint8_t ListElementWire(EFieldKind kind) {
    switch (kind) {
        case EFieldKind::IntList:
            return 2;
        case EFieldKind::StringList:
            return 5;
        case EFieldKind::EntityList:
            return 7;
        default:
            return 255;
    }
}

bool IsListKind(EFieldKind kind) {
    // Relies on ListElementWire returning 255 for nothing but non-lists, so a new list kind has to
    // be added there to be recognised here.
    return ListElementWire(kind) != 255;
}

const CEntityTypeInfo* FindEntityTypeInfo(uint32_t tag) {
    // Every record read looks its tag up: the tags are searched side by side
    // rather than through each type's description.
    struct Index {
        const CEntityTypeInfo* const* types = nullptr;
        std::vector<uint32_t> tags;
    };
    // Built on the first call and kept for the rest of the program; initialisation of a local
    // static is thread-safe, and later calls only read it.
    static const Index index = [] {
        Index made;
        int count = 0;
        made.types = GetAllEntityTypes(count);
        // The tags keep the order of the types array, so a position found in one is valid in the
        // other. The binary search also depends on that array being sorted by tag.
        for (int i = 0; i < count; ++i) made.tags.push_back(made.types[i]->Tag);
        return made;
    }();
    const auto it = std::lower_bound(index.tags.begin(), index.tags.end(), tag);
    // lower_bound gives the first tag not less than the one sought, so equality must still be
    // tested; an unknown tag usually lands on its larger neighbour.
    return it != index.tags.end() && *it == tag ? index.types[it - index.tags.begin()] : nullptr;
}

namespace {

int64_t KeyBytes(const SEntityField& field) {
    // The index decides the key's length: index 7 still fits in one byte, index 8 takes two.
    return field.Index > 7 ? 2 : 1;
}

int64_t ValueBytes(const CEntity& entity, const SEntityField& field) {
    switch (field.Kind) {
        case EFieldKind::Byte:
            return 1;
        case EFieldKind::Short:
            return 2;
        case EFieldKind::Int:
        case EFieldKind::Float:
            return 4;
        case EFieldKind::Int64:
        case EFieldKind::Double:
            return 8;
        case EFieldKind::String:
            return 2 + static_cast<int64_t>(FieldMember<std::string>(entity, field).size());
        case EFieldKind::IntList:
            // Three integers take 7 + 4 * 3 = 19 bytes, and an empty list still takes 7.
            return 7 + 4 * static_cast<int64_t>(FieldMember<std::vector<int32_t>>(entity, field).size());
        case EFieldKind::StringList: {
            int64_t bytes = 7;
            for (const std::string& s : FieldMember<std::vector<std::string>>(entity, field)) {
                // The strings "ab" and "" add 4 and 2 bytes, which makes 13 with the list's own 7.
                bytes += 2 + static_cast<int64_t>(s.size());
            }
            return bytes;
        }
        case EFieldKind::Entity: {
            const CEntity* nested = FieldMember<std::unique_ptr<CEntity>>(entity, field).get();
            return nested != nullptr ? nested->GetRecordSize() : 0;
        }
        case EFieldKind::EntityList: {
            const CEntityListBase& list = FieldMember<CEntityListBase>(entity, field);
            int64_t bytes = 7;
            for (size_t i = 0; i < list.size(); ++i) bytes += list.EntityAt(i)->GetRecordSize();
            return bytes;
        }
    }
    return 0;
}

}  // namespace

int ComputeEntityRecordSize(const CEntity& entity, const CEntityTypeInfo& info) {
    int64_t bytes = kEntityRecordHeaderSize;
    for (int i = 0; i < info.FieldCount; ++i) {
        const SEntityField& field = info.Fields[i];
        // ValueBytes would return 0 for an absent entity, but its key would still be counted;
        // skipping the field leaves out both.
        if (field.Kind == EFieldKind::Entity && !FieldMember<std::unique_ptr<CEntity>>(entity, field))
            continue;
        bytes += KeyBytes(field) + ValueBytes(entity, field);
    }
    // The sum is kept in 64 bits so that it can pass INT_MAX here and be capped rather than wrap
    // to a negative size.
    return static_cast<int>(std::min<int64_t>(bytes, INT_MAX));
}
