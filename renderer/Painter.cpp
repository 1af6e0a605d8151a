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
    return (argb & 0xFF00FF00u) | ((argb >> 16) & 0xFFu) | ((argb & 0xFFu) << 16);
}

}  // namespace

Painter::Painter() = default;

Painter::~Painter() {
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

void Painter::SetMaterial(const Material& material) {
    Flush();
    m_material = material;
}

void Painter::DrawQuad(const QuadVertex& v0, const QuadVertex& v1, const QuadVertex& v2,
                       const QuadVertex& v3) {
    if (g_lastPainterUsed != this) {
        if (g_lastPainterUsed != nullptr) g_lastPainterUsed->Flush();
        g_lastPainterUsed = this;
    }
    if (GetVertexCount() + 4 > kMaxVertices) {
        Flush();
        g_lastPainterUsed = this;
    }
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
    g_lastPainterUsed = nullptr;
    FlushSpriteBatch();
    if (!m_indices.empty() && m_initialised) {
        m_geometry->SetIndexType(Geometry::INDEX_LIST);
        m_geometry->SetIndexCount(static_cast<std::uint32_t>(m_indices.size()));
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
    m_positions.clear();
    m_texCoords.clear();
    m_indices.clear();
    m_colors.clear();
}

}  // namespace video
}  // namespace kesto
