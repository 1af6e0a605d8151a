/*
 * Reads mesh records from a stream and gives each submesh a driver geometry as soon as its fields
 * are in. Mesh::Create registers a mesh, then Mesh::Load reads the header and picks plain or
 * skinned submeshes. Each one runs Load, LoadBody, ReadFields and BuildGeometry, and the skinned
 * kind goes on to read rigid and per-bone vertices. Skin later turns those into final positions,
 * normals and tangents, using matrices set beforehand. Living meshes sit in one process-wide list,
 * and a use count decides when Release deletes one.
 */
#include "master_libs/Scene3D/Mesh.h"

#include <algorithm>
#include <cstring>

#include "master_libs/Kesto/stream/ByteReader.h"
#include "master_libs/Kesto/stream/IStream.h"
#include "master_libs/Kesto/stream/StreamUtil.h"
#include "renderer/Driver.h"
#include "renderer/Geometry.h"

namespace kesto::scene {

// BuildGeometry reads these flags at the end of a submesh build, so a change affects only
// submeshes built afterwards. A freed array is gone for CPU readers too:
// MeshInstance::GetPositions then returns null.
bool MeshReleaseSwitches::positions = false;
bool MeshReleaseSwitches::normals = false;
bool MeshReleaseSwitches::tangents = false;
bool MeshReleaseSwitches::colours = false;
bool MeshReleaseSwitches::texCoords = false;
bool MeshReleaseSwitches::indices = false;

void MeshReleaseSwitches::ResetForTests() {
    positions = normals = tangents = colours = texCoords = indices = false;
}

namespace {

// Mesh and submesh records share this number. Another version counts as an empty record and not as
// damage, so loading reports success without reading further into it.
constexpr uint32_t kRecordVersion = 100;

// V × 3 floats from the file, stored as (x, y, z, 0).
bool ReadVectors4(stream::IStream& stream, uint32_t count, std::vector<float>& out) {
    stream::ByteReader in(stream);
    // Reading into a scratch array first leaves out untouched when the stream ends early. Vertex
    // 2, for example, moves from raw[6..8] to out[8..10], and out[11] keeps the 0 from assign.
    std::vector<float> raw(static_cast<size_t>(count) * 3);
    if (!in.Values(raw.data(), raw.size())) return false;
    out.assign(static_cast<size_t>(count) * 4, 0.0f);
    for (uint32_t i = 0; i < count; ++i) std::memcpy(&out[i * 4], &raw[i * 3], 3 * sizeof(float));
    return true;
}

// The process-wide list of living meshes; a mesh leaves it when freed.
std::vector<Mesh*>& MeshList() {
    static std::vector<Mesh*> list;
    return list;
}

}  // namespace

// ---------------------------------------------------------------- SubMesh

SubMesh::SubMesh(Mesh* owner) : mesh(owner) {}

// Defaulted here, where video::Geometry is a complete type; the header only forward-declares it,
// and unique_ptr needs the full type to delete it.
SubMesh::~SubMesh() = default;

int SubMesh::Load(stream::IStream& stream) {
    stream::ByteReader in(stream);
    uint32_t version = 0;
    if (!in.Value(version)) return -1;
    if (version != kRecordVersion) return 0;
    return LoadBody(stream);
}

int SubMesh::LoadBody(stream::IStream& stream) {
    if (!ReadFields(stream)) return -1;
    BuildGeometry();
    loaded = true;
    return 0;
}

bool SubMesh::ReadFields(stream::IStream& stream) {
    stream::ByteReader in(stream);
    const uint32_t format = mesh->vertexFormat;
    const bool plain = !mesh->skinned;
    if (!in.Value(vertexCount)) return false;
    const uint32_t v = vertexCount;
    // Skinned meshes carry these three arrays in the rigid and bone records that
    // SkinnedSubMesh::LoadBody reads later, so nothing may be consumed for them here.
    if (plain && (format & modelfile::kPositions) && !ReadVectors4(stream, v, positions)) return false;
    if (plain && (format & modelfile::kNormals) && !ReadVectors4(stream, v, normals)) return false;
    if (plain && (format & modelfile::kTangents) && !ReadVectors4(stream, v, tangents)) return false;
    if (format & modelfile::kColours) {
        colours.assign(v, 0u);
        if (!in.Values(colours.data(), v)) return false;
    }
    // Sets are appended, so a set's place in texCoordSets matches its number only when set 0 is
    // present; Mesh::Load rejects a format with the second set alone.
    for (uint32_t set = 0; set < 2; ++set) {
        if (!(format & (modelfile::kTexCoords0 << set))) continue;
        std::unique_ptr<float[]> coords(new float[static_cast<size_t>(v) * 2 + 1]());
        if (!in.Values(coords.get(), static_cast<size_t>(v) * 2)) return false;
        texCoordSets.push_back(std::move(coords));
    }
    float c[3];
    if (!in.Values(c, 3)) return false;
    centre = core::Vector3f(c[0], c[1], c[2]);
    if (!in.Value(indexCount)) return false;
    indices.reset(new uint16_t[indexCount + 1u]());
    if (!in.Values(indices.get(), indexCount)) return false;
    // An index past the vertices would make the draw read outside the buffers.
    for (uint32_t i = 0; i < indexCount; ++i) {
        if (indices[i] >= vertexCount) return false;
    }
    // Integer division drops a leftover: 7 indices give 2 triangles.
    triangleCount = indexCount / 3u;
    if (!stream::ReadString(stream, materialName)) return false;
    uint16_t textureCount = 0;
    if (!in.Value(textureCount)) return false;
    textureNames.clear();
    for (uint16_t t = 0; t < textureCount; ++t) {
        String name;
        if (!stream::ReadString(stream, name)) return false;
        textureNames.push_back(name);
    }
    return true;
}

// The geometry is handed pointers into the CPU arrays, then Commit runs, and only after that may
// the arrays be freed. For a skinned mesh the position, normal and tangent arrays are empty and
// null is passed; each SkinnedMeshInstance fills a geometry of its own and takes this one as its
// static source.
void SubMesh::BuildGeometry() {
    const uint32_t format = mesh->vertexFormat;
    const int dynamic = mesh->skinned ? video::Geometry::STORAGE_DYNAMIC : video::Geometry::STORAGE_STATIC;
    const int fixed = video::Geometry::STORAGE_STATIC;
    geometry.reset(video::CreateGeometry(dynamic, dynamic, fixed, fixed, fixed));
    // Nothing to upload to: the CPU arrays stay.
    if (!geometry) return;
    // The geometry packs its array bits differently from the file. Bits 0 to 2 stay, and bits 3 to
    // 5 move down by one. Format 0x13 gives 3 from the first half and 0x09 & 0x1C = 8 from the
    // second, 0x0B together.
    geometry->SetArrays((format & 7u) | ((format >> 1) & 0x1Cu));
    geometry->SetVertexCount(vertexCount);
    if (format & modelfile::kPositions)
        geometry->SetPositions(positions.empty() ? nullptr : positions.data());
    if (format & modelfile::kNormals) geometry->SetNormals(normals.empty() ? nullptr : normals.data());
    if (format & modelfile::kTangents) geometry->SetTangents(tangents.empty() ? nullptr : tangents.data());
    if (format & modelfile::kColours) geometry->SetColors(colours.empty() ? nullptr : colours.data());
    if (format & modelfile::kTexCoords0)
        geometry->SetTexCoords(0, !texCoordSets.empty() ? texCoordSets[0].get() : nullptr);
    if (format & modelfile::kTexCoords1) {
        geometry->SetTexCoords(1, texCoordSets.size() > 1 ? texCoordSets[1].get() : nullptr);
    }
    geometry->SetPrimitiveType(video::Geometry::PRIMITIVE_TRIANGLES);
    geometry->SetIndexType(video::Geometry::INDEX_LIST);
    geometry->SetIndexCount(indexCount);
    geometry->SetIndices(indices.get());
    geometry->Commit();

    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    if (MeshReleaseSwitches::positions) std::vector<float>().swap(positions);
    if (MeshReleaseSwitches::normals) std::vector<float>().swap(normals);
    if (MeshReleaseSwitches::tangents) std::vector<float>().swap(tangents);
    if (MeshReleaseSwitches::texCoords) {
        for (auto& set : texCoordSets) set.reset();
        texCoordSets.clear();
    }
    if (MeshReleaseSwitches::colours) std::vector<uint32_t>().swap(colours);
    if (MeshReleaseSwitches::indices) indices.reset();
}

// --------------------------------------------------------- SkinnedSubMesh

SkinnedSubMesh::SkinnedSubMesh(Mesh* owner) : SubMesh(owner) {}

SkinnedSubMesh::~SkinnedSubMesh() = default;

int SkinnedSubMesh::LoadBody(stream::IStream& stream) {
    stream::ByteReader in(stream);
    // The base part comes first in the record, and reading it also builds the geometry and sets
    // loaded. Damage found after it still returns -1, and Mesh::Load then fails as a whole.
    if (SubMesh::LoadBody(stream) != 0) return -1;
    const uint32_t format = mesh->vertexFormat;
    const bool withNormals = (format & modelfile::kNormals) != 0;
    // Tangents count only together with normals. Skin applies the same rule, so the stride chosen
    // here and the floats read there agree.
    const bool withTangents = withNormals && (format & modelfile::kTangents) != 0;

    uint16_t rigidCount = 0;
    if (!in.Value(rootNodeIndex) || !in.Value(rigidCount)) return -1;
    rigidIndices.assign(rigidCount, 0);
    if (!in.Values(rigidIndices.data(), rigidCount)) return -1;
    for (uint16_t index : rigidIndices) {
        if (index >= vertexCount) return -1;
    }
    const size_t rigidFloats = static_cast<size_t>(rigidCount) * 3;
    // Entry r of each rigid array belongs to rigidIndices[r] and starts at float r * 3.
    if (rigidCount > 0 && (format & modelfile::kPositions)) {
        rigidPositions.assign(rigidFloats, 0.0f);
        if (!in.Values(rigidPositions.data(), rigidFloats)) return -1;
    }
    if (rigidCount > 0 && (format & modelfile::kNormals)) {
        rigidNormals.assign(rigidFloats, 0.0f);
        if (!in.Values(rigidNormals.data(), rigidFloats)) return -1;
    }
    if (rigidCount > 0 && (format & modelfile::kTangents)) {
        rigidTangents.assign(rigidFloats, 0.0f);
        if (!in.Values(rigidTangents.data(), rigidFloats)) return -1;
    }

    uint16_t boneCount = 0;
    if (!in.Value(boneCount)) return -1;
    boneNodeIndices.assign(boneCount, 0);
    boneVertices.clear();
    boneVertices.resize(boneCount);
    boneMatrices.assign(boneCount, nullptr);
    // Four floats and a 4-byte index make 20 bytes; each further group of four floats adds 16,
    // giving 36 and 52.
    const uint16_t stride = withTangents ? 52 : (withNormals ? 36 : 20);
    for (uint16_t b = 0; b < boneCount; ++b) {
        uint16_t count = 0;
        if (!in.Value(boneNodeIndices[b]) || !in.Value(count)) return -1;
        BoneVertices& bone = boneVertices[b];
        bone.count = count;
        bone.stride = stride;
        bone.data.reset(new uint8_t[static_cast<size_t>(count) * stride + 1]());
        for (uint16_t r = 0; r < count; ++r) {
            // 42 bytes with normals (the tangent is always there), 18 without.
            uint16_t index = 0;
            float position[3];
            float normal[3] = {0.0f, 0.0f, 0.0f};
            float tangent[3] = {0.0f, 0.0f, 0.0f};
            float weight = 0.0f;
            if (!in.Value(index) || !in.Values(position, 3)) return -1;
            // The tangent has to be read even when the format does not use it, or the weight and
            // all later records would be read 12 bytes too early.
            if (withNormals && (!in.Values(normal, 3) || !in.Values(tangent, 3))) return -1;
            if (!in.Value(weight)) return -1;
            if (index >= vertexCount) return -1;

            float out[12] = {};
            // Weighting at load saves that multiplication at every skinning. Position x = 2 with
            // weight 0.25 is stored as 0.5, with 0.25 itself in out[3].
            for (int a = 0; a < 3; ++a) out[a] = position[a] * weight;
            out[3] = weight;
            if (withNormals) {
                for (int a = 0; a < 3; ++a) out[4 + a] = normal[a] * weight;
            }
            if (withTangents) {
                for (int a = 0; a < 3; ++a) out[8 + a] = tangent[a] * weight;
            }
            uint8_t* record = bone.data.get() + static_cast<size_t>(r) * stride;
            std::memcpy(record, out, stride - 4u);
            const uint32_t wide = index;
            std::memcpy(record + stride - 4, &wide, sizeof wide);
        }
    }
    return 0;
}

// Rigid vertices are assigned and weighted ones are added up, so the arrays are cleared first and
// the rigid pass must come before the bones. The positions pointer must not be null. The fourth
// float of each vertex stays 0, and normals and tangents are not normalised again.
void SkinnedSubMesh::Skin(float* p, float* n, float* t, uint32_t count) const {
    const uint32_t format = mesh->vertexFormat;
    const bool withNormals = (format & modelfile::kNormals) != 0 && n != nullptr;
    const bool withTangents = withNormals && (format & modelfile::kTangents) != 0 && t != nullptr;

    std::memset(p, 0, static_cast<size_t>(count) * 16);
    if (n != nullptr && (format & modelfile::kNormals)) std::memset(n, 0, static_cast<size_t>(count) * 16);
    if (t != nullptr && (format & modelfile::kTangents)) std::memset(t, 0, static_cast<size_t>(count) * 16);

    if (rootMatrix != nullptr && !rigidPositions.empty()) {
        const float* M = rootMatrix->M;
        for (size_t r = 0; r < rigidIndices.size(); ++r) {
            const uint32_t v = rigidIndices[r];
            // The caller's count may differ from the vertexCount that the indices were checked
            // against at load, so each index is tested again.
            if (v >= count) continue;
            const float* in = &rigidPositions[r * 3];
            float* out = p + v * 4;
            // Matrices are stored by column: elements 12 to 14 hold the translation, which normals
            // and tangents leave out because they are directions.
            out[0] = M[0] * in[0] + M[4] * in[1] + M[8] * in[2] + M[12];
            out[1] = M[1] * in[0] + M[5] * in[1] + M[9] * in[2] + M[13];
            out[2] = M[2] * in[0] + M[6] * in[1] + M[10] * in[2] + M[14];
            if (withNormals && !rigidNormals.empty()) {
                const float* nin = &rigidNormals[r * 3];
                float* nout = n + v * 4;
                nout[0] = M[0] * nin[0] + M[4] * nin[1] + M[8] * nin[2];
                nout[1] = M[1] * nin[0] + M[5] * nin[1] + M[9] * nin[2];
                nout[2] = M[2] * nin[0] + M[6] * nin[1] + M[10] * nin[2];
            }
            if (withTangents && !rigidTangents.empty()) {
                const float* tin = &rigidTangents[r * 3];
                float* tout = t + v * 4;
                tout[0] = M[0] * tin[0] + M[4] * tin[1] + M[8] * tin[2];
                tout[1] = M[1] * tin[0] + M[5] * tin[1] + M[9] * tin[2];
                tout[2] = M[2] * tin[0] + M[6] * tin[1] + M[10] * tin[2];
            }
        }
    }

    for (size_t b = 0; b < boneVertices.size(); ++b) {
        const BoneVertices& bone = boneVertices[b];
        // A bone without a matrix adds nothing, so its share is missing from the sums of its
        // vertices.
        if (bone.count == 0 || b >= boneMatrices.size() || boneMatrices[b] == nullptr) continue;
        const float* M = boneMatrices[b]->M;
        for (uint32_t r = 0; r < bone.count; ++r) {
            const uint8_t* record = bone.data.get() + static_cast<size_t>(r) * bone.stride;
            float f[12];
            std::memcpy(f, record, bone.stride - 4u);
            uint32_t v = 0;
            std::memcpy(&v, record + bone.stride - 4, sizeof v);
            if (v >= count) continue;
            // The weight stands in for the homogeneous coordinate: the
            // bone's translation enters weighted.
            float* out = p + v * 4;
            // Take two records for one vertex, both at x = 2, with weights 0.25 and 0.75, under
            // bones that only shift x by 4 and by 0. They add 0.5 + 4 × 0.25 = 1.5 and 1.5, so the
            // vertex ends at 3.
            out[0] += M[0] * f[0] + M[4] * f[1] + M[8] * f[2] + M[12] * f[3];
            out[1] += M[1] * f[0] + M[5] * f[1] + M[9] * f[2] + M[13] * f[3];
            out[2] += M[2] * f[0] + M[6] * f[1] + M[10] * f[2] + M[14] * f[3];
            if (withNormals) {
                float* nout = n + v * 4;
                nout[0] += M[0] * f[4] + M[4] * f[5] + M[8] * f[6];
                nout[1] += M[1] * f[4] + M[5] * f[5] + M[9] * f[6];
                nout[2] += M[2] * f[4] + M[6] * f[5] + M[10] * f[6];
            }
            if (withTangents) {
                float* tout = t + v * 4;
                tout[0] += M[0] * f[8] + M[4] * f[9] + M[8] * f[10];
                tout[1] += M[1] * f[8] + M[5] * f[9] + M[9] * f[10];
                tout[2] += M[2] * f[8] + M[6] * f[9] + M[10] * f[10];
            }
        }
    }
}

// ------------------------------------------------------------------- Mesh

Mesh::Mesh() = default;

// Erasing this way keeps the creation order of the other meshes and does nothing for a mesh that
// was never listed.
Mesh::~Mesh() {
    auto& list = MeshList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// The mesh is listed before loading, and the destructor takes it off again if loading fails. The
// result has a use count of 0; each MeshInstance adds one.
Mesh* Mesh::Create(stream::IStream& stream) {
    auto* mesh = new Mesh();
    MeshList().push_back(mesh);
    if (!mesh->Load(stream)) {
        delete mesh;
        return nullptr;
    }
    return mesh;
}

void Mesh::Release(Mesh* mesh) {
    if (mesh == nullptr) return;
    // The test is <= 0 so that a mesh no instance ever took is freed here too: its count drops
    // from 0 to -1.
    if (--mesh->useCount <= 0) delete mesh;
}

// Callers get the live list, so creating or freeing a mesh while iterating over it invalidates
// their iterators.
const std::vector<Mesh*>& Mesh::GetAll() {
    return MeshList();
}

bool Mesh::Load(stream::IStream& stream) {
    stream::ByteReader in(stream);
    uint32_t version = 0;
    if (!in.Value(version)) return false;
    if (version != kRecordVersion) return true;

    uint8_t skinnedByte = 0;
    float box[6];
    uint16_t count = 0;
    if (!in.Value(skinnedByte) || !in.Value(vertexFormat) || !in.Values(box, 6) || !in.Value(count)) {
        return false;
    }
    skinned = skinnedByte != 0;
    boxMin = core::Vector3f(box[0], box[1], box[2]);
    boxMax = core::Vector3f(box[3], box[4], box[5]);
    // Layouts the reader cannot place: a second coordinate set without the
    // first, or skinned vertices with no positions to skin.
    if ((vertexFormat & modelfile::kTexCoords1) && !(vertexFormat & modelfile::kTexCoords0)) return false;
    if (skinned && !(vertexFormat & modelfile::kPositions)) return false;

    // Submeshes gather in a local vector first, so an early return frees those already read and
    // leaves subMeshCount as it was.
    std::vector<std::unique_ptr<SubMesh>> read;
    for (uint16_t s = 0; s < count; ++s) {
        std::unique_ptr<SubMesh> sub(skinned ? new SkinnedSubMesh(this) : new SubMesh(this));
        if (sub->Load(stream) != 0) return false;
        // A submesh whose version was unknown has no geometry: keep it from the instances.
        if (sub->IsLoaded()) read.push_back(std::move(sub));
    }
    subMeshCount = static_cast<uint32_t>(read.size());
    subMeshes.reset(new std::unique_ptr<SubMesh>[subMeshCount + 1u]);
    for (uint32_t s = 0; s < subMeshCount; ++s) subMeshes[s] = std::move(read[s]);
    return true;
}

}  // namespace kesto::scene
