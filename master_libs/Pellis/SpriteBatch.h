#pragma once
// The one batch of sprite quads shared by every sprite, with the clip
// rectangle and the blend mode. Quads of one texture and blend mode collect
// here, whichever sprites paint them (sprites on one texture page share a
// draw), and are drawn as one indexed triangle list when either changes,
// when the quad painter takes over, when the technique changes, when 5,000
// quads are pending, and at the end of every frame. Rendering thread only.

#include <cstdint>
#include <vector>

#include "master_libs/Kesto/core/Rect.h"
#include "master_libs/Kesto/core/Vector.h"

namespace kesto {
namespace video {
class Geometry;
class Material;
class RenderJob;
class RenderTechnique;
class Texture;
}  // namespace video

namespace Pellis {

class ASprite;
struct SpriteQuad;

class SpriteBatch {
public:
    // The index buffer covers this many quads.
    static constexpr int kMaxQuads = 5000;

    static SpriteBatch& Instance();

    // Builds the arrays, material, geometry and render job when they are
    // missing; false while there is no driver to make them with.
    bool Build();
    // Frees the arrays, material, geometry and render job.
    void Release();
    bool IsBuilt() const { return m_geometry != nullptr; }
    // Null selects the driver's current technique. A new technique draws the
    // pending quads first.
    void SetTechnique(video::RenderTechnique* technique);
    // Draws the pending quads with the batch texture and blend mode, then
    // empties the batch (no owner, no texture). Nothing when none are pending.
    void Flush();
    // Opens the batch for a sprite: draws the quad painter's pending quads, or
    // the batch when its texture or blend mode differ from these.
    void Begin(ASprite* owner, video::Texture* texture);
    // Appends one quad with its colour (ABGR); a full batch is drawn first and
    // keeps its owner, texture and blend mode.
    void Append(const SpriteQuad& quad, std::uint32_t abgr);
    // Forgets a sprite that goes away, drawing the pending quads first when
    // they are its own or use a texture it holds.
    void Forget(const ASprite* sprite);

    // Pending data: 4 floats per vertex position (x, y, z, 0), 2 texture
    // coordinates, one ABGR colour; the arrays keep their storage between draws.
    int GetVertexCount() const { return m_vertexCount; }
    const std::vector<core::Vector4f>& GetPositions() const { return m_positions; }
    const std::vector<core::Vector2f>& GetTexCoords() const { return m_texCoords; }
    const std::vector<std::uint32_t>& GetColors() const { return m_colors; }
    const std::vector<std::uint16_t>& GetIndices() const { return m_indices; }
    const ASprite* GetOwner() const { return m_owner; }
    video::Texture* GetTexture() const { return m_texture; }
    int GetBatchBlendMode() const { return m_batchBlendMode; }
    video::Material* GetMaterial() const { return m_material; }
    video::RenderTechnique* GetTechnique() const { return m_technique; }

    int blendMode = 0;
    bool clipping = false;
    // (0, 0, 0, 0) until the first sprite is made, then the viewport until set.
    core::Rectf clip;
    bool clipOffsetsEnabled = false;
    const core::Vector2f* clipOffsets = nullptr;

    // Frees everything and restores the start values, so each test starts clean.
    static void ResetForTests();

private:
    SpriteBatch() = default;
    ~SpriteBatch() = default;
    SpriteBatch(const SpriteBatch&) = delete;
    SpriteBatch& operator=(const SpriteBatch&) = delete;

    // Configures pass 0 of the material for the technique it has.
    void PrepareMaterial();
    // Samples the batch texture from its base level when no pending quad
    // shows it shrunk, else with the layer's own filter and mip levels.
    void ChooseSampling();

    std::vector<core::Vector4f> m_positions;
    std::vector<core::Vector2f> m_texCoords;
    std::vector<std::uint32_t> m_colors;
    std::vector<std::uint16_t> m_indices;
    int m_vertexCount = 0;
    ASprite* m_owner = nullptr;
    video::Texture* m_texture = nullptr;
    int m_batchBlendMode = 0;
    // Some pending quad covers fewer screen pixels than texels on a side.
    bool m_shrunk = false;
    // The filter the material's layer had when made (the loader's default).
    std::int32_t m_layerFilter = 0;
    video::Material* m_material = nullptr;  // owned
    video::Geometry* m_geometry = nullptr;  // owned
    video::RenderJob* m_job = nullptr;      // owned
    video::RenderTechnique* m_technique = nullptr;
};

}  // namespace Pellis
}  // namespace kesto
