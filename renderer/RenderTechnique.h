#pragma once
// How a material is drawn: the technique's name, under which the driver
// registers it. Its passes and its file reader belong to the technique loader.

#include "master_libs/Kesto/core/String.h"

namespace kesto {
namespace video {

class RenderTechnique {
public:
    RenderTechnique() = default;
    virtual ~RenderTechnique() = default;
    RenderTechnique(const RenderTechnique&) = delete;
    RenderTechnique& operator=(const RenderTechnique&) = delete;

    const String& GetName() const { return m_name; }
    void SetName(const String& name) { m_name = name; }

protected:
    String m_name;
};

}  // namespace video
}  // namespace kesto
