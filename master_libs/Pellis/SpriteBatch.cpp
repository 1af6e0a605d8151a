#include "master_libs/Pellis/SpriteBatch.h"

#include <algorithm>
#include <cmath>

#include "master_libs/Kesto/Pellis/SpriteQuad.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Pellis/ASprite.h"
#include "renderer/Driver.h"
#include "renderer/Geometry.h"
#include "renderer/Material.h"
#include "renderer/Painter.h"
#include "renderer/RenderJob.h"
#include "renderer/RenderState.h"
#include "renderer/Texture.h"
#include "renderer/TextureLayer.h"

namespace kesto {
namespace Pellis {

namespace {

constexpr int kIndexCount = SpriteBatch::kMaxQuads * 6;
// Screen pixels per texel below which a quad counts as shrunk; the margin
// keeps rounding in the placement from turning a picture shown at its own
// size into a shrunk one.
constexpr float kShrunkBelow = 0.999f;

float Length(const core::Vector4f& a, const core::Vector4f& b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

float Length(const core::Vector2f& a, const core::Vector2f& b, const std::uint32_t* texels) {
    return std::hypot((b.x - a.x) * static_cast<float>(texels[0]),
                      (b.y - a.y) * static_cast<float>(texels[1]));
}

void FlushHook() {
    SpriteBatch::Instance().Flush();
}

}  // namespace

SpriteBatch& SpriteBatch::Instance() {
    static SpriteBatch instance;
    return instance;
}

bool SpriteBatch::Build() {
    if (IsBuilt()) return true;
    video::Driver* driver = System::GetDriver();
    if (driver == nullptr) return false;
    video::Geometry* geometry = driver->CreateGeometry(
        video::Geometry::STORAGE_DYNAMIC, video::Geometry::STORAGE_DYNAMIC, video::Geometry::STORAGE_DYNAMIC,
        video::Geometry::STORAGE_DYNAMIC, video::Geometry::STORAGE_DYNAMIC);
    video::RenderJob* job = driver->CreateRenderJob();
    if (geometry == nullptr || job == nullptr) {
        delete geometry;
        delete job;
        return false;
    }

    m_positions.assign(1, core::Vector4f());
    m_texCoords.assign(1, core::Vector2f());
    m_colors.assign(1, 0u);
    m_indices.resize(kIndexCount);
    // Quad q: vertices 4q + 0, 3, 1 and 4q + 0, 2, 3.
    for (int q = 0; q < kMaxQuads; ++q) {
        const auto base = static_cast<std::uint16_t>(q * 4);
        const std::uint16_t corners[6] = {0, 3, 1, 0, 2, 3};
        for (int k = 0; k < 6; ++k) m_indices[q * 6 + k] = static_cast<std::uint16_t>(base + corners[k]);
    }
    m_vertexCount = 0;
    m_owner = nullptr;
    m_texture = nullptr;

    m_material = new video::Material();
    m_technique = driver->GetCrtTechnique();
    m_material->SetTechnique(m_technique);
    PrepareMaterial();

    m_geometry = geometry;
    m_geometry->SetArrays(video::Geometry::ARRAY_POSITIONS | video::Geometry::ARRAY_COLORS |
                          video::Geometry::ARRAY_TEXCOORDS0);
    m_geometry->SetVertexCount(1);
    m_geometry->SetPositions(&m_positions[0].x);
    m_geometry->SetColors(m_colors.data());
    m_geometry->SetTexCoords(0, &m_texCoords[0].x);
    m_geometry->SetIndexCount(kIndexCount);
    m_geometry->SetIndexType(video::Geometry::INDEX_LIST);
    m_geometry->SetPrimitiveType(video::Geometry::PRIMITIVE_TRIANGLES);
    m_geometry->SetIndices(m_indices.data());
    m_geometry->Commit();

    m_job = job;
    m_job->SetTransform(nullptr);
    m_job->SetGeometry(m_geometry);
    m_job->SetMaterial(m_material);
    // The quad painter draws pending sprite quads before its own, and the
    // driver at the end of every frame and scene.
    video::Painter::SetSpriteBatchFlush(&FlushHook);
    return true;
}

void SpriteBatch::Release() {
    if (IsBuilt()) video::Painter::SetSpriteBatchFlush(nullptr);
    std::vector<core::Vector4f>().swap(m_positions);
    std::vector<core::Vector2f>().swap(m_texCoords);
    std::vector<std::uint32_t>().swap(m_colors);
    std::vector<std::uint16_t>().swap(m_indices);
    m_vertexCount = 0;
    m_owner = nullptr;
    m_texture = nullptr;
    delete m_job;
    delete m_geometry;
    delete m_material;
    m_job = nullptr;
    m_geometry = nullptr;
    m_material = nullptr;
    m_technique = nullptr;
}

void SpriteBatch::PrepareMaterial() {
    if (m_material->GetPassCount() == 0) return;
    m_material->GetRenderState(0)->SetBlending(true);
    m_material->SetTextureLayerCount(0, 1);
    m_layerFilter = m_material->GetTextureLayer(0, 0).filter;
}

void SpriteBatch::ChooseSampling() {
    if (m_material->GetTextureLayerCount(0) == 0) return;
    video::TextureLayer& layer = m_material->GetTextureLayer(0, 0);
    // A picture shown at its own size or larger samples level 0 whatever the
    // filter (the magnification filter is bilinear), so the base level alone
    // draws the same pixels, without the mip selection and anisotropic
    // footprint a software rasterizer pays for on every pixel. Shrunk quads
    // keep the mip levels: a squeezed piece of a texture page sampled from the
    // base level would shimmer, and from one level only would take its
    // neighbours' colours. A texture without mip levels (a texture page) has
    // only its base level to shrink from, so it is sampled bilinearly there too:
    // an anisotropic footprint over one level is the device's own choice, and
    // one differs between a side that is a power of two and one that is not,
    // which a page cut to its content has.
    if (m_shrunk && m_texture != nullptr && m_texture->HasMipmaps()) {
        layer.filter = m_layerFilter;
        layer.mipmapsEnabled = true;
    } else {
        layer.filter = std::min<std::int32_t>(m_layerFilter, video::TEXTURE_FILTER_BILINEAR);
        layer.mipmapsEnabled = false;
    }
}

void SpriteBatch::SetTechnique(video::RenderTechnique* technique) {
    if (!Build()) return;
    if (technique == nullptr) technique = System::GetDriver()->GetCrtTechnique();
    if (technique == m_technique) return;
    Flush();
    m_technique = technique;
    m_material->SetTechnique(technique);
    PrepareMaterial();
}

void SpriteBatch::Flush() {
    if (m_vertexCount < 1) return;
    video::Driver* driver = System::GetDriver();
    if (IsBuilt() && driver != nullptr && m_material->GetPassCount() > 0) {
        video::BlendFactorEnum source = video::BLEND_SRC_ALPHA;
        video::BlendFactorEnum destination = video::BLEND_INV_SRC_ALPHA;
        switch (m_batchBlendMode) {
            case 1:
            case 2:
                destination = video::BLEND_ONE;
                break;
            case 3:
                source = video::BLEND_ZERO;
                destination = video::BLEND_SRC_COLOR;
                break;
            case 4:
                source = video::BLEND_ONE;
                destination = video::BLEND_ONE;
                break;
            default:
                break;
        }
        video::RenderState* state = m_material->GetRenderState(0);
        state->SetCulling(false);
        state->SetDepthWrite(false);
        state->SetBlending(true);
        state->SetBlendFactors(source, destination);
        if (m_material->GetTextureLayerCount(0) > 0) m_material->GetTextureLayer(0, 0).SetTexture(m_texture);
        ChooseSampling();

        // The arrays may have moved since the last draw.
        m_geometry->SetVertexCount(static_cast<std::uint32_t>(m_vertexCount));
        m_geometry->SetPositions(&m_positions[0].x);
        m_geometry->SetColors(m_colors.data());
        m_geometry->SetTexCoords(0, &m_texCoords[0].x);
        m_geometry->SetIndices(m_indices.data());
        m_geometry->SetIndexCount(static_cast<std::uint32_t>(std::min(m_vertexCount / 2 * 3, kIndexCount)));
        m_geometry->Unlock();

        driver->SubmitRenderJob(m_job);
        driver->FlushRenderJobs();
        if (m_material->GetTextureLayerCount(0) > 0) m_material->GetTextureLayer(0, 0).SetTexture(nullptr);
    }
    m_vertexCount = 0;
    m_shrunk = false;
    m_owner = nullptr;
    m_texture = nullptr;
}

void SpriteBatch::Begin(ASprite* owner, video::Texture* texture) {
    Build();
    if (video::Painter* painter = video::Painter::GetLastPainterUsed()) {
        // Its flush draws this batch first.
        painter->Flush();
    } else if (m_vertexCount > 0 && (texture != m_texture || blendMode != m_batchBlendMode)) {
        // Sprites on one texture page share the draw.
        Flush();
    }
    m_owner = owner;
    m_texture = texture;
    m_batchBlendMode = blendMode;
}

void SpriteBatch::Append(const SpriteQuad& quad, std::uint32_t abgr) {
    if (!IsBuilt()) return;
    if (m_vertexCount + 4 > kMaxQuads * 4) {
        ASprite* owner = m_owner;
        video::Texture* texture = m_texture;
        Flush();
        m_owner = owner;
        m_texture = texture;
    }
    const auto needed = static_cast<std::size_t>(m_vertexCount + 4);
    if (m_positions.size() < needed) {
        // Grown by doubling and never shrunk between draws.
        const std::size_t size = std::max(needed, m_positions.size() * 2);
        m_positions.resize(size);
        m_texCoords.resize(size);
        m_colors.resize(size);
    }
    if (!m_shrunk && m_texture != nullptr) {
        // Vertices 0-1 carry the module's top edge and 0-2 its left edge, wherever they land.
        const std::uint32_t* texels = m_texture->GetSize();
        const float across = Length(quad.texCoords[0], quad.texCoords[1], texels);
        const float down = Length(quad.texCoords[0], quad.texCoords[2], texels);
        m_shrunk = Length(quad.positions[0], quad.positions[1]) < across * kShrunkBelow ||
                   Length(quad.positions[0], quad.positions[2]) < down * kShrunkBelow;
    }
    for (int i = 0; i < 4; ++i) {
        m_positions[m_vertexCount + i] = quad.positions[i];
        m_texCoords[m_vertexCount + i] = quad.texCoords[i];
        m_colors[m_vertexCount + i] = abgr;
    }
    m_vertexCount += 4;
}

void SpriteBatch::Forget(const ASprite* sprite) {
    // The pending quads may use a texture only this sprite still holds.
    bool holdsTexture = m_owner == sprite;
    for (int i = 0; i < sprite->GetTextureCount() && !holdsTexture; ++i) {
        holdsTexture = sprite->GetTexture(static_cast<unsigned>(i)) == m_texture;
    }
    if (m_texture != nullptr && sprite->GetPaletteTexture() == m_texture) holdsTexture = true;
    if (!holdsTexture) return;
    Flush();
    m_owner = nullptr;
}

void SpriteBatch::ResetForTests() {
    SpriteBatch& batch = Instance();
    batch.Release();
    batch.blendMode = 0;
    batch.m_batchBlendMode = 0;
    batch.clipping = false;
    batch.clip = core::Rectf();
    batch.clipOffsetsEnabled = false;
    batch.clipOffsets = nullptr;
}

}  // namespace Pellis
}  // namespace kesto
