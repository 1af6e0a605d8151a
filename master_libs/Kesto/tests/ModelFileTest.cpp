/*
 * Checks the model file writer and reader against files laid out by hand. PlainModel and
 * SkinnedModel build records, PlainBytes and SkinnedBytes build the matching bytes without using
 * the writer, and the first tests require both to be equal. On that base the other tests read the
 * files back, cut them short, change single bytes and edit the records so that the writer must
 * refuse them. Errors are matched by text, including the path to the bad field, so a change of
 * wording in the reader or writer shows up here.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "master_libs/Kesto/scene/ModelFile.h"

namespace {

using namespace kesto::scene::modelfile;

// Lays out expected file bytes by hand, field by field.
struct Bytes {
    std::vector<uint8_t> b;
    // The offset of the next byte to be added; taken just before a field, it tells where that
    // field starts.
    size_t Here() const { return b.size(); }
    Bytes& u8(uint8_t v) {
        b.push_back(v);
        return *this;
    }
    // The low byte goes first, so 3 becomes 03 00 and 0xFFFF, a parent of -1, becomes FF FF.
    Bytes& u16(uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
    Bytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    Bytes& f32(float v) {
        // The float's bits are copied unchanged, so the comparison with the writer is exact and
        // has no rounding.
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return u32(bits);
    }
    Bytes& f32s(std::initializer_list<float> vs) {
        for (float v : vs) f32(v);
        return *this;
    }
    Bytes& str(const std::string& s) {
        // A string is a 16-bit length and then its bytes, with no closing zero: "hat" takes 2 + 3
        // = 5 bytes. The length must fit in 16 bits, or the cast would cut it.
        u16(static_cast<uint16_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
};

// Only name and parent are set. The other fields keep the record's defaults, which the byte
// layouts spell out: position 0, rotation (0, 0, 0, 1), scale 1, no properties.
NodeRecord Node(const char* name, int16_t parent) {
    NodeRecord node;
    node.name = name;
    node.parent = parent;
    return node;
}

// Two nodes, one group at the child (a dummy with one property), one plain
// submesh of one triangle with positions, colours and one texture set.
ModelRecord PlainModel() {
    ModelRecord model;
    model.nodes = {Node("root", -1), Node("hat", 0)};
    model.nodes[1].isDummy = true;
    model.nodes[1].position[1] = 2.5f;
    model.nodes[1].properties = {{"kind", "hat"}};
    model.lodCount = 2;
    MeshRecord mesh;
    mesh.format = kPositions | kColours | kTexCoords0;
    // One value of each corner is changed, so the box in the file also shows the default of -1 to
    // 1 for the others.
    mesh.boxMin[0] = -0.5f;
    mesh.boxMax[2] = 3.0f;
    SubMeshRecord sub;
    sub.vertexCount = 3;
    sub.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    sub.colours = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u};
    sub.texCoords0 = {0, 0, 1, 0, 0, 1};
    sub.centre[0] = 0.25f;
    sub.indices = {0, 1, 2};
    sub.material = "Wood";
    sub.textures = {"wood.tga"};
    // The submesh is copied into the mesh, and the mesh into the group below, so the fields must
    // be filled in before these calls.
    mesh.subMeshes.push_back(sub);
    MeshGroupRecord group;
    // The anchor is a node index; 1 is the "hat" node.
    group.anchor = 1;
    group.entries.push_back({3, mesh});
    model.groups.push_back(group);
    return model;
}

Bytes PlainBytes() {
    Bytes e;
    // The version 100 stands at the front of the model and again at the front of each node, group,
    // mesh and submesh.
    e.u32(100).u16(2);
    // After the name come the dummy flag, the parent, three position numbers, four rotation
    // numbers, three scale numbers and the number of properties.
    e.u32(100).str("root").u8(0).u16(0xFFFF).f32s({0, 0, 0}).f32s({0, 0, 0, 1}).f32s({1, 1, 1}).u16(0);
    e.u32(100).str("hat").u8(1).u16(0).f32s({0, 2.5f, 0}).f32s({0, 0, 0, 1}).f32s({1, 1, 1}).u16(1);
    e.str("kind").str("hat");
    e.u8(2).u16(1);                    // LOD count, group count
    e.u32(100).u32(1).u16(1);          // group: anchor 1, one entry
    e.u8(3);                           // LOD slot
    e.u32(100).u8(0).u32(0x19);        // mesh: plain, format
    e.f32s({-0.5f, -1, -1, 1, 1, 3});  // box
    e.u16(1);
    e.u32(100).u16(3);                                     // submesh, vertex count
    e.f32s({0, 0, 0, 1, 0, 0, 0, 1, 0});                   // positions
    e.u32(0xFF0000FFu).u32(0xFF00FF00u).u32(0xFFFF0000u);  // colours
    e.f32s({0, 0, 1, 0, 0, 1});                            // texture coordinates of set 0
    e.f32s({0.25f, 0, 0});                                 // centre
    // First the number of indices, then the indices. It counts single indices and not triangles,
    // so one triangle gives 3.
    e.u16(3).u16(0).u16(1).u16(2);
    e.str("Wood").u16(1).str("wood.tga");
    return e;
}

// A root and one bone; one skinned submesh of two vertices with normals:
// vertex 0 rigid in the root's space, vertex 1 weighted on the bone.
ModelRecord SkinnedModel() {
    // The two vertices are shared out: vertex 0 is listed in rigidIndices and vertex 1 in the
    // bone. Their positions and normals are stored there, which is why `positions` and `normals`
    // stay empty.
    ModelRecord model;
    model.nodes = {Node("Bip01", -1), Node("Bip01 Arm", 0)};
    MeshRecord mesh;
    mesh.skinned = true;
    mesh.format = kPositions | kNormals;
    SubMeshRecord sub;
    sub.vertexCount = 2;
    sub.centre[2] = 1;
    // Indices refer to the submesh's own vertices, rigid and weighted alike, so both 0 and 1 are
    // in range.
    sub.indices = {0, 1, 0};
    sub.material = "Skin";
    sub.rootNode = 0;
    sub.rigidIndices = {0};
    sub.rigidPositions = {1, 2, 3};
    sub.rigidNormals = {0, 0, 1};
    BoneRecord bone;
    bone.node = 1;
    WeightedVertex v;
    v.index = 1;
    v.position[0] = 4;
    v.normal[1] = 1;
    // The format has no tangent flag, yet a weighted vertex stores its tangent whenever the mesh
    // has normals, so this value does reach the file.
    v.tangent[0] = 1;
    v.weight = 0.5f;
    bone.vertices.push_back(v);
    sub.bones.push_back(bone);
    mesh.subMeshes.push_back(sub);
    MeshGroupRecord group;
    group.entries.push_back({0, mesh});
    model.groups.push_back(group);
    return model;
}

// Remembers where two fields lie while the bytes are laid out, so the tests that damage them need
// no hand-counted offsets.
struct SkinnedLayout {
    Bytes bytes;
    size_t subMeshVersion = 0;
    size_t boneNode = 0;
};

SkinnedLayout SkinnedBytes() {
    SkinnedLayout l;
    Bytes& e = l.bytes;
    e.u32(100).u16(2);
    e.u32(100).str("Bip01").u8(0).u16(0xFFFF).f32s({0, 0, 0}).f32s({0, 0, 0, 1}).f32s({1, 1, 1}).u16(0);
    e.u32(100).str("Bip01 Arm").u8(0).u16(0).f32s({0, 0, 0}).f32s({0, 0, 0, 1}).f32s({1, 1, 1}).u16(0);
    e.u8(1).u16(1);
    // The group has anchor 0 and one entry, in LOD slot 0.
    e.u32(100).u32(0).u16(1).u8(0);
    // The flag 1 marks the mesh as skinned, and 0x3 is positions with normals.
    e.u32(100).u8(1).u32(0x3).f32s({-1, -1, -1, 1, 1, 1}).u16(1);
    l.subMeshVersion = e.Here();
    // No positions or normals in the plain part of a skinned submesh.
    e.u32(100).u16(2).f32s({0, 0, 1}).u16(3).u16(0).u16(1).u16(0).str("Skin").u16(0);
    e.u16(0);                                         // root node
    e.u16(1).u16(0).f32s({1, 2, 3}).f32s({0, 0, 1});  // one rigid vertex: index, position, normal
    e.u16(1);                                         // bones
    // Here the bone count has been written, so this offset is the low byte of the first bone's
    // node index.
    l.boneNode = e.Here();
    e.u16(1).u16(1);  // node, one weighted vertex of 42 bytes: unweighted values and the weight
    // 2 bytes of index, three vectors of 12 bytes and a 4-byte weight make 42. The position is
    // stored as 4, not multiplied by the weight of 0.5.
    e.u16(1).f32s({4, 0, 0}).f32s({0, 1, 0}).f32s({1, 0, 0}).f32(0.5f);
    return l;
}

// A refused write is reported with its reason, but the bytes are still returned, so the caller's
// own comparison fails as well.
std::vector<uint8_t> Written(const ModelRecord& model) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(Write(model, out, &error)) << error;
    return out;
}

TEST(ModelFile, PlainModelIsWrittenAsLaidOut) {
    EXPECT_EQ(Written(PlainModel()), PlainBytes().b);
}

TEST(ModelFile, SkinnedModelIsWrittenAsLaidOut) {
    EXPECT_EQ(Written(SkinnedModel()), SkinnedBytes().bytes.b);
}

TEST(ModelFile, WeightedVerticesWithoutNormalsAre18Bytes) {
    ModelRecord model = SkinnedModel();
    MeshRecord& mesh = model.groups[0].entries[0].mesh;
    const size_t with = Written(model).size();
    mesh.format = kPositions | kNormals | kTangents;
    // The rigid list holds one vertex, so it needs exactly three tangent numbers once the format
    // has the flag; three floats are the 12 extra bytes.
    mesh.subMeshes[0].rigidTangents = {1, 0, 0};
    EXPECT_EQ(Written(model).size(), with + 12);  // the rigid tangent; weighted records keep 42 bytes
    mesh.format = kPositions;
    mesh.subMeshes[0].rigidNormals.clear();
    mesh.subMeshes[0].rigidTangents.clear();
    // Both values must be zero before the write, because the writer refuses a weighted normal or
    // tangent that the format could not store.
    mesh.subMeshes[0].bones[0].vertices[0].normal[1] = 0;
    mesh.subMeshes[0].bones[0].vertices[0].tangent[0] = 0;
    // Without normals a weighted record is 2 + 12 + 4 = 18 bytes, which is 42 - 24. The rigid
    // normal saves another 12.
    EXPECT_EQ(Written(model).size(), with - 12 - 24);  // no rigid normal, 18-byte record
}

TEST(ModelFile, ReadGivesBackWhatWasWritten) {
    for (const ModelRecord& model : {PlainModel(), SkinnedModel()}) {
        const std::vector<uint8_t> bytes = Written(model);
        ModelRecord read;
        std::string error;
        ASSERT_TRUE(Read(bytes.data(), bytes.size(), read, &error)) << error;
        // The record is compared by writing it again: any stored field that was lost or changed on
        // reading would alter the bytes.
        EXPECT_EQ(Written(read), bytes);
    }
    const std::vector<uint8_t> bytes = Written(SkinnedModel());
    ModelRecord read;
    // Passing null for the error text is allowed.
    ASSERT_TRUE(Read(bytes.data(), bytes.size(), read, nullptr));
    // Fields are also checked one by one, since a reader and writer that both swapped two fields
    // would still pass the round trip.
    const SubMeshRecord& sub = read.groups[0].entries[0].mesh.subMeshes[0];
    EXPECT_TRUE(sub.positions.empty());
    EXPECT_EQ(sub.rigidPositions, std::vector<float>({1, 2, 3}));
    ASSERT_EQ(sub.bones.size(), 1u);
    EXPECT_EQ(sub.bones[0].vertices[0].weight, 0.5f);
    EXPECT_EQ(sub.bones[0].vertices[0].position[0], 4.0f);  // as stored, not weighted
    EXPECT_EQ(read.nodes[1].parent, 0);
}

TEST(ModelFile, EveryCutAndTrailingBytesAreRefused) {
    for (const std::vector<uint8_t>& bytes : {PlainBytes().b, SkinnedBytes().bytes.b}) {
        // The loop tries each shorter length, from 0 up to one byte missing. Whatever field the
        // cut falls in, the message must say that the data ends early.
        for (size_t size = 0; size < bytes.size(); ++size) {
            ModelRecord read;
            std::string error;
            EXPECT_FALSE(Read(bytes.data(), size, read, &error)) << size;
            EXPECT_NE(error.find("ends early"), std::string::npos) << size << ": " << error;
        }
        std::vector<uint8_t> longer = bytes;
        longer.push_back(0);
        ModelRecord read;
        std::string error;
        EXPECT_FALSE(Read(longer.data(), longer.size(), read, &error));
        // The reader must use up the input exactly; a single spare byte is refused and counted in
        // the message.
        EXPECT_EQ(error, "model: 1 bytes after the last mesh group");
    }
}

TEST(ModelFile, ReadRefusesOtherVersionsAndBadIndices) {
    // Offset 0 is the low byte of the model version. Offset 6 follows that 4-byte version and the
    // 2-byte node count, so it is the version of the first node. Node 2 is the first index out of
    // range with two nodes.
    const SkinnedLayout layout = SkinnedBytes();
    struct Case {
        size_t offset;
        uint8_t value;
        const char* message;
    } cases[] = {
        {0, 101, "model: version 101, expected 100"},
        {6, 99, "nodes[0]: version 99"},
        {layout.subMeshVersion, 0, "groups[0].entries[0].mesh.subMeshes[0]: version 0"},
        {layout.boneNode, 2,
         "groups[0].entries[0].mesh.subMeshes[0].bones[0].node: 2 is out of range (2 nodes)"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = layout.bytes.b;
        bytes[c.offset] = c.value;
        ModelRecord read;
        std::string error;
        EXPECT_FALSE(Read(bytes.data(), bytes.size(), read, &error)) << c.message;
        // rfind with position 0 finds the text only at the very start, so the message must begin
        // with the expected path.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    }
}

// Every byte of both files set to 0, 1 and 0xFF in turn: the reader refuses
// with a reason or gives a record the writer takes back at the same size
// (flag bytes other than 0 and 1 come back as 1).
TEST(ModelFile, DamagedBytesAreRefusedOrReadConsistently) {
    for (const std::vector<uint8_t>& good : {PlainBytes().b, SkinnedBytes().bytes.b}) {
        for (size_t at = 0; at < good.size(); ++at) {
            for (uint8_t value : {uint8_t{0}, uint8_t{1}, uint8_t{0xFF}}) {
                std::vector<uint8_t> bytes = good;
                bytes[at] = value;
                ModelRecord read;
                std::string error;
                // Both outcomes are allowed, but a refusal needs a reason. A replacement can also
                // leave the file as it was, as when a 0 is set to 0.
                if (!Read(bytes.data(), bytes.size(), read, &error)) {
                    EXPECT_FALSE(error.empty());
                    continue;
                }
                std::vector<uint8_t> again;
                // What the reader accepts, the writer must accept too, so the reader may not be
                // the more lenient of the two.
                EXPECT_TRUE(Write(read, again, &error)) << at << ": " << error;
                // Sizes are compared and not bytes, because a flag byte of 0xFF is written back as
                // 1.
                EXPECT_EQ(again.size(), bytes.size()) << at;
            }
        }
    }
}

TEST(ModelFile, WriteRefusesWhatTheLoaderCannotTake) {
    using Edit = std::function<void(ModelRecord&)>;
    // These return references into the model, so an edit through them changes the record that is
    // then written.
    auto sub = [](ModelRecord& m) -> SubMeshRecord& { return m.groups[0].entries[0].mesh.subMeshes[0]; };
    auto mesh = [](ModelRecord& m) -> MeshRecord& { return m.groups[0].entries[0].mesh; };
    // Each row breaks one rule in an otherwise good model and names part of the expected message.
    // Where an edit alone would break a second rule, the row also repairs that one. The 65536 rows
    // are one above what a 16-bit count can hold.
    struct Case {
        bool skinned;
        Edit edit;
        const char* message;
    } cases[] = {
        {false, [&](ModelRecord& m) { sub(m).positions.pop_back(); },
         "groups[0].entries[0].mesh.subMeshes[0].positions: holds 8 numbers; 3 vertices need 9"},
        {false,
         [&](ModelRecord& m) {
             sub(m).normals = {0, 0, 1};
         },
         "normals: not stored with this vertex format"},
        {false, [&](ModelRecord& m) { sub(m).colours.push_back(0); },
         "colours: holds 4 numbers; 3 vertices need 3"},
        {false, [&](ModelRecord& m) { sub(m).vertexCount = 2; },
         "positions: holds 9 numbers; 2 vertices need 6"},
        {false, [&](ModelRecord& m) { sub(m).indices[2] = 3; },
         "subMeshes[0].indices[2]: 3 is out of range (3 vertices)"},
        {false, [&](ModelRecord& m) { sub(m).bones.emplace_back(); },
         "skinning data in a mesh that is not skinned"},
        {false, [](ModelRecord& m) { m.nodes[0].parent = 2; },
         "nodes[0].parent: 2 is out of range (2 nodes)"},
        {false, [](ModelRecord& m) { m.nodes[0].parent = 0; }, "nodes[0].parent: the parents form a cycle"},
        {false, [](ModelRecord& m) { m.nodes[0].parent = 1; }, "the parents form a cycle"},
        {false, [](ModelRecord& m) { m.groups[0].anchor = 2; }, "groups[0].anchor: 2 is out of range"},
        {false, [](ModelRecord& m) { m.lodCount = 0; }, "lodCount: 0 is outside 1 to 5"},
        {false, [](ModelRecord& m) { m.lodCount = 6; }, "lodCount: 6 is outside 1 to 5"},
        {false, [&](ModelRecord& m) { mesh(m).format |= 0x40; }, "format: unknown vertex format bits"},
        {false,
         [&](ModelRecord& m) {
             // The coordinates move from set 0 to set 1 together with the flag, so the number of
             // values still fits and only the missing set 0 is left to complain about.
             mesh(m).format = kPositions | kColours | kTexCoords1;
             sub(m).texCoords1.swap(sub(m).texCoords0);
         },
         "format: texture coordinates of set 1 without set 0"},
        {false, [&](ModelRecord& m) { sub(m).indices.assign(65536, 0); }, "indices: more than 65535 entries"},
        {false, [&](ModelRecord& m) { sub(m).material.assign(65536, 'x'); },
         "material: longer than 65535 bytes"},
        {false, [](ModelRecord& m) { m.nodes[1].properties[0].second.assign(70000, 'x'); },
         "nodes[1].properties[0]: longer than 65535 bytes"},
        {false, [](ModelRecord& m) { m.nodes.resize(65536); }, "nodes: more than 65535 entries"},
        {true,
         [&](ModelRecord& m) {
             // The positions are removed along with their flag; otherwise the complaint could be
             // about values that the format does not store.
             mesh(m).format = kNormals;
             sub(m).rigidPositions.clear();
         },
         "format: a skinned mesh needs positions"},
        {true, [&](ModelRecord& m) { sub(m).positions = {0, 0, 0, 0, 0, 0}; },
         "positions: not stored with this vertex format"},
        {true, [&](ModelRecord& m) { sub(m).rootNode = 2; }, "rootNode: 2 is out of range (2 nodes)"},
        {true, [&](ModelRecord& m) { sub(m).rigidIndices[0] = 2; },
         "rigidIndices[0]: 2 is out of range (2 vertices)"},
        {true, [&](ModelRecord& m) { sub(m).rigidNormals.clear(); },
         "rigidNormals: holds 0 numbers; 1 rigid vertices need 3"},
        {true,
         [&](ModelRecord& m) {
             sub(m).rigidTangents = {1, 0, 0};
         },
         "rigidTangents: not stored"},
        {true, [&](ModelRecord& m) { sub(m).bones[0].node = 7; }, "bones[0].node: 7 is out of range"},
        {true, [&](ModelRecord& m) { sub(m).bones[0].vertices[0].index = 2; },
         "bones[0].vertices[0].index: 2 is out of range (2 vertices)"},
        {true,
         [&](ModelRecord& m) {
             // With the rigid normals gone, the normal and tangent of the weighted vertex are the
             // only values left that do not fit.
             mesh(m).format = kPositions;
             sub(m).rigidNormals.clear();
         },
         "bones[0].vertices[0]: a normal or tangent is not stored in a mesh without normals"},
    };
    for (const Case& c : cases) {
        // Each row gets a fresh model, so edits do not add up.
        ModelRecord model = c.skinned ? SkinnedModel() : PlainModel();
        c.edit(model);
        // The 7 is a marker: a refused write must leave the caller's buffer as it was, not emptied
        // or half filled.
        std::vector<uint8_t> out = {7};
        std::string error;
        EXPECT_FALSE(Write(model, out, &error)) << c.message;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.message << " gave: " << error;
        EXPECT_EQ(out, std::vector<uint8_t>({7}));  // nothing written
    }
}

TEST(ModelFile, ParentsMayComeAfterTheirChildrenAndNegativeMeansNone) {
    ModelRecord model = PlainModel();
    // Node 0 points forward to node 2, so neither side may expect parents first. The -7 comes back
    // as -7 and is not turned into -1. Three nodes also keep the group's anchor of 1 in range.
    model.nodes = {Node("arm", 2), Node("free", -7), Node("root", -1)};
    std::vector<uint8_t> out;
    std::string error;
    ASSERT_TRUE(Write(model, out, &error)) << error;
    ModelRecord read;
    ASSERT_TRUE(Read(out.data(), out.size(), read, &error)) << error;
    EXPECT_EQ(read.nodes[0].parent, 2);
    EXPECT_EQ(read.nodes[1].parent, -7);
    // A longer cycle behind a valid chain is still found.
    model.nodes = {Node("a", 1), Node("b", 2), Node("c", 3), Node("d", 1)};
    // Following the parents gives 0, 1, 2, 3 and then 1 again. The walk from node 0 never returns
    // to node 0, so a check that only looks for its starting node would miss this cycle or never
    // end.
    EXPECT_FALSE(Write(model, out, &error));
    EXPECT_NE(error.find("the parents form a cycle"), std::string::npos) << error;
}

}  // namespace
