#pragma once
// A named list of ids that the game and the scene's script commands look up
// by name or id. The members are kept as stored, not resolved.

#include <cstdint>
#include <vector>

#include "master_libs/Kesto/core/String.h"

namespace tamsa {

struct LoadContext;

class Group {
public:
    Group() = default;
    virtual ~Group() = default;

    bool Load(LoadContext& context);

    const kesto::String& GetName() const { return m_name; }
    std::uint32_t GetId() const { return m_id; }
    const std::vector<std::uint32_t>& GetMembers() const { return m_members; }

private:
    kesto::String m_name;
    std::uint32_t m_id = 0;
    std::vector<std::uint32_t> m_members;
};

}  // namespace tamsa
