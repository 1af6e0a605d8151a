#pragma once
// A named, typed value list of an entity: every component has the kind given
// in the record. The name is resolved from the string table when the param is
// read, so it stays right whichever namespace is current later.

#include <cstdint>
#include <vector>

#include "datarecords/tamsa/ValueComponent.h"
#include "master_libs/Kesto/core/String.h"

namespace tamsa {

struct LoadContext;

class Param {
public:
    Param() = default;

    bool Load(LoadContext& context);
    // Finishes the entities held by an entity-kind param.
    void FinishInit();

    const kesto::String& GetName() const { return m_name; }
    // Index of the name in the string table it was read with; -1 for no name.
    std::int32_t GetNameIndex() const { return m_nameIndex; }
    std::uint32_t GetId() const { return m_id; }
    // The value kind of every component, as the record gives it.
    std::uint32_t GetKind() const { return m_kind; }
    std::vector<ValueComponent>& GetComponents() { return m_components; }
    const std::vector<ValueComponent>& GetComponents() const { return m_components; }

private:
    std::int32_t m_nameIndex = -1;
    kesto::String m_name;
    std::uint32_t m_id = 0;
    std::uint32_t m_kind = ValueComponent::KIND_DOUBLE;
    std::vector<ValueComponent> m_components;
};

}  // namespace tamsa
