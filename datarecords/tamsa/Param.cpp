/*
 * Reads one param record of an entity and later finishes the entities its components hold; Load
 * has to run first, since FinishInit works on the components it fills.
 */
#include "datarecords/tamsa/Param.h"

#include "datarecords/tamsa/Entity.h"
#include "datarecords/tamsa/LoadContext.h"
#include "datarecords/tamsa/StreamReader.h"
#include "master_libs/Kesto/core/Memory.h"

namespace tamsa {

bool Param::Load(LoadContext& context) {
    kesto::core::MemTagScope tag("Tamsa_param");
    StreamReader& in = context.in;
    std::uint32_t nameIndex = 0;
    std::uint32_t kindAndCount = 0;
    if (!in.U32(m_id) || !in.ReadNameIndex(nameIndex) || !in.U32(kindAndCount)) return false;
    m_name = in.NameAt(nameIndex);
    // An index that leads to an empty name also counts as no name.
    m_nameIndex = m_name.length() != 0 ? static_cast<std::int32_t>(nameIndex) : -1;
    // The low half is the kind and the high half the count: 0x00030008 means three components of
    // kind 8.
    const std::uint32_t kind = kindAndCount & 0xFFFF;
    const std::uint32_t count = kindAndCount >> 16;
    if (!ValueComponent::IsValidKind(kind)) return in.Fail();
    m_kind = kind;
    // Every component holds at least its name index.
    if (!in.CanHold(count, 4)) return false;
    m_components.resize(count);
    for (ValueComponent& component : m_components) {
        if (!component.Load(kind, context)) return false;
    }
    return true;
}

void Param::FinishInit() {
    // Load gives all components one kind, so the first speaks for the rest.
    if (m_components.empty() || m_components[0].GetKind() != ValueComponent::KIND_ENTITY) return;
    for (ValueComponent& component : m_components) {
        if (Entity* entity = component.GetEntity()) entity->FinishInit();
    }
}

}  // namespace tamsa
