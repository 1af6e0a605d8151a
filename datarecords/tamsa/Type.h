#pragma once
// A named enumeration of a scene file: enumerator names and their ordinals.

#include <cstdint>
#include <unordered_map>

#include "master_libs/Kesto/core/String.h"

namespace tamsa {

struct LoadContext;

class Type {
public:
    Type() : m_enumerators(11) {}

    bool Load(LoadContext& context);

    const kesto::String& GetName() const { return m_name; }
    const std::unordered_map<kesto::String, std::uint16_t>& GetEnumerators() const { return m_enumerators; }

private:
    kesto::String m_name;
    std::unordered_map<kesto::String, std::uint16_t> m_enumerators;
};

}  // namespace tamsa
