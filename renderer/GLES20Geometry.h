#pragma once
// The OpenGL ES 2.0 geometry. Static arrays are interleaved into one vertex
// buffer (normals and tangents packed as four 16-bit integers) and static
// indices go into an index buffer; dynamic arrays are passed from the
// caller's memory at every draw. A geometry with a static source draws from
// the source's buffers and never deletes them.

#include <cstdint>
#include <vector>

#include "renderer/Geometry.h"

namespace kesto {
namespace video {

struct ShaderAttribute;

class GLES20Geometry : public Geometry {
public:
    // The texture-coordinate tables get one entry per texture unit: `units`,
    // or with -1 the current driver's count (8 without a driver).
    GLES20Geometry(int positions, int normals, int colors, int texCoords, int indices, int units = -1);
    ~GLES20Geometry() override;

    void SetPositions(const float* positions) override;
    const float* GetPositions() const override;
    float* LockPositions() override;
    void SetNormals(const float* normals) override;
    const float* GetNormals() const override;
    float* LockNormals() override;
    void SetTangents(const float* tangents) override;
    const float* GetTangents() const override;
    float* LockTangents() override;
    void SetColors(const std::uint32_t* colors) override;
    const std::uint32_t* GetColors() const override;
    std::uint32_t* LockColors() override { return nullptr; }
    void SetTexCoords(unsigned unit, const float* texCoords) override;
    const float* GetTexCoords(unsigned unit) const override;
    float* LockTexCoords(unsigned /*unit*/) override { return nullptr; }
    void SetIndices(const std::uint16_t* indices) override { m_indices = indices; }
    const std::uint16_t* GetIndices() const override;
    std::uint16_t* LockIndices() override { return nullptr; }
    void Commit() override;
    void Unlock() override;

    // Points the program's attributes (its attribute table: OpenGL location,
    // in-use flag, semantic) at this geometry's arrays and enables them,
    // appending every enabled location to `enabled`.
    void BindAttributes(const ShaderAttribute* attributes, unsigned count,
                        std::vector<std::uint32_t>& enabled);
    // Issues the draw call for the primitive and index types.
    void Draw();

    std::uint32_t GetVertexBuffer() const { return m_vertexBuffer; }
    std::uint32_t GetIndexBuffer() const { return m_indexBuffer; }
    int GetStride() const { return m_stride; }
    int GetPositionsOffset() const { return m_positionsOffset; }
    int GetNormalsOffset() const { return m_normalsOffset; }
    int GetTangentsOffset() const { return m_tangentsOffset; }
    int GetColorsOffset() const { return m_colorsOffset; }
    // -1 when the unit's coordinates are not in the vertex buffer.
    int GetTexCoordsOffset(unsigned unit) const;
    bool IsPositionsLocked() const { return m_positionsLocked; }

private:
    // The vertices a draw reads: up to the largest index, or the count drawn.
    std::uint32_t DrawnVertexCount() const;
    // Shared form of the three float arrays of 4 components.
    const float* GetVectorArray(std::uint32_t bit, int storage, const float* given, const float* owned,
                                const float* (Geometry::*fromSource)() const) const;
    float* LockVectorArray(std::uint32_t bit, int storage, float*& owned, bool& lockMark);
    // The static source as a GLES 2.0 geometry, or null.
    const GLES20Geometry* Source() const;

    const float* m_positions = nullptr;
    const float* m_normals = nullptr;
    const float* m_tangents = nullptr;
    const std::uint32_t* m_colors = nullptr;
    std::vector<const float*> m_texCoords;
    const std::uint16_t* m_indices = nullptr;
    int m_stride = 0;
    float* m_ownedPositions = nullptr;
    float* m_ownedNormals = nullptr;
    float* m_ownedTangents = nullptr;
    bool m_positionsLocked = false;
    bool m_normalsLocked = false;
    bool m_tangentsLocked = false;
    std::uint32_t m_vertexBuffer = 0;
    int m_positionsOffset = -1;
    int m_normalsOffset = -1;
    int m_tangentsOffset = -1;
    int m_colorsOffset = -1;
    std::vector<int> m_texCoordsOffsets;
    std::uint32_t m_indexBuffer = 0;
    // The arrays given by pointer, copied here for each draw.
    std::uint32_t m_streamBuffer = 0;
    std::vector<std::uint8_t> m_streamBytes;
};

}  // namespace video
}  // namespace kesto
