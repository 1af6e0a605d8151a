#pragma once
// How a piece of geometry is drawn: a render technique and a colour, with a
// cached batching id that every change resets. The per-pass render states,
// uniforms and texture layers come with the technique's passes.

#include <cstdint>

#include "master_libs/Kesto/core/Color.h"

namespace kesto {
namespace video {

class RenderTechnique;

class Material {
public:
    Material() = default;

    RenderTechnique* GetTechnique() const { return m_technique; }
    Color GetColor() const { return m_color; }
    void SetColor(Color color) {
        m_color = color;
        Touch();
    }
    std::int32_t GetId() const { return m_id; }
    void SetId(std::int32_t id) { m_id = id; }
    bool IsUnique() const { return m_unique; }
    void SetUnique(bool unique) { m_unique = unique; }
    // Marks the material changed: the batching id is unknown again.
    void Touch() { m_id = -1; }

protected:
    std::int32_t m_id = -1;
    bool m_unique = false;
    Color m_color = Color(0xFFFFFFFFu);
    RenderTechnique* m_technique = nullptr;  // not owned: the driver's registry keeps techniques
};

}  // namespace video
}  // namespace kesto
