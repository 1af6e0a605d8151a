#pragma once
// The vertex and index arrays of one drawable: positions, normals, tangents,
// colours, up to eight sets of texture coordinates and 16-bit indices, with
// the primitive and index types and counts. Each array kind is static (packed
// into GPU buffers once, at Commit) or dynamic (kept in the caller's memory
// and passed at every draw). A geometry may share the static arrays and
// buffers of another one, its static source, which must outlive it.
//
// Set-up order: SetArrays, SetVertexCount, the array setters,
// SetPrimitiveType, SetIndexType, SetIndexCount, SetIndices, then Commit
// once. Callers that refill dynamic arrays call Unlock after each refill.
// Arrays stay owned by the caller unless a Lock operation made them.

#include <cstdint>

namespace kesto {
namespace video {

class Geometry {
public:
    enum StorageTypeEnum { STORAGE_STATIC = 0, STORAGE_DYNAMIC = 1 };
    enum IndexTypeEnum { INDEX_STRIP = 1, INDEX_LIST = 2 };
    enum PrimitiveTypeEnum { PRIMITIVE_TRIANGLES = 0, PRIMITIVE_LINES = 1 };

    // Array bits. Colours and tangents share one bit.
    static constexpr std::uint32_t ARRAY_POSITIONS = 1;
    static constexpr std::uint32_t ARRAY_NORMALS = 2;
    static constexpr std::uint32_t ARRAY_COLORS = 4;
    static constexpr std::uint32_t ARRAY_TANGENTS = 4;
    // Texture coordinates of unit n: ARRAY_TEXCOORDS0 << n, n from 0 to 7.
    static constexpr std::uint32_t ARRAY_TEXCOORDS0 = 8;
    static constexpr int kMaxTexCoordUnits = 8;

    virtual ~Geometry() = default;
    Geometry(const Geometry&) = delete;
    Geometry& operator=(const Geometry&) = delete;

    // Shares the static arrays of `source` (null for none): takes its array
    // bits and makes static here every kind that is static there; with static
    // indices also its primitive and index types and index count.
    virtual void SetStaticSource(Geometry* source);

    // An array whose bit is clear is absent: its setter does nothing, its
    // getter returns null. Positions, normals and tangents hold 4 floats per
    // vertex, colours one 32-bit value, texture coordinates 2 floats.
    virtual void SetPositions(const float* positions) = 0;
    virtual const float* GetPositions() const = 0;
    // A zero-filled array of the vertex count that the geometry owns, for
    // dynamic storage only; null for static storage or a clear bit.
    virtual float* LockPositions() = 0;
    virtual void SetNormals(const float* normals) = 0;
    virtual const float* GetNormals() const = 0;
    virtual float* LockNormals() = 0;
    virtual void SetTangents(const float* tangents) = 0;
    virtual const float* GetTangents() const = 0;
    virtual float* LockTangents() = 0;
    virtual void SetColors(const std::uint32_t* colors) = 0;
    virtual const std::uint32_t* GetColors() const = 0;
    virtual std::uint32_t* LockColors() = 0;
    virtual void SetTexCoords(unsigned unit, const float* texCoords) = 0;
    virtual const float* GetTexCoords(unsigned unit) const = 0;
    virtual float* LockTexCoords(unsigned unit) = 0;
    virtual void SetIndices(const std::uint16_t* indices) = 0;
    virtual const std::uint16_t* GetIndices() const = 0;
    virtual std::uint16_t* LockIndices() = 0;
    // Builds the GPU buffers of the static arrays; static arrays changed
    // afterwards are not uploaded again.
    virtual void Commit() = 0;
    virtual void Unlock() = 0;

    virtual bool OwnsVertices() const { return false; }
    virtual bool OwnsPositionArray() const { return false; }
    virtual bool OwnsNormalArray() const { return false; }
    virtual bool OwnsTangentArray() const { return false; }
    virtual bool OwnsColorArray() const { return false; }
    virtual bool OwnsTexCoordArray(unsigned /*unit*/) const { return false; }
    virtual bool OwnsIndices() const { return false; }

    void SetArrays(std::uint32_t arrays) { m_arrays = arrays; }
    std::uint32_t GetArrays() const { return m_arrays; }
    void SetVertexCount(std::uint32_t count) { m_vertexCount = count; }
    std::uint32_t GetVertexCount() const { return m_vertexCount; }
    // Indices drawn, or vertices for a draw without indices.
    void SetIndexCount(std::uint32_t count) { m_indexCount = count; }
    std::uint32_t GetIndexCount() const { return m_indexCount; }
    void SetIndexType(IndexTypeEnum type) { m_indexType = type; }
    IndexTypeEnum GetIndexType() const { return m_indexType; }
    void SetPrimitiveType(PrimitiveTypeEnum type) { m_primitiveType = type; }
    PrimitiveTypeEnum GetPrimitiveType() const { return m_primitiveType; }
    int GetPositionsStorageType() const { return m_positionsStorage; }
    int GetNormalsStorageType() const { return m_normalsStorage; }
    int GetColorsStorageType() const { return m_colorsStorage; }
    int GetTexCoordsStorageType() const { return m_texCoordsStorage; }
    int GetIndicesStorageType() const { return m_indicesStorage; }
    Geometry* GetStaticSource() const { return m_staticSource; }

protected:
    // Storage types (StorageTypeEnum) of positions, normals (and tangents),
    // colours, texture coordinates and indices.
    Geometry(int positions, int normals, int colors, int texCoords, int indices)
        : m_positionsStorage(positions),
          m_normalsStorage(normals),
          m_colorsStorage(colors),
          m_texCoordsStorage(texCoords),
          m_indicesStorage(indices) {}

    bool HasArray(std::uint32_t bits) const { return (m_arrays & bits) != 0; }

    std::uint32_t m_arrays = 0;
    int m_positionsStorage;
    int m_normalsStorage;
    int m_colorsStorage;
    int m_texCoordsStorage;
    int m_indicesStorage;
    Geometry* m_staticSource = nullptr;
    std::uint32_t m_vertexCount = 0;
    PrimitiveTypeEnum m_primitiveType = PRIMITIVE_TRIANGLES;
    IndexTypeEnum m_indexType = INDEX_LIST;
    std::uint32_t m_indexCount = 0;
};

}  // namespace video
}  // namespace kesto
