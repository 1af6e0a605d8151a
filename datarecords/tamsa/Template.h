#pragma once
// An entity template: the named prototype, found by id, from which a scene
// file's entities are made. The flag is read and kept; nothing here uses it.

#include <cstdint>
#include <memory>
#include <vector>

#include "datarecords/tamsa/TSearchable.h"
#include "master_libs/Kesto/core/String.h"

namespace tamsa {

struct LoadContext;

class Template {
public:
    Template() = default;

    bool Load(LoadContext& context);

    const kesto::String& GetName() const { return m_name; }
    std::uint32_t GetId() const { return m_id; }
    bool GetFlag() const { return m_flag; }

private:
    kesto::String m_name;
    std::uint32_t m_id = 0;
    bool m_flag = false;
};

// The templates of one load: owned here, found by id through the list.
struct TemplateSet {
    std::vector<std::unique_ptr<Template>> owned;
    TSearchable<Template> list;
};

}  // namespace tamsa
