#pragma once
// The model file as plain data: the one writer of the format (the content
// tool and tests make model files with it) and a checking reader used to dump
// files back. The engine's model loader reads the same layout straight into
// nodes, meshes and instances.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kesto::scene::modelfile {

constexpr uint32_t kVersion = 100;

// Vertex format bits of a mesh.
enum VertexFormat : uint32_t {
    kPositions = 0x1,
    kNormals = 0x2,
    kTangents = 0x4,
    kColours = 0x8,
    kTexCoords0 = 0x10,
    kTexCoords1 = 0x20,
};

struct NodeRecord {
    uint32_t version = kVersion;
    std::string name;
    bool isDummy = false;
    int16_t parent = -1;
    float position[3] = {0, 0, 0};
    float rotation[4] = {0, 0, 0, 1};  // x, y, z, w
    float scale[3] = {1, 1, 1};
    std::vector<std::pair<std::string, std::string>> properties;
};

// One weighted vertex of a bone as stored: not yet multiplied by the weight.
// The tangent is always stored when the mesh has normals.
struct WeightedVertex {
    uint16_t index = 0;
    float position[3] = {0, 0, 0};
    float normal[3] = {0, 0, 0};
    float tangent[3] = {0, 0, 0};
    float weight = 1.0f;
};

struct BoneRecord {
    uint16_t node = 0;
    std::vector<WeightedVertex> vertices;
};

struct SubMeshRecord {
    uint32_t version = kVersion;
    uint16_t vertexCount = 0;
    // Three floats per vertex; only in meshes that are not skinned.
    std::vector<float> positions, normals, tangents;
    std::vector<uint32_t> colours;
    // Two floats per vertex.
    std::vector<float> texCoords0, texCoords1;
    float centre[3] = {0, 0, 0};
    std::vector<uint16_t> indices;
    std::string material;
    std::vector<std::string> textures;
    // Skinned meshes only.
    uint16_t rootNode = 0;
    std::vector<uint16_t> rigidIndices;
    std::vector<float> rigidPositions, rigidNormals, rigidTangents;  // three floats per rigid vertex
    std::vector<BoneRecord> bones;
};

struct MeshRecord {
    uint32_t version = kVersion;
    bool skinned = false;
    uint32_t format = kPositions;
    float boxMin[3] = {-1, -1, -1};
    float boxMax[3] = {1, 1, 1};
    std::vector<SubMeshRecord> subMeshes;
};

struct GroupEntry {
    uint8_t slot = 0;  // 1 to 5: that level; anything else: the default slot 0
    MeshRecord mesh;
};

struct MeshGroupRecord {
    uint32_t version = kVersion;
    uint32_t anchor = 0;
    std::vector<GroupEntry> entries;
};

struct ModelRecord {
    uint32_t version = kVersion;
    std::vector<NodeRecord> nodes;
    uint8_t lodCount = 1;
    std::vector<MeshGroupRecord> groups;
};

// Bytes of one weighted vertex record: 42 when the mesh has normals (the
// tangent is stored with them whether or not the format has tangents), 18
// without.
constexpr uint32_t WeightedVertexSize(uint32_t format) {
    return (format & kNormals) != 0 ? 42 : 18;
}

// False, with a one-line reason naming the record ("groups[0].entries[1].mesh
// .subMeshes[0].indices[5]: ..."), when the record does not describe a file the
// loader accepts: array lengths that do not match the vertex count and format,
// skinned data in a plain mesh, a normal or tangent of a weighted vertex in a
// mesh without normals, vertex, parent, anchor, root or bone indices out of
// range, a parent cycle, counts or strings past 16 bits, a LOD count outside 1
// to 5, unknown format bits, texture coordinates of set 1 without set 0, a
// skinned mesh without positions. Record versions are not checked.
bool Check(const ModelRecord& model, std::string* error);

// Appends the file's bytes to `out` after Check. Versions are written as
// given, so tests can make files the loader must refuse by version.
bool Write(const ModelRecord& model, std::vector<uint8_t>& out, std::string* error);

// Reads a whole file; false, with a one-line reason, for a version other than
// 100 in any record, a file that ends early (also right after the nodes, which
// the loader would take as one level and no groups) or has bytes after the
// last group, or a record Check refuses.
bool Read(const uint8_t* data, size_t size, ModelRecord& out, std::string* error);

}  // namespace kesto::scene::modelfile
