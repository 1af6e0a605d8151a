/*
 * Gathers quads in four parallel vectors and sends them to the driver as one triangle list. One
 * global names the painter that holds pending quads; DrawQuad sets it after flushing any other
 * painter, and Flush clears it. SetMaterial with an equal material records in m_settled how much
 * was pending, and BeforeOtherDraw draws just that part when another job reaches the driver. Init
 * runs on the first flush and is tried again on later ones if it failed.
 */
#include "renderer/Painter.h"

#include "master_libs/Kesto/System.h"
#include "renderer/Driver.h"
#include "renderer/Geometry.h"
#include "renderer/RenderJob.h"

namespace kesto {
namespace video {

namespace {

Painter* g_lastPainterUsed = nullptr;
Painter::BatchFlush g_batchFlush = nullptr;

// ARGB to the ABGR byte order of vertex colours.
std::uint32_t SwapRedBlue(std::uint32_t argb) {
    // 0xFF112233 becomes 0xFF332211: alpha and green stay, red and blue change places.
    return (argb & 0xFF00FF00u) | ((argb >> 16) & 0xFFu) | ((argb & 0xFFu) << 16);
}

}  // namespace

Painter::Painter() = default;

Painter::~Painter() {
    // Pending quads are discarded here; clearing the global keeps others from calling a destroyed
    // painter.
    if (g_lastPainterUsed == this) g_lastPainterUsed = nullptr;
    delete m_job;
    delete m_geometry;
}

Painter* Painter::GetLastPainterUsed() {
    return g_lastPainterUsed;
}

void Painter::SetSpriteBatchFlush(BatchFlush flush) {
    g_batchFlush = flush;
}

void Painter::FlushSpriteBatch() {
    if (g_batchFlush != nullptr) g_batchFlush();
}

void Painter::BeforeOtherDraw(const RenderJob* job) {
    Painter* painter = g_lastPainterUsed;
    // Draw submits a job itself, so m_drawing stops it from being entered again.
    if (painter == nullptr || painter->m_drawing || job == painter->m_job || painter->m_settled == 0) return;
    painter->Draw(painter->m_settled);
}

void Painter::SetMaterial(const Material& material) {
    if (!m_indices.empty() && material == m_material) {
        // What the setting would have drawn: the sprite batch first (it holds
        // sprites only from before these quads), then these quads, drawn
        // once anything else is.
        FlushSpriteBatch();
        // Read after the batch's flush, since a job submitted there can reach BeforeOtherDraw and
        // remove quads settled earlier.
        m_settled = m_indices.size();
        return;
    }
    // Has to come before the assignment, as the pending quads are drawn with m_material.
    Flush();
    m_material = material;
}

void Painter::DrawQuad(const QuadVertex& v0, const QuadVertex& v1, const QuadVertex& v2,
                       const QuadVertex& v3) {
    if (g_lastPainterUsed != this) {
        if (g_lastPainterUsed != nullptr) g_lastPainterUsed->Flush();
        g_lastPainterUsed = this;
    }
    // Index values end at 65535, so 16384 quads fit and the next one flushes. Flush clears the
    // global, hence setting it again.
    if (GetVertexCount() + 4 > kMaxVertices) {
        Flush();
        g_lastPainterUsed = this;
    }
    // Taken before the positions grow. With one quad pending, base is 4 and the indices are 4, 5,
    // 6, 4, 6, 7.
    const std::uint32_t base = GetVertexCount();
    const QuadVertex* corners[4] = {&v0, &v1, &v2, &v3};
    for (const QuadVertex* c : corners) {
        m_positions.insert(m_positions.end(), {c->x, c->y, c->z, 0.0f});
        m_texCoords.insert(m_texCoords.end(), {c->u, c->v});
        m_colors.push_back(SwapRedBlue(c->color));
    }
    for (std::uint32_t offset : {0u, 1u, 2u, 0u, 2u, 3u}) {
        m_indices.push_back(static_cast<std::uint16_t>(base + offset));
    }
}

bool Painter::Init() {
    m_driver = System::GetDriver();
    if (m_driver == nullptr) return false;
    m_geometry = m_driver->CreateGeometry(Geometry::STORAGE_DYNAMIC, Geometry::STORAGE_DYNAMIC,
                                          Geometry::STORAGE_DYNAMIC, Geometry::STORAGE_DYNAMIC,
                                          Geometry::STORAGE_STATIC);
    m_job = m_driver->CreateRenderJob();
    if (m_geometry == nullptr || m_job == nullptr) {
        // Either one may have been created. Resetting the pointers lets a later flush try again
        // and keeps the destructor from deleting twice.
        delete m_geometry;
        delete m_job;
        m_geometry = nullptr;
        m_job = nullptr;
        m_driver = nullptr;
        return false;
    }
    m_geometry->SetArrays(Geometry::ARRAY_POSITIONS | Geometry::ARRAY_COLORS | Geometry::ARRAY_TEXCOORDS0);
    m_geometry->Commit();
    m_job->SetGeometry(m_geometry);
    m_job->SetTransform(nullptr);
    m_job->SetMaterial(&m_material);
    m_job->Compile();
    m_initialised = true;
    return true;
}

void Painter::Flush() {
    if (!m_initialised) Init();
    // Cleared before the batch draws, so that jobs it submits find no painter in BeforeOtherDraw
    // and the sprites come out ahead of these quads.
    g_lastPainterUsed = nullptr;
    FlushSpriteBatch();
    Draw(m_indices.size());
}

void Painter::Draw(std::size_t indices) {
    if (!m_initialised) Init();
    m_drawing = true;
    if (indices > 0 && m_initialised) {
        m_geometry->SetIndexType(Geometry::INDEX_LIST);
        m_geometry->SetIndexCount(static_cast<std::uint32_t>(indices));
        m_geometry->SetVertexCount(GetVertexCount());
        m_geometry->SetPositions(m_positions.data());
        m_geometry->SetTexCoords(0, m_texCoords.data());
        m_geometry->SetIndices(m_indices.data());
        m_geometry->SetColors(m_colors.data());
        m_geometry->SetPrimitiveType(Geometry::PRIMITIVE_TRIANGLES);
        m_geometry->Unlock();
        m_job->SetTransform(nullptr);
        m_job->SetMaterial(&m_material);
        m_job->Recompile();
        m_driver->SubmitRenderJob(m_job);
        m_driver->FlushRenderJobs();
    }
    m_drawing = false;
    m_settled = 0;
    if (indices >= m_indices.size()) {
        m_positions.clear();
        m_texCoords.clear();
        m_indices.clear();
        m_colors.clear();
        return;
    }
    // Six indices and four vertices a quad: the kept quads move to the front.
    const std::size_t vertices = indices / 6 * 4;
    m_positions.erase(m_positions.begin(), m_positions.begin() + static_cast<std::ptrdiff_t>(vertices * 4));
    m_texCoords.erase(m_texCoords.begin(), m_texCoords.begin() + static_cast<std::ptrdiff_t>(vertices * 2));
    m_colors.erase(m_colors.begin(), m_colors.begin() + static_cast<std::ptrdiff_t>(vertices));
    m_indices.erase(m_indices.begin(), m_indices.begin() + static_cast<std::ptrdiff_t>(indices));
    // With 12 indices drawn, 8 vertices are gone, so a third quad's first index moves from 8 to 0.
    for (std::uint16_t& index : m_indices) index = static_cast<std::uint16_t>(index - vertices);
}

}  // namespace video
}  // namespace kesto
