#pragma once
// One pass of a render technique: its shader program and the two parameter
// collections it registers (the material's uniforms and samplers; the
// engine's automatic uniforms, the attributes and the driver-supplied
// samplers), its render state, the render target it draws into (owned by the
// driver) and its level-of-detail distances.

#include <cstdint>
#include <vector>

#include "master_libs/Kesto/core/String.h"

class TiXmlElement;

namespace kesto {
namespace video {

class RenderState;
class RenderTarget;
class RenderTechnique;
class ShaderData;
class ShaderProgram;

class RenderPass {
public:
    // An empty pass of `technique`, with shader data, program and render state
    // from the current driver's factories.
    explicit RenderPass(RenderTechnique* technique);
    // Deletes the render state, the program, the engine data and the material data.
    virtual ~RenderPass();
    RenderPass(const RenderPass&) = delete;
    RenderPass& operator=(const RenderPass&) = delete;

    virtual void SetRenderTarget(RenderTarget* target) { m_renderTarget = target; }

    // Reads a "pass" element; another version than 100 leaves the pass empty
    // and counts as read. False when the element is malformed.
    bool LoadXml(const TiXmlElement* element);

    const String& GetName() const { return m_name; }
    // The number of the pass's tag (its render layer); 0 without a tag.
    std::int32_t GetTag() const { return m_tag; }
    RenderTechnique* GetTechnique() const { return m_technique; }
    const std::vector<float>& GetLodDistances() const { return m_lodDistances; }
    // The number of distances that `distance` exceeds.
    int GetLodLevel(float distance) const;
    ShaderData* GetMaterialData() const { return m_materialData; }
    ShaderData* GetEngineData() const { return m_engineData; }
    ShaderProgram* GetProgram() const { return m_program; }
    RenderState* GetRenderState() const { return m_renderState; }
    // The driver's default target stands for whatever target is current when drawing.
    RenderTarget* GetRenderTarget() const { return m_renderTarget; }
    bool GetClearTarget() const { return m_clearTarget != 0; }
    // The pass draws the driver's screen geometry instead of the job's.
    bool IsFullScreen() const { return m_fullScreen != 0; }

private:
    bool ParseXml(const TiXmlElement* element);

    String m_name;
    std::int32_t m_tag = 0;
    RenderTechnique* m_technique;
    std::vector<float> m_lodDistances;
    ShaderData* m_materialData = nullptr;  // owned
    ShaderData* m_engineData = nullptr;    // owned
    ShaderProgram* m_program = nullptr;    // owned
    RenderState* m_renderState = nullptr;  // owned
    RenderTarget* m_renderTarget = nullptr;
    std::uint8_t m_clearTarget = 0;
    std::uint8_t m_fullScreen = 0;
};

}  // namespace video
}  // namespace kesto
