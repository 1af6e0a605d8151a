/*
 * Gathers textured, coloured quads in shared arrays and draws each run of quads with the same
 * texture as one render job. Init must succeed first: it builds the index list and ties geometry,
 * material and job together in one static state, and until then added quads are dropped. AddQuad
 * flushes by itself when the texture changes or the arrays are full, but the last run waits for
 * the caller's Flush. The texture is held as a plain pointer, so it must stay alive until then.
 */
#include "game/core/graphics/QuadBatch.h"

#include <memory>
#include <utility>

#include "game/core/graphics/BatchQuad.h"
#include "master_libs/Kesto/System.h"
#include "renderer/Driver.h"
#include "renderer/Geometry.h"
#include "renderer/Material.h"
#include "renderer/RenderJob.h"
#include "renderer/RenderState.h"

namespace game {

namespace {

struct BatchState {
    std::vector<kesto::core::Vector4f> positions;
    std::vector<kesto::core::Vector2f> texCoords;
    std::vector<std::uint32_t> colors;
    std::vector<std::uint16_t> indices;
    int vertexCount = 0;
    kesto::video::Texture* texture = nullptr;  // not counted
    std::unique_ptr<kesto::video::Material> material;
    std::unique_ptr<kesto::video::Geometry> geometry;
    std::unique_ptr<kesto::video::RenderJob> job;
};

BatchState& State() {
    static BatchState state;
    return state;
}

// Swaps red and blue and keeps alpha and green: 0x80FF2010 becomes 0x801020FF.
std::uint32_t ArgbToAbgr(std::uint32_t argb) {
    return (argb & 0xFF00FF00u) | ((argb >> 16) & 0xFFu) | ((argb & 0xFFu) << 16);
}

}  // namespace

bool QuadBatch::Init() {
    BatchState& s = State();
    if (s.geometry != nullptr) return true;
    kesto::video::Driver* driver = kesto::System::GetDriver();
    if (driver == nullptr) return false;
    using kesto::video::Geometry;
    std::unique_ptr<Geometry> geometry(driver->CreateGeometry(
        Geometry::STORAGE_DYNAMIC, Geometry::STORAGE_DYNAMIC, Geometry::STORAGE_DYNAMIC,
        Geometry::STORAGE_DYNAMIC, Geometry::STORAGE_DYNAMIC));
    std::unique_ptr<kesto::video::RenderJob> job(driver->CreateRenderJob());
    if (geometry == nullptr || job == nullptr) return false;

    // One dummy vertex, so that the geometry has valid array addresses to be committed with before
    // the first quad.
    s.positions.assign(1, kesto::core::Vector4f());
    s.texCoords.assign(1, kesto::core::Vector2f());
    s.colors.assign(1, 0u);
    s.indices.resize(kIndexCount);
    // Two triangles per quad, sharing the edge between corners 1 and 3. The second quad gets 4, 7,
    // 5, 5, 7, 6. The list depends on position alone, so it is filled once and each flush uses as
    // much of it as it needs.
    const int corners[6] = {0, 3, 1, 1, 3, 2};
    for (int q = 0; q < kIndexCount / 6; ++q) {
        for (int k = 0; k < 6; ++k)
            s.indices[q * 6 + k] = static_cast<std::uint16_t>((q * 4 + corners[k]) & 0xFFFF);
    }
    s.vertexCount = 0;
    s.texture = nullptr;

    geometry->SetArrays(Geometry::ARRAY_POSITIONS | Geometry::ARRAY_COLORS | Geometry::ARRAY_TEXCOORDS0);
    geometry->SetVertexCount(1);
    geometry->SetPositions(&s.positions[0].x);
    geometry->SetColors(s.colors.data());
    geometry->SetTexCoords(0, &s.texCoords[0].x);
    geometry->SetPrimitiveType(Geometry::PRIMITIVE_TRIANGLES);
    geometry->SetIndexType(Geometry::INDEX_LIST);
    geometry->SetIndexCount(6);
    geometry->SetIndices(s.indices.data());
    geometry->Commit();

    s.material = std::make_unique<kesto::video::Material>();
    s.material->SetTechnique(driver->GetCrtTechnique());
    if (s.material->GetPassCount() > 0 && s.material->GetTextureLayerCount(0) == 0) {
        s.material->SetTextureLayerCount(0, 1);
    }
    job->SetTransform(nullptr);
    job->SetGeometry(geometry.get());
    job->SetMaterial(s.material.get());
    job->Compile();
    // Stored last: a set geometry is what the other methods take as the sign that Init has
    // finished, and a failed Init can be tried again.
    s.geometry = std::move(geometry);
    s.job = std::move(job);
    return true;
}

bool QuadBatch::IsInitialised() {
    return State().geometry != nullptr;
}

void QuadBatch::AddQuad(const BatchQuad& quad, float x, float y, float scale,
                        const kesto::core::Vector2f* texCoords, int flags) {
    BatchState& s = State();
    // A quad whose texture did not load has nothing to be drawn with.
    if (s.geometry == nullptr || quad.GetTexture() == nullptr) return;
    // One job draws with one texture, so quads of the previous one go out first. This also keeps
    // the drawing order.
    if (s.texture != nullptr && s.texture != quad.GetTexture()) Flush();
    // One more quad would make the indices repeat: draw what is there first.
    if (s.vertexCount + 4 > kMaxVertices) Flush();
    s.texture = quad.GetTexture();

    const auto base = static_cast<std::size_t>(s.vertexCount);
    // The arrays grow but do not shrink on a flush, so vertexCount, not their size, tells how many
    // entries are in use.
    if (s.positions.size() < base + 4) {
        s.positions.resize(base + 4);
        s.texCoords.resize(base + 4);
        s.colors.resize(base + 4);
    }
    s.vertexCount += 4;

    kesto::core::Vector4f* p = &s.positions[base];
    kesto::core::Vector2f* t = &s.texCoords[base];
    std::uint32_t* c = &s.colors[base];
    const kesto::core::Vector2f* uv = texCoords != nullptr ? texCoords : quad.texCoords;
    // Each corner is taken relative to the pivot, shifted by the offset, scaled, then moved to x
    // and y. A corner x of 10 with pivot 4, offset 1, scale 2 and x 100 lands at 114. Depth and w
    // get no offset.
    for (int i = 0; i < 4; ++i) {
        const kesto::core::Vector4f& corner = quad.corners[i];
        const float vx = corner.x - quad.pivot.x;
        const float vy = corner.y - quad.pivot.y;
        const float vz = corner.z - quad.pivot.z;
        const float vw = corner.w - quad.pivot.w;
        p[i] = kesto::core::Vector4f(x + scale * (vx + quad.offset.x), y + scale * (vy + quad.offset.y),
                                     scale * vz, scale * vw);
        t[i] = uv[i];
        c[i] = ArgbToAbgr(quad.colors[i]);
    }
    // Each flag bit exchanges the texture coordinates of two opposite corners: 2 for corners 0 and
    // 2, 1 for corners 1 and 3. Both together turn the picture by half a turn.
    if ((flags & 2) != 0) std::swap(t[0], t[2]);
    if ((flags & 1) != 0) std::swap(t[1], t[3]);
    // Reorders the corners to 1, 0, 3, 2, so that the fixed index list cuts the quad between
    // corners 0 and 2 instead of 1 and 3. Positions, coordinates and colours must move together,
    // or a corner would take its neighbour's values.
    if (quad.swapDiagonal) {
        for (int pair : {0, 2}) {
            std::swap(p[pair], p[pair + 1]);
            std::swap(t[pair], t[pair + 1]);
            std::swap(c[pair], c[pair + 1]);
        }
    }
}

void QuadBatch::Flush() {
    BatchState& s = State();
    if (s.texture == nullptr || s.vertexCount == 0) return;
    kesto::video::Driver* driver = kesto::System::GetDriver();
    if (driver != nullptr && s.material->GetPassCount() > 0) {
        kesto::video::RenderState* state = s.material->GetRenderState(0);
        state->SetBlending(true);
        // Swapping the diagonal reverses the winding of the triangles, so with culling on one of
        // the two kinds of quad could vanish.
        state->SetCulling(false);
        state->SetDepthWrite(false);
        state->SetBlendFactors(kesto::video::BLEND_SRC_ALPHA, kesto::video::BLEND_INV_SRC_ALPHA);
        s.material->Touch();
        if (s.material->GetTextureLayerCount(0) > 0) s.material->GetTextureLayer(0, 0).SetTexture(s.texture);

        // Growing may have moved the arrays since the last draw.
        s.geometry->SetVertexCount(static_cast<std::uint32_t>(s.vertexCount));
        s.geometry->SetPositions(&s.positions[0].x);
        s.geometry->SetColors(s.colors.data());
        s.geometry->SetTexCoords(0, &s.texCoords[0].x);
        s.geometry->SetIndices(s.indices.data());
        // Six indices for each four vertices: 8 vertices give 12.
        s.geometry->SetIndexCount(static_cast<std::uint32_t>(s.vertexCount / 2 * 3));
        s.geometry->Unlock();

        driver->SetCrtMaterial(s.material.get());
        driver->SubmitRenderJob(s.job.get());
        driver->SetCrtMaterial(nullptr);
        // The jobs are flushed at once because the next quads overwrite the same arrays and may
        // set another texture.
        driver->FlushRenderJobs();
        if (s.material->GetTextureLayerCount(0) > 0) s.material->GetTextureLayer(0, 0).SetTexture(nullptr);
    }
    // The batch is emptied even if there was no driver or pass to draw with; those quads are
    // dropped, not kept for later.
    s.vertexCount = 0;
    s.texture = nullptr;
}

int QuadBatch::GetVertexCount() {
    return State().vertexCount;
}

// The array may hold old entries past the current batch; the first GetVertexCount() of them are
// the pending ones. The same goes for coordinates and colours.
const std::vector<kesto::core::Vector4f>& QuadBatch::GetPositions() {
    return State().positions;
}

const std::vector<kesto::core::Vector2f>& QuadBatch::GetTexCoords() {
    return State().texCoords;
}

const std::vector<std::uint32_t>& QuadBatch::GetColors() {
    return State().colors;
}

const std::vector<std::uint16_t>& QuadBatch::GetIndices() {
    return State().indices;
}

kesto::video::Texture* QuadBatch::GetTexture() {
    return State().texture;
}

void QuadBatch::ResetForTests() {
    BatchState& s = State();
    // The job goes first, since it was given plain pointers to the geometry and the material. With
    // the geometry gone, Init builds everything again.
    s.job.reset();
    s.geometry.reset();
    s.material.reset();
    s.positions.clear();
    s.texCoords.clear();
    s.colors.clear();
    s.indices.clear();
    s.vertexCount = 0;
    s.texture = nullptr;
}

}  // namespace game
