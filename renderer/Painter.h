#pragma once
// Collects 2D quads (position, texture coordinates, colour per vertex) and
// draws them in one indexed draw with the material set last; quads of one
// material set again and again join one draw. Painting order is drawing
// order: a painter's quads are drawn before another painter or the sprite
// batch adds anything, and a painter draws the sprite batch's pending quads
// before its own. A draw submitted to the driver by anything else comes
// after the quads of every setting but the last, as when each setting drew
// what was pending. Rendering thread only.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "renderer/Material.h"

namespace kesto {
namespace video {

class Driver;
class Geometry;
class RenderJob;

class Painter {
public:
    // A corner of a quad; the colour is ARGB (alpha in the top byte).
    struct QuadVertex {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        float u = 0.0f;
        float v = 0.0f;
        std::uint32_t color = 0;
    };

    // How the sprite batch, which lives above the renderer, is flushed; it
    // does nothing when the batch holds nothing.
    using BatchFlush = void (*)();

    // Set-up waits for the first flush, when the engine's driver exists.
    Painter();
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // Draws what is pending, then takes a copy of `material`; a material
    // equal to the one held keeps the pending quads for one draw with those
    // that follow.
    void SetMaterial(const Material& material);
    // Appends one quad, its corners in order around it (drawn as the
    // triangles 0, 1, 2 and 0, 2, 3). Quads pending in another painter are
    // drawn first; a painter whose 16-bit indices would wrap draws first too.
    void DrawQuad(const QuadVertex& v0, const QuadVertex& v1, const QuadVertex& v2, const QuadVertex& v3);
    // Draws the sprite batch, then the pending quads, through the driver's
    // queue. Without a driver nothing is drawn and the quads are dropped.
    void Flush();

    // The painter with quads pending, or null.
    static Painter* GetLastPainterUsed();
    // Called by the driver before it takes a render job: the last painter
    // used draws the quads it holds from before its last material setting
    // (none of its own jobs).
    static void BeforeOtherDraw(const RenderJob* job);
    // Registers the sprite batch's flush (null for none).
    static void SetSpriteBatchFlush(BatchFlush flush);
    static void FlushSpriteBatch();

    // Pending data: 4 floats per vertex (x, y, z, 0), 2 texture coordinates,
    // one ABGR colour, 6 indices per quad.
    std::uint32_t GetVertexCount() const { return static_cast<std::uint32_t>(m_positions.size() / 4); }
    const std::vector<float>& GetPositions() const { return m_positions; }
    const std::vector<float>& GetTexCoords() const { return m_texCoords; }
    const std::vector<std::uint16_t>& GetIndices() const { return m_indices; }
    const std::vector<std::uint32_t>& GetColors() const { return m_colors; }
    const Material& GetMaterial() const { return m_material; }
    bool IsInitialised() const { return m_initialised; }

    // Vertices a painter holds at most: the indices are 16-bit.
    static constexpr std::uint32_t kMaxVertices = 65536;

private:
    bool Init();
    // Draws the first `indices` pending indices and keeps the rest.
    void Draw(std::size_t indices);

    bool m_initialised = false;
    Driver* m_driver = nullptr;
    Material m_material;
    Geometry* m_geometry = nullptr;  // owned
    RenderJob* m_job = nullptr;      // owned
    // Cleared after every flush; their capacity is kept.
    std::vector<float> m_positions;
    std::vector<float> m_texCoords;
    std::vector<std::uint16_t> m_indices;
    std::vector<std::uint32_t> m_colors;
    // The pending indices from before the last material setting.
    std::size_t m_settled = 0;
    bool m_drawing = false;
};

}  // namespace video
}  // namespace kesto
