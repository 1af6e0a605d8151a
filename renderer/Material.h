#pragma once
// How a piece of geometry is drawn: a render technique, and for each of its
// passes a copy of the pass's render state, the material's values of the
// pass's material uniforms and one texture layer per sampler. Materials are
// values: they are copied, compared and hashed, and equal materials share one
// small batching id from the material registry. Every change through an
// accessor resets the cached id.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "master_libs/Kesto/core/Color.h"
#include "master_libs/Kesto/core/String.h"
#include "renderer/ShaderUniform.h"
#include "renderer/TextureLayer.h"

namespace kesto {
namespace video {

class RenderState;
class RenderTechnique;
class Texture;

class Material {
public:
    // No technique, no passes, opaque white.
    Material();
    // Default construction, then assignment.
    Material(const Material& other);
    // Deletes the pass render states, then the layers and uniforms.
    ~Material();

    // Takes the source's technique (rebuilding the passes when it differs),
    // colour, uniform values, render states, layers and id; `unique` stays.
    Material& operator=(const Material& src);
    // Same technique, passes, colour, render states, layers (texture and
    // settings; texture matrices only by presence) and uniforms. Names, ids and
    // `unique` play no part.
    bool operator==(const Material& other) const;
    bool operator!=(const Material& other) const { return !(*this == other); }

    // The driver's technique of that name (loading its file on first use);
    // an unknown name leaves the material without technique or passes.
    void SetTechnique(const String& name);
    // Rebuilds the passes. Layers survive when the pass count stays the same.
    void SetTechnique(RenderTechnique* technique);
    RenderTechnique* GetTechnique() const { return m_technique; }
    unsigned GetPassCount() const { return static_cast<unsigned>(m_renderStates.size()); }

    // Pass and layer indices lie below GetPassCount and GetTextureLayerCount.
    // The non-const accessors mark the material changed.
    RenderState* GetRenderState(unsigned pass);
    const RenderState* GetRenderState(unsigned pass) const { return m_renderStates[pass]; }
    TextureLayer& GetTextureLayer(unsigned pass, unsigned index);
    const TextureLayer& GetTextureLayer(unsigned pass, unsigned index) const { return m_layers[pass][index]; }
    unsigned GetTextureLayerCount(unsigned pass) const {
        return static_cast<unsigned>(m_layers[pass].size());
    }
    // New layers are default layers.
    void SetTextureLayerCount(unsigned pass, unsigned count);
    // The pass's material uniform values, indexed like the pass's material data.
    const std::vector<ShaderUniform>& GetUniforms(unsigned pass) const { return m_uniforms[pass]; }
    // The value of the pass's material uniform of that name, or null.
    ShaderUniform* GetUniform(unsigned pass, const String& name);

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

    // Empties the registry of materials and restarts the ids at 0, so each
    // test starts clean.
    static void ResetForTests();

private:
    friend std::size_t hash_value(const Material& material);
    friend std::int32_t GetMaterialId(const Material& material);
    friend void ForgetTextureInMaterialRegistry(const Texture* texture);

    void DeleteRenderStates();

    std::int32_t m_id = -1;
    bool m_unique = false;
    Color m_color = Color(0xFFFFFFFFu);
    RenderTechnique* m_technique = nullptr;    // not owned: the driver's registry keeps techniques
    std::vector<RenderState*> m_renderStates;  // owned, one per pass
    std::vector<std::vector<ShaderUniform>> m_uniforms;
    std::vector<std::vector<TextureLayer>> m_layers;
};

// Boost-style combination of the technique pointer, the colour and every
// pass's render state, uniforms and layers.
std::size_t hash_value(const Material& material);

// The batching id shared by every material equal to this one. The registry
// keeps a copy of each new material, whose layers do not count as uses of
// their textures.
std::int32_t GetMaterialId(const Material& material);
// A fresh id, for a material that must not share one; ids never repeat.
std::int32_t NewMaterialId();
// Drops every registry entry that shows this texture, which is going away.
void ForgetTextureInMaterialRegistry(const Texture* texture);

}  // namespace video
}  // namespace kesto
