/*
 * Deep-copies an entity by walking its type's field table instead of calling a copy constructor of
 * its class. CloneAt creates an empty entity of the same tag and hands each field to CopyField,
 * which copies plain values directly and calls CloneAt again for nested entities. A failure at any
 * depth makes the whole clone null, and the unique_ptrs free the parts already built.
 */
#include "datarecords/entities/EntityClone.h"

#include <cstdint>
#include <string>
#include <vector>

#include "datarecords/entities/Entity.h"
#include "datarecords/entities/EntityList.h"
#include "datarecords/entities/EntityTypeInfo.h"
#include "datarecords/entities/rw/EntityRWRegistry.h"

namespace {

std::unique_ptr<CEntity> CloneAt(const CEntity& entity, int depth);

// T must be the exact member type that the field's Kind stands for, because FieldMember casts an
// untyped pointer. Strings are copied as they stand; the field's ReadFilter is not run.
template <class T>
void CopyMember(const CEntity& from, CEntity& to, const SEntityField& field) {
    FieldMember<T>(to, field) = FieldMember<T>(from, field);
}

bool CopyField(const CEntity& from, CEntity& to, const SEntityField& field, int depth) {
    switch (field.Kind) {
        case EFieldKind::Byte:
            CopyMember<int8_t>(from, to, field);
            return true;
        case EFieldKind::Short:
            CopyMember<int16_t>(from, to, field);
            return true;
        case EFieldKind::Int:
            CopyMember<int32_t>(from, to, field);
            return true;
        case EFieldKind::Float:
            CopyMember<float>(from, to, field);
            return true;
        case EFieldKind::Int64:
            CopyMember<int64_t>(from, to, field);
            return true;
        case EFieldKind::Double:
            CopyMember<double>(from, to, field);
            return true;
        case EFieldKind::String:
            CopyMember<std::string>(from, to, field);
            return true;
        case EFieldKind::IntList:
            CopyMember<std::vector<int32_t>>(from, to, field);
            return true;
        case EFieldKind::StringList:
            CopyMember<std::vector<std::string>>(from, to, field);
            return true;
        case EFieldKind::Entity: {
            const auto& source = FieldMember<std::unique_ptr<CEntity>>(from, field);
            auto& target = FieldMember<std::unique_ptr<CEntity>>(to, field);
            target.reset();
            // An absent nested entity is a successful copy, whereas a null from CloneAt below is a
            // failure, so the two cases must stay apart.
            if (!source) return true;
            target = CloneAt(*source, depth + 1);
            return target != nullptr;
        }
        case EFieldKind::EntityList: {
            const auto& source = FieldMember<CEntityListBase>(from, field);
            auto& target = FieldMember<CEntityListBase>(to, field);
            // Two fields may share one member: copy it once, not twice.
            target.Clear();
            for (size_t i = 0; i < source.size(); ++i) {
                std::unique_ptr<CEntity> copy = CloneAt(*source.EntityAt(i), depth + 1);
                if (!copy) return false;
                // Append does not consult the field's Accepts check. The copy has the same tag as
                // an element the source list already holds.
                CEntityListAccess::Append(target, std::move(copy));
            }
            return true;
        }
    }
    return false;
}

std::unique_ptr<CEntity> CloneAt(const CEntity& entity, int depth) {
    // The outermost entity has depth 0, so with a limit of 3 the depths 0, 1 and 2 are cloned and
    // a fourth level fails.
    if (depth >= kMaxEntityNesting) return nullptr;
    const CEntityTypeInfo* info = FindEntityTypeInfo(entity.GetType());
    if (info == nullptr || info->Create == nullptr) return nullptr;
    std::unique_ptr<CEntity> copy = info->Create();
    // The field accessors are applied to both entities, so the new one must really be of the type
    // the table describes before any member is touched.
    if (!copy || copy->GetType() != entity.GetType()) return nullptr;
    for (int i = 0; i < info->FieldCount; ++i) {
        if (!CopyField(entity, *copy, info->Fields[i], depth)) return nullptr;
    }
    return copy;
}

}  // namespace

std::unique_ptr<CEntity> CloneEntity(const CEntity& entity) {
    return CloneAt(entity, 0);
}
