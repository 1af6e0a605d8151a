/*
 * Turns the bytes of a model file into a tree of records and back. Read takes nodes, then mesh
 * groups with their meshes, submeshes and skinning data in stored order, and ends with Check;
 * Write runs Check first and then emits the same fields in the same order. No marker in the file
 * says which vertex arrays follow: the mesh's format bits and skinned flag decide it, so the
 * checking, writing and reading functions must change together. A failure stops the work at once
 * and gives one "where: what" reason.
 */
#include "master_libs/Kesto/scene/ModelFile.h"

#include <cmath>
#include <cstring>

#include "master_libs/Kesto/stream/ByteReader.h"
#include "master_libs/Kesto/stream/ByteWriter.h"

namespace kesto::scene::modelfile {

namespace {

using stream::ByteReader;
using stream::ByteWriter;

// Counts and text lengths are stored in 16 bits. 65535 still fits; 65536 would be written as 0.
constexpr size_t kMax16 = 0xFFFF;
// CheckMesh refuses a bit outside this set, since no function here would store or read data for
// it.
constexpr uint32_t kKnownFormatBits =
    kPositions | kNormals | kTangents | kColours | kTexCoords0 | kTexCoords1;

// Always returns false, so a caller can report and leave in one statement. A null `error` drops
// the reason but not the failure.
bool Fail(std::string* error, const std::string& where, const std::string& what) {
    if (error != nullptr) *error = where + ": " + what;
    return false;
}

// Extends a path by one step: "nodes[2]", "properties" and 0 give "nodes[2].properties[0]".
std::string At(const std::string& path, const char* member, size_t i) {
    return path + "." + member + "[" + std::to_string(i) + "]";
}

// Used in messages only. The overload that takes a ByteWriter stores a count instead.
std::string Count(size_t n, const char* what) {
    return std::to_string(n) + " " + what;
}

// ---------------------------------------------------------------- checking

bool CheckString(const std::string& text, const std::string& where, std::string* error) {
    if (text.size() > kMax16) return Fail(error, where, "longer than 65535 bytes");
    return true;
}

bool CheckCount(size_t count, const std::string& where, std::string* error) {
    if (count > kMax16) return Fail(error, where, "more than 65535 entries");
    return true;
}

// An array that holds `per` values for each of `count` entries when `present`, else nothing.
// `unit` names what is counted ("vertices", "rigid vertices").
template <class T>
bool CheckArray(const std::vector<T>& values, bool present, size_t count, size_t per, const char* unit,
                const std::string& where, std::string* error) {
    // Both directions are checked: with 10 vertices and 3 values each, a present array must hold
    // exactly 30 numbers and an absent one must be empty. The writer stores no array lengths, so a
    // wrong size would shift everything after it.
    const size_t expected = present ? count * per : 0;
    if (values.size() == expected) return true;
    if (!present) return Fail(error, where, "not stored with this vertex format");
    return Fail(error, where,
                "holds " + std::to_string(values.size()) + " numbers; " + Count(count, unit) + " need " +
                    std::to_string(expected));
}

// +0 in every component: what a record without the vector reads back as.
bool IsZero(const float (&v)[3]) {
    for (float f : v) {
        // -0 compares equal to 0, so the sign bit is tested as well; otherwise a -0 that is not
        // stored would come back as +0. NaN differs from 0 and is refused too.
        if (f != 0 || std::signbit(f)) return false;
    }
    return true;
}

// Checks the fields and parent range of every node first, because the cycle search below uses
// parents as indices without testing them again.
bool CheckNodes(const std::vector<NodeRecord>& nodes, std::string* error) {
    if (!CheckCount(nodes.size(), "nodes", error)) return false;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const NodeRecord& node = nodes[i];
        const std::string path = "nodes[" + std::to_string(i) + "]";
        if (!CheckString(node.name, path + ".name", error) ||
            !CheckCount(node.properties.size(), path + ".properties", error)) {
            return false;
        }
        for (size_t p = 0; p < node.properties.size(); ++p) {
            const std::string where = At(path, "properties", p);
            if (!CheckString(node.properties[p].first, where, error) ||
                !CheckString(node.properties[p].second, where, error)) {
                return false;
            }
        }
        // A negative parent means the node has none. A parent may stand later in the list than its
        // child, so the test is against the full node count.
        if (node.parent >= 0 && static_cast<size_t>(node.parent) >= nodes.size()) {
            return Fail(
                error, path + ".parent",
                std::to_string(node.parent) + " is out of range (" + Count(nodes.size(), "nodes") + ")");
        }
    }
    // Walk up from every node, marking the path; reaching a node of the
    // current path again is a cycle. Each node is walked once.
    enum : uint8_t { kUnseen, kOnPath, kDone };
    // With parents 0 to 1, 1 to 2 and 2 to 1, the walk from 0 marks all three as on the path and
    // comes back to 1, which is the node reported.
    std::vector<uint8_t> state(nodes.size(), kUnseen);
    std::vector<size_t> path;
    for (size_t start = 0; start < nodes.size(); ++start) {
        path.clear();
        size_t at = start;
        bool more = true;
        while (more && state[at] == kUnseen) {
            state[at] = kOnPath;
            path.push_back(at);
            more = nodes[at].parent >= 0;
            if (more) at = static_cast<size_t>(nodes[at].parent);
        }
        // `more` must be tested too: a walk that ends at a root leaves `at` on that root, which is
        // itself marked as on the path and would look like a cycle.
        if (more && state[at] == kOnPath) {
            return Fail(error, "nodes[" + std::to_string(at) + "].parent", "the parents form a cycle");
        }
        // Later walks stop when they reach a finished node, which keeps the total work in
        // proportion to the number of nodes.
        for (size_t n : path) state[n] = kDone;
    }
    return true;
}

// Group anchors, root nodes and bone nodes all come through here. With no nodes every index fails,
// so a model without nodes can hold no mesh group.
bool CheckNodeIndex(size_t index, size_t nodeCount, const std::string& where, std::string* error) {
    if (index < nodeCount) return true;
    return Fail(error, where, std::to_string(index) + " is out of range (" + Count(nodeCount, "nodes") + ")");
}

bool CheckVertexIndex(size_t index, size_t vertexCount, const std::string& where, std::string* error) {
    if (index < vertexCount) return true;
    return Fail(error, where,
                std::to_string(index) + " is out of range (" + Count(vertexCount, "vertices") + ")");
}

// Skinned geometry comes in two kinds: rigid vertices, whose arrays run parallel to rigidIndices,
// and weighted vertices listed under each bone. Both name vertices of the submesh by index, so
// those must be below vertexCount.
bool CheckSkinnedPart(const SubMeshRecord& sub, uint32_t format, size_t nodeCount, const std::string& path,
                      std::string* error) {
    if (!CheckNodeIndex(sub.rootNode, nodeCount, path + ".rootNode", error)) return false;
    // The rigid arrays are sized by this count, not by vertexCount: 4 rigid vertices out of 100
    // need 12 position numbers.
    const size_t rigid = sub.rigidIndices.size();
    if (!CheckCount(rigid, path + ".rigidIndices", error)) return false;
    for (size_t r = 0; r < rigid; ++r) {
        if (!CheckVertexIndex(sub.rigidIndices[r], sub.vertexCount, At(path, "rigidIndices", r), error))
            return false;
    }
    const char* unit = "rigid vertices";
    if (!CheckArray(sub.rigidPositions, (format & kPositions) != 0, rigid, 3, unit, path + ".rigidPositions",
                    error) ||
        !CheckArray(sub.rigidNormals, (format & kNormals) != 0, rigid, 3, unit, path + ".rigidNormals",
                    error) ||
        !CheckArray(sub.rigidTangents, (format & kTangents) != 0, rigid, 3, unit, path + ".rigidTangents",
                    error) ||
        !CheckCount(sub.bones.size(), path + ".bones", error)) {
        return false;
    }
    const bool normals = (format & kNormals) != 0;
    for (size_t b = 0; b < sub.bones.size(); ++b) {
        const BoneRecord& bone = sub.bones[b];
        const std::string bonePath = At(path, "bones", b);
        if (!CheckNodeIndex(bone.node, nodeCount, bonePath + ".node", error) ||
            !CheckCount(bone.vertices.size(), bonePath + ".vertices", error)) {
            return false;
        }
        for (size_t v = 0; v < bone.vertices.size(); ++v) {
            const WeightedVertex& vertex = bone.vertices[v];
            const std::string where = At(bonePath, "vertices", v);
            if (!CheckVertexIndex(vertex.index, sub.vertexCount, where + ".index", error)) return false;
            // A weighted vertex has room for a normal and a tangent whatever the format. Both are
            // stored under the normals bit alone, so without that bit any value in them would be
            // lost on writing and is refused.
            if (!normals && (!IsZero(vertex.normal) || !IsZero(vertex.tangent))) {
                return Fail(error, where, "a normal or tangent is not stored in a mesh without normals");
            }
        }
    }
    return true;
}

// Checks the arrays shared by both kinds of mesh, then either the skinning part or its absence.
bool CheckSubMesh(const SubMeshRecord& sub, const MeshRecord& mesh, size_t nodeCount, const std::string& path,
                  std::string* error) {
    const uint32_t format = mesh.format;
    const size_t v = sub.vertexCount;
    // A skinned mesh keeps positions, normals and tangents in its rigid and bone records, so the
    // plain arrays must be empty even when their format bits are set. Colours and texture
    // coordinates stay in the submesh either way.
    const bool plainGeometry = !mesh.skinned;
    const bool p = plainGeometry && (format & kPositions) != 0;
    const bool n = plainGeometry && (format & kNormals) != 0;
    const bool t = plainGeometry && (format & kTangents) != 0;
    const char* unit = "vertices";
    if (!CheckArray(sub.positions, p, v, 3, unit, path + ".positions", error) ||
        !CheckArray(sub.normals, n, v, 3, unit, path + ".normals", error) ||
        !CheckArray(sub.tangents, t, v, 3, unit, path + ".tangents", error) ||
        !CheckArray(sub.colours, (format & kColours) != 0, v, 1, unit, path + ".colours", error) ||
        !CheckArray(sub.texCoords0, (format & kTexCoords0) != 0, v, 2, unit, path + ".texCoords0", error) ||
        !CheckArray(sub.texCoords1, (format & kTexCoords1) != 0, v, 2, unit, path + ".texCoords1", error) ||
        !CheckCount(sub.indices.size(), path + ".indices", error)) {
        return false;
    }
    for (size_t i = 0; i < sub.indices.size(); ++i) {
        if (!CheckVertexIndex(sub.indices[i], v, At(path, "indices", i), error)) return false;
    }
    if (!CheckString(sub.material, path + ".material", error) ||
        !CheckCount(sub.textures.size(), path + ".textures", error)) {
        return false;
    }
    for (size_t i = 0; i < sub.textures.size(); ++i) {
        if (!CheckString(sub.textures[i], At(path, "textures", i), error)) return false;
    }
    if (mesh.skinned) return CheckSkinnedPart(sub, format, nodeCount, path, error);
    // The writer leaves out the whole skinning part of a plain mesh, so anything set here would
    // vanish without notice.
    if (sub.rootNode != 0 || !sub.rigidIndices.empty() || !sub.rigidPositions.empty() ||
        !sub.rigidNormals.empty() || !sub.rigidTangents.empty() || !sub.bones.empty()) {
        return Fail(error, path, "skinning data in a mesh that is not skinned");
    }
    return true;
}

// Also called by ReadMesh on a record with no submeshes, to judge the format alone. The format
// tests therefore must not depend on nodeCount.
bool CheckMesh(const MeshRecord& mesh, size_t nodeCount, const std::string& path, std::string* error) {
    if ((mesh.format & ~kKnownFormatBits) != 0)
        return Fail(error, path + ".format", "unknown vertex format bits");
    if ((mesh.format & kTexCoords1) != 0 && (mesh.format & kTexCoords0) == 0) {
        return Fail(error, path + ".format", "texture coordinates of set 1 without set 0");
    }
    // Without this bit the rigid positions would be left out, while the weighted vertices always
    // carry a position.
    if (mesh.skinned && (mesh.format & kPositions) == 0) {
        return Fail(error, path + ".format", "a skinned mesh needs positions");
    }
    if (!CheckCount(mesh.subMeshes.size(), path + ".subMeshes", error)) return false;
    for (size_t s = 0; s < mesh.subMeshes.size(); ++s) {
        if (!CheckSubMesh(mesh.subMeshes[s], mesh, nodeCount, At(path, "subMeshes", s), error)) return false;
    }
    return true;
}

// ---------------------------------------------------------------- writing

// Fixed-size float arrays, float vectors, u16 counts and texts with a u16 length.
void Floats(ByteWriter& w, const float* v, size_t n) {
    w.F32s(v, n);
}
void Floats(ByteWriter& w, const std::vector<float>& v) {
    w.F32s(v.data(), v.size());
}
// Check has limited every n that comes here to 65535, so the cast drops no bits.
void Count(ByteWriter& w, size_t n) {
    w.U16(static_cast<uint16_t>(n));
}
// The length counts bytes, and no terminator is written.
void Str(ByteWriter& w, const std::string& s) {
    Count(w, s.size());
    w.Bytes(s.data(), s.size());
}

// The order of fields must match ReadNode exactly, since the file has no field names or offsets.
void WriteNode(ByteWriter& w, const NodeRecord& node) {
    w.U32(node.version);
    Str(w, node.name);
    // Writes 0 or 1 only. A file that held another non-zero byte here reads as true and is written
    // back as 1.
    w.U8(node.isDummy ? 1 : 0);
    w.I16(node.parent);
    Floats(w, node.position, 3);
    Floats(w, node.rotation, 4);
    Floats(w, node.scale, 3);
    Count(w, node.properties.size());
    for (const auto& [name, value] : node.properties) {
        Str(w, name);
        Str(w, value);
    }
}

// Each weighted vertex takes 18 bytes: 2 for the index, 12 for the position and 4 for the weight.
// Normal and tangent add 24, which makes 42. The room check in ReadSkinnedPart relies on
// WeightedVertexSize giving the same numbers.
void WriteSkinnedPart(ByteWriter& w, const SubMeshRecord& sub, uint32_t format) {
    w.U16(sub.rootNode);
    Count(w, sub.rigidIndices.size());
    for (uint16_t index : sub.rigidIndices) w.U16(index);
    Floats(w, sub.rigidPositions);
    Floats(w, sub.rigidNormals);
    Floats(w, sub.rigidTangents);
    Count(w, sub.bones.size());
    const bool normals = (format & kNormals) != 0;
    for (const BoneRecord& bone : sub.bones) {
        w.U16(bone.node);
        Count(w, bone.vertices.size());
        for (const WeightedVertex& v : bone.vertices) {
            w.U16(v.index);
            Floats(w, v.position, 3);
            if (normals) {
                Floats(w, v.normal, 3);
                Floats(w, v.tangent, 3);
            }
            w.F32(v.weight);
        }
    }
}

// Array lengths are not written: the reader derives them from vertexCount and the mesh's format.
// Only the indices and textures carry their own counts.
void WriteSubMesh(ByteWriter& w, const SubMeshRecord& sub, const MeshRecord& mesh) {
    w.U32(sub.version);
    w.U16(sub.vertexCount);
    // Check has made every array match the format, so absent ones are empty.
    Floats(w, sub.positions);
    Floats(w, sub.normals);
    Floats(w, sub.tangents);
    for (uint32_t colour : sub.colours) w.U32(colour);
    Floats(w, sub.texCoords0);
    Floats(w, sub.texCoords1);
    Floats(w, sub.centre, 3);
    Count(w, sub.indices.size());
    for (uint16_t index : sub.indices) w.U16(index);
    Str(w, sub.material);
    Count(w, sub.textures.size());
    for (const std::string& texture : sub.textures) Str(w, texture);
    if (mesh.skinned) WriteSkinnedPart(w, sub, mesh.format);
}

// The skinned flag and the format go out before the submeshes because the reader needs both to
// know the layout of each one.
void WriteMesh(ByteWriter& w, const MeshRecord& mesh) {
    w.U32(mesh.version);
    w.U8(mesh.skinned ? 1 : 0);
    w.U32(mesh.format);
    Floats(w, mesh.boxMin, 3);
    Floats(w, mesh.boxMax, 3);
    Count(w, mesh.subMeshes.size());
    for (const SubMeshRecord& sub : mesh.subMeshes) WriteSubMesh(w, sub, mesh);
}

// ---------------------------------------------------------------- reading

// `count` entries of `per` floats; the room is checked before anything is allocated.
bool Floats(ByteReader& r, std::vector<float>& v, size_t count, size_t per) {
    // The readers pass a count of 0 for an array that the format leaves out, which empties the
    // vector and takes no bytes. 100 positions ask for 300 values of 4 bytes, so 1200 bytes must
    // remain.
    if (!r.CanHold(count * per, 4)) return false;
    v.resize(count * per);
    return r.F32s(v.data(), v.size());
}

bool EndsEarly(std::string* error, const std::string& where) {
    return Fail(error, where, "the file ends early");
}

// The model and each node, group, mesh and submesh start with their own version, and a value other
// than kVersion ends the read. The path in the message tells which record it was.
bool ReadVersion(ByteReader& r, uint32_t& version, const std::string& where, std::string* error) {
    if (!r.U32(version)) return EndsEarly(error, where);
    if (version != kVersion)
        return Fail(error, where, "version " + std::to_string(version) + ", expected 100");
    return true;
}

bool ReadNode(ByteReader& r, NodeRecord& node, const std::string& path, std::string* error) {
    if (!ReadVersion(r, node.version, path, error)) return false;
    uint8_t dummy = 0;
    uint16_t properties = 0;
    // The || chain runs left to right and stops at the first failure, so its order is the order of
    // fields in the file. The property count has to come last, right before the properties.
    if (!r.Text16(node.name) || !r.U8(dummy) || !r.I16(node.parent) || !r.F32s(node.position, 3) ||
        !r.F32s(node.rotation, 4) || !r.F32s(node.scale, 3) || !r.U16(properties)) {
        return EndsEarly(error, path);
    }
    node.isDummy = dummy != 0;
    for (uint16_t p = 0; p < properties; ++p) {
        std::pair<std::string, std::string> property;
        if (!r.Text16(property.first) || !r.Text16(property.second))
            return EndsEarly(error, At(path, "properties", p));
        // Properties are added one by one as they are read, so a large count in a short file fails
        // at the first missing text without reserving room for all of them.
        node.properties.push_back(std::move(property));
    }
    return true;
}

// Mirrors WriteSkinnedPart. Only the layout is settled here; whether the node and vertex indices
// are in range is left to the Check at the end of Read.
bool ReadSkinnedPart(ByteReader& r, SubMeshRecord& sub, uint32_t format, const std::string& path,
                     std::string* error) {
    uint16_t rigid = 0;
    uint16_t bones = 0;
    // `rigid` must be read before the calls that use it as a size; the left-to-right evaluation of
    // || guarantees that.
    if (!r.U16(sub.rootNode) || !r.U16(rigid) || !r.Array(sub.rigidIndices, rigid) ||
        !Floats(r, sub.rigidPositions, (format & kPositions) != 0 ? rigid : 0, 3) ||
        !Floats(r, sub.rigidNormals, (format & kNormals) != 0 ? rigid : 0, 3) ||
        !Floats(r, sub.rigidTangents, (format & kTangents) != 0 ? rigid : 0, 3) || !r.U16(bones)) {
        return EndsEarly(error, path);
    }
    const bool normals = (format & kNormals) != 0;
    for (uint16_t b = 0; b < bones; ++b) {
        BoneRecord bone;
        uint16_t count = 0;
        // One test covers all vertices of the bone before any are allocated: 10 of them with
        // normals need 420 bytes. The loop below depends on it, as it ignores the result of every
        // read.
        if (!r.U16(bone.node) || !r.U16(count) ||
            r.Remaining() < size_t{count} * WeightedVertexSize(format)) {
            return EndsEarly(error, At(path, "bones", b));
        }
        bone.vertices.resize(count);
        for (WeightedVertex& v : bone.vertices) {
            // The space was checked above.
            r.U16(v.index);
            r.F32s(v.position, 3);
            if (normals) {
                r.F32s(v.normal, 3);
                r.F32s(v.tangent, 3);
            }
            r.F32(v.weight);
        }
        sub.bones.push_back(std::move(bone));
    }
    return true;
}

// Takes the mesh for its format and skinned flag only, which ReadMesh must have filled in before.
bool ReadSubMesh(ByteReader& r, SubMeshRecord& sub, const MeshRecord& mesh, const std::string& path,
                 std::string* error) {
    if (!ReadVersion(r, sub.version, path, error)) return false;
    const uint32_t f = mesh.format;
    const bool plain = !mesh.skinned;
    uint16_t indices = 0;
    uint16_t textures = 0;
    if (!r.U16(sub.vertexCount)) return EndsEarly(error, path);
    const size_t v = sub.vertexCount;
    // The conditions are the same as in CheckSubMesh: a count of 0 stands for an array that is not
    // stored, and the first three are never stored at this level in a skinned mesh. If the two
    // places differed, the reader would lose its position or Check would refuse the result.
    if (!Floats(r, sub.positions, plain && (f & kPositions) != 0 ? v : 0, 3) ||
        !Floats(r, sub.normals, plain && (f & kNormals) != 0 ? v : 0, 3) ||
        !Floats(r, sub.tangents, plain && (f & kTangents) != 0 ? v : 0, 3) ||
        !r.Array(sub.colours, (f & kColours) != 0 ? v : 0) ||
        !Floats(r, sub.texCoords0, (f & kTexCoords0) != 0 ? v : 0, 2) ||
        !Floats(r, sub.texCoords1, (f & kTexCoords1) != 0 ? v : 0, 2) || !r.F32s(sub.centre, 3) ||
        !r.U16(indices) || !r.Array(sub.indices, indices) || !r.Text16(sub.material) || !r.U16(textures)) {
        return EndsEarly(error, path);
    }
    for (uint16_t t = 0; t < textures; ++t) {
        std::string name;
        if (!r.Text16(name)) return EndsEarly(error, At(path, "textures", t));
        sub.textures.push_back(std::move(name));
    }
    // The skinning part comes after everything else in the submesh, and a plain mesh ends without
    // it.
    return !mesh.skinned || ReadSkinnedPart(r, sub, f, path, error);
}

bool ReadMesh(ByteReader& r, MeshRecord& mesh, const std::string& path, std::string* error) {
    if (!ReadVersion(r, mesh.version, path, error)) return false;
    uint8_t skinned = 0;
    uint16_t count = 0;
    if (!r.U8(skinned) || !r.U32(mesh.format) || !r.F32s(mesh.boxMin, 3) || !r.F32s(mesh.boxMax, 3) ||
        !r.U16(count)) {
        return EndsEarly(error, path);
    }
    mesh.skinned = skinned != 0;
    // The layout of a submesh follows the format, so a format the loader
    // cannot take is refused before its submeshes are read.
    MeshRecord formatOnly;
    formatOnly.skinned = mesh.skinned;
    formatOnly.format = mesh.format;
    // The node count of 0 is never looked at, because this record has no submeshes. Their contents
    // are checked with the real count once the whole model is read.
    if (!CheckMesh(formatOnly, 0, path, error)) return false;
    for (uint16_t s = 0; s < count; ++s) {
        SubMeshRecord sub;
        if (!ReadSubMesh(r, sub, mesh, At(path, "subMeshes", s), error)) return false;
        mesh.subMeshes.push_back(std::move(sub));
    }
    return true;
}

// The anchor is kept as read. Its range is tested later by Check, along with the other node
// references.
bool ReadGroup(ByteReader& r, MeshGroupRecord& group, const std::string& path, std::string* error) {
    if (!ReadVersion(r, group.version, path, error)) return false;
    uint16_t count = 0;
    if (!r.U32(group.anchor) || !r.U16(count)) return EndsEarly(error, path);
    for (uint16_t e = 0; e < count; ++e) {
        GroupEntry entry;
        const std::string entryPath = At(path, "entries", e);
        if (!r.U8(entry.slot)) return EndsEarly(error, entryPath);
        if (!ReadMesh(r, entry.mesh, entryPath + ".mesh", error)) return false;
        group.entries.push_back(std::move(entry));
    }
    return true;
}

}  // namespace

// The nodes come first because all later references are tested against their count. The search
// ends at the first problem, so `error` describes one fault even when there are several.
bool Check(const ModelRecord& model, std::string* error) {
    if (!CheckNodes(model.nodes, error)) return false;
    if (model.lodCount < 1 || model.lodCount > 5) {
        return Fail(error, "lodCount", std::to_string(model.lodCount) + " is outside 1 to 5");
    }
    if (!CheckCount(model.groups.size(), "groups", error)) return false;
    const size_t nodeCount = model.nodes.size();
    for (size_t g = 0; g < model.groups.size(); ++g) {
        const MeshGroupRecord& group = model.groups[g];
        const std::string path = "groups[" + std::to_string(g) + "]";
        if (!CheckNodeIndex(group.anchor, nodeCount, path + ".anchor", error) ||
            !CheckCount(group.entries.size(), path + ".entries", error)) {
            return false;
        }
        for (size_t e = 0; e < group.entries.size(); ++e) {
            if (!CheckMesh(group.entries[e].mesh, nodeCount, At(path, "entries", e) + ".mesh", error))
                return false;
        }
    }
    return true;
}

// The check comes before the writer is set up, so a refused model puts nothing into `out`. It also
// guarantees what the write functions rely on: counts that fit 16 bits and arrays that match the
// format.
bool Write(const ModelRecord& model, std::vector<uint8_t>& out, std::string* error) {
    if (!Check(model, error)) return false;
    ByteWriter w(out);
    w.U32(model.version);
    Count(w, model.nodes.size());
    for (const NodeRecord& node : model.nodes) WriteNode(w, node);
    w.U8(model.lodCount);
    Count(w, model.groups.size());
    for (const MeshGroupRecord& group : model.groups) {
        w.U32(group.version);
        w.U32(group.anchor);
        Count(w, group.entries.size());
        for (const GroupEntry& entry : group.entries) {
            w.U8(entry.slot);
            WriteMesh(w, entry.mesh);
        }
    }
    return true;
}

// Starts from an empty record, so nothing from earlier use of `out` survives. After a failure
// `out` may hold the part read so far and must not be used as a model.
bool Read(const uint8_t* data, size_t size, ModelRecord& out, std::string* error) {
    out = ModelRecord();
    ByteReader r(data, size);
    uint16_t nodes = 0;
    if (!ReadVersion(r, out.version, "model", error)) return false;
    if (!r.U16(nodes)) return EndsEarly(error, "model");
    // The records are moved into the list as soon as each is complete, so a node that fails
    // halfway is not added.
    for (uint16_t n = 0; n < nodes; ++n) {
        NodeRecord node;
        if (!ReadNode(r, node, "nodes[" + std::to_string(n) + "]", error)) return false;
        out.nodes.push_back(std::move(node));
    }
    uint16_t groups = 0;
    if (!r.U8(out.lodCount) || !r.U16(groups)) return EndsEarly(error, "model");
    for (uint16_t g = 0; g < groups; ++g) {
        MeshGroupRecord group;
        if (!ReadGroup(r, group, "groups[" + std::to_string(g) + "]", error)) return false;
        out.groups.push_back(std::move(group));
    }
    // The data must end exactly with the last group; even one extra byte makes the read fail.
    if (r.Remaining() != 0)
        return Fail(error, "model", std::to_string(r.Remaining()) + " bytes after the last mesh group");
    // Parents, anchors, bones and vertex indices can be judged only now: a node may name a parent
    // that is read after it. Passing the same Check that Write uses means that a model read here
    // is also accepted for writing.
    return Check(out, error);
}

}  // namespace kesto::scene::modelfile
