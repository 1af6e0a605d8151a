#pragma once
// The loaded geometry of one level of detail of one mesh LOD group: submeshes
// with their vertex arrays, triangle list, material and texture names, and a
// driver geometry built at load time. Skinned submeshes keep their vertices
// relative to bones (rigid ones in a root node's space, weighted ones per
// bone, premultiplied by the weight).

#include <cstdint>
#include <memory>
#include <vector>

#include "master_libs/Kesto/core/Matrix4.h"
#include "master_libs/Kesto/core/String.h"
#include "master_libs/Kesto/core/Vector.h"
#include "master_libs/Kesto/scene/ModelFile.h"

namespace kesto {
namespace stream {
class IStream;
}
namespace video {
class Geometry;
}

namespace scene {

class Mesh;

// Process-wide switches: when set, a submesh frees its CPU copy of that array
// once the geometry has uploaded it. All false at start; the game turns them on.
struct MeshReleaseSwitches {
    static bool positions;
    static bool normals;
    static bool tangents;
    static bool colours;
    static bool texCoords;
    static bool indices;
    static void ResetForTests();
};

class SubMesh {
public:
    explicit SubMesh(Mesh* mesh);
    virtual ~SubMesh();
    SubMesh(const SubMesh&) = delete;
    SubMesh& operator=(const SubMesh&) = delete;

    // Reads the version and, when it is 100, the body. 0 when read or when
    // the version is unknown (nothing more is read); -1 for a damaged or
    // truncated record (an index past the vertices included).
    virtual int Load(stream::IStream& stream);
    virtual int LoadBody(stream::IStream& stream);

    // The body was read; a submesh without it must not reach the instances.
    // Without a driver (tools, tests without GL) a read submesh has no geometry.
    bool IsLoaded() const { return loaded; }

protected:
    // The plain fields of the record; positions, normals and tangents only
    // for meshes that are not skinned. False when damaged or cut short.
    bool ReadFields(stream::IStream& stream);
    // Builds and fills the geometry, then frees what the switches ask for.
    void BuildGeometry();

public:
    Mesh* mesh = nullptr;
    core::Vector3f centre{0.0f, 0.0f, 0.0f};
    uint16_t vertexCount = 0;
    uint16_t indexCount = 0;
    std::unique_ptr<uint16_t[]> indices;
    uint32_t triangleCount = 0;
    // Four floats per vertex (x, y, z, 0); empty for skinned meshes.
    std::vector<float> positions;
    std::vector<float> normals;
    std::vector<float> tangents;
    std::vector<uint32_t> colours;
    // Two floats per vertex per set.
    std::vector<std::unique_ptr<float[]>> texCoordSets;
    String materialName;
    std::vector<String> textureNames;
    std::unique_ptr<video::Geometry> geometry;
    bool loaded = false;
};

// Weighted vertices of one bone, one record each: position × weight, weight,
// [normal × weight, 0], [tangent × weight, 0], vertex index (uint32).
struct BoneVertices {
    uint16_t count = 0;
    // 20 bytes without normals, 36 with normals, 52 with normals and tangents.
    uint16_t stride = 0;
    std::unique_ptr<uint8_t[]> data;
};

class SkinnedSubMesh : public SubMesh {
public:
    explicit SkinnedSubMesh(Mesh* mesh);
    ~SkinnedSubMesh() override;

    int LoadBody(stream::IStream& stream) override;

    // Fills positions, normals and tangents (4 floats per vertex each) of
    // `vertexCount` vertices from rootMatrix and boneMatrices. Normals and
    // tangents may be null when the mesh has none.
    void Skin(float* positions, float* normals, float* tangents, uint32_t vertexCount) const;

    uint16_t rootNodeIndex = 0;
    std::vector<uint16_t> rigidIndices;
    // Three floats per rigid vertex, in the root node's space.
    std::vector<float> rigidPositions;
    std::vector<float> rigidNormals;
    std::vector<float> rigidTangents;
    std::vector<uint16_t> boneNodeIndices;
    std::vector<BoneVertices> boneVertices;
    // Set before each skinning.
    const core::Matrix4* rootMatrix = nullptr;
    std::vector<const core::Matrix4*> boneMatrices;
};

class Mesh {
public:
    Mesh();
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    // A new mesh read from `stream`, appended to the process-wide list; null
    // (and nothing kept) when the record is damaged or cut short.
    static Mesh* Create(stream::IStream& stream);
    // Takes one use away; the last one frees the mesh with its geometries.
    static void Release(Mesh* mesh);
    // Every mesh alive, in creation order.
    static const std::vector<Mesh*>& GetAll();
    // False when the record is damaged or cut short; a mesh whose version is
    // not 100 reads nothing more and keeps no submeshes.
    bool Load(stream::IStream& stream);

    bool HasNormals() const { return (vertexFormat & modelfile::kNormals) != 0; }
    bool HasTangents() const { return (vertexFormat & modelfile::kTangents) != 0; }

    int useCount = 0;
    bool skinned = false;
    uint32_t vertexFormat = 0;
    uint32_t subMeshCount = 0;
    std::unique_ptr<std::unique_ptr<SubMesh>[]> subMeshes;
    core::Vector3f boxMin{-1.0f, -1.0f, -1.0f};
    core::Vector3f boxMax{1.0f, 1.0f, 1.0f};
};

}  // namespace scene
}  // namespace kesto
