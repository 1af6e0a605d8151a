#pragma once
// Materials of the pet scene: a MaterialDef entity builds a renderer
// material from a technique and one RenderPassDef entity per technique pass
// (uniform values, textures or model texture channels, blending, double
// face, depth write); decos copy the definitions into their models.

#include <cstdint>
#include <vector>

#include "datarecords/tamsa/Entity.h"
#include "master_libs/Kesto/core/String.h"
#include "renderer/Material.h"
#include "renderer/RenderState.h"

namespace kesto::stream {
class MemoryStream;
}

namespace game {

// One row of the blending table: a mode name and what it sets.
struct BlendingMode {
    bool blending;
    kesto::video::BlendFactorEnum source;
    kesto::video::BlendFactorEnum destination;
};
// The mode of that name (letter case ignored); any other name is off, one, zero.
BlendingMode FindBlendingMode(const kesto::String& name);
// The model texture slot of a channel keyword ("<Diffuse>" 0 … "<Displacement>" 11), else -1.
int FindTextureChannel(const kesto::String& name);

class MaterialDef : public tamsa::Entity {
public:
    explicit MaterialDef(const tamsa::Template* entityTemplate) : tamsa::Entity(entityTemplate) {}

    // Sets the technique named by "Shader" and applies the "Passes" entities.
    // Without "Shader" the definition is logged and stays invalid: decos skip it.
    void Init() override;
    void Update() override {}
    kesto::String GetTemplateName() const override;
    virtual std::uint32_t Serialize(kesto::stream::MemoryStream&) const { return 0; }
    virtual void Deserialize(kesto::stream::MemoryStream&) {}

    bool IsValid() const { return m_valid; }
    const kesto::video::Material& GetMaterial() const { return m_material; }
    kesto::video::Material& GetMaterial() { return m_material; }
    // The "Textures" names of each pass, only as many as the pass has layers.
    const std::vector<std::vector<kesto::String>>& GetTextureNames() const { return m_textureNames; }

private:
    kesto::video::Material m_material;
    std::vector<std::vector<kesto::String>> m_textureNames;
    bool m_valid = false;
};

class RenderPassDef : public tamsa::Entity {
public:
    explicit RenderPassDef(const tamsa::Template* entityTemplate) : tamsa::Entity(entityTemplate) {}

    kesto::String GetTemplateName() const override;
    // Writes this pass's params into pass `pass` of the material; `names`
    // receives the pass's texture names. False (nothing of the render state
    // changed) when a required param is missing or the pass does not exist.
    bool ApplyTo(kesto::video::Material& material, std::vector<kesto::String>& names, unsigned pass);
};

}  // namespace game
