#pragma once
// Base of the particle templates kept in scene files. The record format and
// the live systems belong to the particle library, which derives from this
// class and makes its templates through the file's CreatePSTemplate; the base
// cannot read a record, so a file with particle templates fails to load
// without that library.

#include <cstdint>

#include "master_libs/Kesto/core/String.h"

namespace tamsa {

struct LoadContext;

class PSTemplate {
public:
    PSTemplate() = default;
    virtual ~PSTemplate() = default;

    // Reads one particle template record completely.
    virtual bool Load(LoadContext& context);
    // Per-frame tick of the template's live instances.
    virtual void Update() {}

    const kesto::String& GetName() const { return m_name; }
    std::uint32_t GetId() const { return m_id; }

protected:
    kesto::String m_name;
    std::uint32_t m_id = 0;
};

}  // namespace tamsa
