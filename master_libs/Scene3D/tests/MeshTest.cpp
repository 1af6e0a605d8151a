/*
 * Tests loading a model file into meshes and mesh instances, and then posing, skinning, culling,
 * drawing, cloning and freeing them. Helpers build model records in memory, turn them into file
 * bytes, and the fixture loads those bytes through a memory stream and owns the resulting models.
 * Assertions then look at the loaded objects, at the draw calls a recorder counts between
 * BeginFrame and EndFrame, or at pixels read back from the driver. The number of live meshes is
 * compared before and after nearly everything, so a mesh that outlives its last instance shows up.
 * The last test runs without the driver fixture and expects the data to load while nothing is
 * drawn.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/core/FastMath.h"
#include "master_libs/Kesto/core/Quaternion.h"
#include "master_libs/Kesto/scene/ModelFile.h"
#include "master_libs/Kesto/stream/MemoryStream.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/MemoryFiles.h"
#include "master_libs/Kesto/video/PvrFile.h"
#include "master_libs/Scene3D/Camera.h"
#include "master_libs/Scene3D/Mesh.h"
#include "master_libs/Scene3D/MeshInstance.h"
#include "master_libs/Scene3D/MeshLODGroup.h"
#include "master_libs/Scene3D/Model.h"
#include "master_libs/Scene3D/Scene.h"
#include "renderer/GLES20RenderJob.h"
#include "renderer/Geometry.h"
#include "renderer/Material.h"
#include "renderer/RenderState.h"
#include "renderer/TechniqueCache.h"
#include "renderer/Texture.h"
#include "renderer/TextureLayer.h"
#include "renderer/TextureLoader.h"
#include "renderer/gl/GLCalls.h"
#include "renderer/testing/GLES20DriverFixture.h"
#include "renderer/testing/GLRecorder.h"

namespace {

using kesto::String;
using kesto::core::Quaternion;
using kesto::core::Vector3f;
using kesto::stream::StreamManager;
using namespace kesto::scene;
namespace mf = kesto::scene::modelfile;
namespace video = kesto::video;
using Bytes = std::vector<uint8_t>;
using Pixel = std::array<int, 4>;

// ------------------------------------------------------------------------
// Sound files come from the model file writer. Damaged ones (indices out of
// range, records of an unknown version cut where the reader stops) come from
// this writer of the same layout, which checks nothing; the two agree on
// every sound file (see DamagedRecordsAreRefused).

template <typename T>
void Put(Bytes& out, T value) {
    // Copies the value's bytes exactly as they lie in memory, so the width in the file is the
    // width of T. A caller that passes a wider or narrower type shifts everything written after
    // it, which is why counts are cast explicitly.
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), p, p + sizeof value);
}
void PutFloats(Bytes& out, const float* f, size_t count) {
    for (size_t i = 0; i < count; ++i) Put(out, f[i]);
}
void PutString(Bytes& out, const std::string& text) {
    // The length goes in front as 16 bits and no terminator follows the text, so an empty string
    // takes two bytes.
    Put(out, static_cast<uint16_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

// The order of the fields is the file layout, so a line moved here moves it in the file. The
// arrays carry no length of their own: they are written as they stand in the record, and their
// size has to agree with the vertex count and the format bits.
void PutSubMesh(Bytes& out, const mf::SubMeshRecord& s, const mf::MeshRecord& m) {
    Put(out, s.version);
    // A record of another version is its version number and nothing else; the next record follows
    // at once.
    if (s.version != mf::kVersion) return;
    Put(out, s.vertexCount);
    const uint32_t f = m.format;
    // A skinned submesh leaves out these three arrays, because its positions, normals and tangents
    // are split between the rigid vertices and the bones further down. Colours and texture
    // coordinates do not depend on bones and are written for both kinds.
    if (!m.skinned && (f & mf::kPositions)) PutFloats(out, s.positions.data(), s.positions.size());
    if (!m.skinned && (f & mf::kNormals)) PutFloats(out, s.normals.data(), s.normals.size());
    if (!m.skinned && (f & mf::kTangents)) PutFloats(out, s.tangents.data(), s.tangents.size());
    if (f & mf::kColours) {
        for (uint32_t c : s.colours) Put(out, c);
    }
    if (f & mf::kTexCoords0) PutFloats(out, s.texCoords0.data(), s.texCoords0.size());
    if (f & mf::kTexCoords1) PutFloats(out, s.texCoords1.data(), s.texCoords1.size());
    PutFloats(out, s.centre, 3);
    Put(out, static_cast<uint16_t>(s.indices.size()));
    for (uint16_t i : s.indices) Put(out, i);
    PutString(out, s.material);
    Put(out, static_cast<uint16_t>(s.textures.size()));
    for (const auto& t : s.textures) PutString(out, t);
    // A plain submesh ends here; the root node, the rigid vertices and the bones exist only in
    // skinned ones.
    if (!m.skinned) return;
    Put(out, s.rootNode);
    Put(out, static_cast<uint16_t>(s.rigidIndices.size()));
    for (uint16_t i : s.rigidIndices) Put(out, i);
    if (!s.rigidIndices.empty()) {
        if (f & mf::kPositions) PutFloats(out, s.rigidPositions.data(), s.rigidPositions.size());
        if (f & mf::kNormals) PutFloats(out, s.rigidNormals.data(), s.rigidNormals.size());
        if (f & mf::kTangents) PutFloats(out, s.rigidTangents.data(), s.rigidTangents.size());
    }
    Put(out, static_cast<uint16_t>(s.bones.size()));
    for (const auto& bone : s.bones) {
        Put(out, bone.node);
        Put(out, static_cast<uint16_t>(bone.vertices.size()));
        for (const auto& v : bone.vertices) {
            Put(out, v.index);
            PutFloats(out, v.position, 3);
            // The normals bit alone decides about both vectors; the tangents bit is not consulted.
            // A weighted vertex therefore takes 2 + 12 + 4 = 18 bytes without normals and 2 + 12 +
            // 12 + 12 + 4 = 42 bytes with them.
            if (f & mf::kNormals) {
                PutFloats(out, v.normal, 3);
                PutFloats(out, v.tangent, 3);
            }
            Put(out, v.weight);
        }
    }
}

// Writes the flags before the submeshes because PutSubMesh's layout depends on them: the skinned
// byte and the format decide which arrays follow.
void PutMesh(Bytes& out, const mf::MeshRecord& m) {
    Put(out, m.version);
    if (m.version != mf::kVersion) return;
    Put(out, static_cast<uint8_t>(m.skinned ? 1 : 0));
    Put(out, m.format);
    PutFloats(out, m.boxMin, 3);
    PutFloats(out, m.boxMax, 3);
    Put(out, static_cast<uint16_t>(m.subMeshes.size()));
    for (const auto& s : m.subMeshes) PutSubMesh(out, s, m);
}

// A group is its version, its anchor node, an entry count and then, for each entry, a slot byte
// with a whole mesh behind it. With no entries it is just the first three, a size the cutting and
// flipping tests use to find where the group record starts.
void PutGroup(Bytes& out, const mf::MeshGroupRecord& g) {
    Put(out, g.version);
    if (g.version != mf::kVersion) return;
    Put(out, g.anchor);
    Put(out, static_cast<uint16_t>(g.entries.size()));
    for (const auto& e : g.entries) {
        Put(out, e.slot);
        PutMesh(out, e.mesh);
    }
}

// A sound file from the model file writer; empty (and a failure) when it refuses the record.
Bytes FileBytes(const mf::ModelRecord& model) {
    Bytes out;
    std::string error;
    // EXPECT rather than ASSERT, since an ASSERT returns without a value and cannot be used in a
    // function that returns one. The test goes on with whatever bytes there are.
    EXPECT_TRUE(mf::Write(model, out, &error)) << error;
    return out;
}

// Mirrors the layout of FileBytes without checking the record, so it can write indices past their
// arrays and versions the reader does not know. The nodes come first, then the LOD count, the
// group count and the groups.
Bytes ModelBytes(const mf::ModelRecord& model) {
    Bytes out;
    Put(out, model.version);
    Put(out, static_cast<uint16_t>(model.nodes.size()));
    for (const auto& n : model.nodes) {
        Put(out, n.version);
        PutString(out, n.name);
        Put(out, static_cast<uint8_t>(n.isDummy ? 1 : 0));
        Put(out, n.parent);
        PutFloats(out, n.position, 3);
        PutFloats(out, n.rotation, 4);
        PutFloats(out, n.scale, 3);
        Put(out, static_cast<uint16_t>(n.properties.size()));
        for (const auto& p : n.properties) {
            PutString(out, p.first);
            PutString(out, p.second);
        }
    }
    Put(out, model.lodCount);
    Put(out, static_cast<uint16_t>(model.groups.size()));
    for (const auto& g : model.groups) PutGroup(out, g);
    return out;
}

// ------------------------------------------------------------------------
// Fixture records.

mf::NodeRecord NodeRec(const std::string& name, int16_t parent) {
    mf::NodeRecord n;
    n.name = name;
    n.parent = parent;
    return n;
}

// A triangle of `format` with every array it names filled.
mf::SubMeshRecord Triangle(uint32_t format, const std::string& material = "stone",
                           std::vector<std::string> textures = {}) {
    mf::SubMeshRecord s;
    s.vertexCount = 3;
    if (format & mf::kPositions) s.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    if (format & mf::kNormals) s.normals = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    if (format & mf::kTangents) s.tangents = {1, 0, 0, 1, 0, 0, 1, 0, 0};
    if (format & mf::kColours) s.colours = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u};
    if (format & mf::kTexCoords0) s.texCoords0 = {0, 0, 1, 0, 0, 1};
    if (format & mf::kTexCoords1) s.texCoords1 = {0, 0, 1, 0, 0, 1};
    // The centre is deliberately uneven in x and y, so a turn that swaps the axes can be told from
    // one that does not: the anchor test expects (0.25, 0.5) to end up at (10.5, -0.25).
    s.centre[0] = 0.25f;
    s.centre[1] = 0.5f;
    s.indices = {0, 1, 2};
    s.material = material;
    s.textures = std::move(textures);
    return s;
}

mf::MeshRecord MeshPlainMesh(uint32_t format, std::vector<mf::SubMeshRecord> subs) {
    mf::MeshRecord m;
    m.format = format;
    m.subMeshes = std::move(subs);
    return m;
}

// The normal and tangent default to zero, which is what a record without the normals bit has to
// carry.
mf::WeightedVertex Weighted(uint16_t index, Vector3f p, float w, Vector3f n = {}, Vector3f t = {}) {
    mf::WeightedVertex v;
    v.index = index;
    v.position[0] = p.x, v.position[1] = p.y, v.position[2] = p.z;
    v.normal[0] = n.x, v.normal[1] = n.y, v.normal[2] = n.z;
    v.tangent[0] = t.x, v.tangent[1] = t.y, v.tangent[2] = t.z;
    v.weight = w;
    return v;
}

// Nodes: 0 root, 1 "b1", 2 "b2", 3 "idle" (a bone with no vertices).
// Vertex 0: bone 1 with weight 1. Vertex 1: bones 1 and 2, 0.5 each.
// Vertex 2: rigid in the root's space, plus bone 1 with weight 0.5.
mf::MeshRecord SkinnedMesh(uint32_t format) {
    mf::MeshRecord m;
    m.skinned = true;
    m.format = format;
    mf::SubMeshRecord s;
    s.vertexCount = 3;
    s.indices = {0, 1, 2};
    s.material = "skin";
    s.rootNode = 0;
    // Vertex 2 appears both here and in b1's list. The rigid part counts in full and the weighted
    // part is added to it, so the sum is not an average: its weights come to 1.5.
    s.rigidIndices = {2};
    s.rigidPositions = {1, 1, 1};
    if (format & mf::kNormals) s.rigidNormals = {0, 1, 0};
    if (format & mf::kTangents) s.rigidTangents = {1, 0, 0};
    mf::BoneRecord b1;
    b1.node = 1;
    b1.vertices = {Weighted(0, {1, 2, 3}, 1.0f, {1, 0, 0}, {0, 1, 0}),
                   Weighted(1, {1, 0, 0}, 0.5f, {0, 0, 1}, {1, 0, 0}),
                   Weighted(2, {2, 0, 0}, 0.5f, {1, 0, 0}, {0, 0, 1})};
    mf::BoneRecord idle;
    idle.node = 3;
    mf::BoneRecord b2;
    b2.node = 2;
    b2.vertices = {Weighted(1, {1, 2, 3}, 0.5f, {1, 0, 0}, {0, 1, 0})};
    // The bone without vertices stands between the two others on purpose. If reading it took too
    // many or too few bytes, b2 behind it would come out wrong.
    s.bones = {b1, idle, b2};
    // Without normals a record holds no normal or tangent at all.
    if (!(format & mf::kNormals)) {
        for (auto& bone : s.bones) {
            for (auto& v : bone.vertices)
                v = Weighted(v.index, {v.position[0], v.position[1], v.position[2]}, v.weight);
        }
    }
    m.subMeshes = {s};
    return m;
}

// Builds one group over four nodes, with nodes 1 to 3 all children of the root. Valid node indices
// are therefore 0 to 3, and 4 is the first one out of range, as the damaged records use it.
mf::ModelRecord ModelWith(std::vector<mf::GroupEntry> entries, uint8_t lodCount = 1, uint32_t anchor = 0) {
    mf::ModelRecord model;
    model.nodes = {NodeRec("root", -1), NodeRec("b1", 0), NodeRec("b2", 0), NodeRec("idle", 0)};
    model.lodCount = lodCount;
    mf::MeshGroupRecord group;
    group.anchor = anchor;
    group.entries = std::move(entries);
    model.groups = {group};
    return model;
}

mf::GroupEntry Entry(uint8_t slot, mf::MeshRecord mesh) {
    mf::GroupEntry e;
    e.slot = slot;
    e.mesh = std::move(mesh);
    return e;
}

// Width and height of the render target in pixels. The coordinates read in
// SkinnedFrameShowsTheMovedBone are worked out for 32 and change with it.
constexpr int kSize = 32;

// Runs each test with a driver, an in-memory file system and default release switches, and checks
// at the end that no mesh was left over. Models come from Load and belong to the fixture; a test
// gets plain pointers that are good until m_models is cleared or the model is erased from it.
class MeshTest : public video::test::GLES20DriverFixture {
protected:
    void SetUp() override {
        StartDriver(kSize, kSize);
        StreamManager::ResetForTests();
        // Textures that a test stores with PutTexture are found through this factory. It is added
        // after the reset, which would otherwise fall on a manager that already held it.
        m_files = std::make_shared<kestotest::MemoryFiles>();
        StreamManager::GetInstance().AddFactory(StreamManager::GetCurrentGroup(), m_files);
        MeshReleaseSwitches::ResetForTests();
        // The count is taken as a baseline instead of being assumed zero, so the comparisons hold
        // even if meshes were alive before the test.
        m_meshesBefore = Mesh::GetAll().size();
    }
    void TearDown() override {
        // Models go before the streams they were opened on, and before the mesh count is compared,
        // since the meshes are held by the models' instances.
        m_models.clear();
        m_streams.clear();
        // Every mesh of the test went with its last instance.
        EXPECT_EQ(Mesh::GetAll().size(), m_meshesBefore);
        MeshReleaseSwitches::ResetForTests();
        video::test::GLES20DriverFixture::TearDown();
        video::TextureLoader::ResetForTests();
        video::TechniqueCache::ResetForTests();
        video::Material::ResetForTests();
        StreamManager::ResetForTests();
    }

    // Loads the bytes as a model; null when the load fails.
    Model* Load(const Bytes& bytes) {
        // The stream is kept in m_streams even when the load fails, because the model receives
        // only a plain pointer to it and must not outlive it.
        m_streams.push_back(std::make_unique<kesto::stream::MemoryStream>(
            bytes.data(), static_cast<uint32_t>(bytes.size()), String("model")));
        auto model = std::make_unique<Model>();
        // Load returns 0 on success. On failure the local owner destroys the half-read model on
        // the way out, so the tests can expect the mesh count to be back at its old value straight
        // after a refused file.
        if (!model->Open(m_streams.back().get()) || model->Load() != 0) return nullptr;
        m_models.push_back(std::move(model));
        return m_models.back().get();
    }
    Model* Load(const mf::ModelRecord& record) { return Load(FileBytes(record)); }

    // Stores a 2 by 2 texture of a single colour under the given name. It has to be called before
    // the model that names the file is loaded.
    void PutTexture(const std::string& name, Pixel colour) {
        video::PvrImage image;
        image.width = 2;
        image.height = 2;
        for (int i = 0; i < 4; ++i) {
            for (int c : colour) image.rgba.push_back(static_cast<uint8_t>(c));
        }
        Bytes bytes;
        // A failed ASSERT leaves only this helper: the file is then not stored, and the calling
        // test carries on without the texture.
        ASSERT_TRUE(video::BuildPvr({image}, *video::FindPvrFormat(video::PVR_RGBA8888), false, false, bytes,
                                    nullptr));
        m_files->files[String(name.c_str())] = bytes;
    }

    // Reads a single pixel from the frame buffer, with y counted from the bottom row as OpenGL
    // does.
    static Pixel Read(int x, int y) {
        uint8_t rgba[4] = {};
        video::gl::ReadPixels(x, y, 1, 1, video::gl::RGBA, video::gl::UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }

    std::shared_ptr<kestotest::MemoryFiles> m_files;
    // Declared before m_models, so that the models are destroyed first even where TearDown has not
    // emptied both lists.
    std::vector<std::unique_ptr<kesto::stream::MemoryStream>> m_streams;
    std::vector<std::unique_ptr<Model>> m_models;
    size_t m_meshesBefore = 0;
};

void ExpectVec(const float* v, Vector3f e, const std::string& what) {
    // The null check has to be an ASSERT because the next lines read through the pointer. It ends
    // this helper only, so the caller still runs its remaining checks.
    ASSERT_NE(v, nullptr) << what;
    EXPECT_NEAR(v[0], e.x, 1e-5f) << what;
    EXPECT_NEAR(v[1], e.y, 1e-5f) << what;
    EXPECT_NEAR(v[2], e.z, 1e-5f) << what;
}

// ------------------------------------------------------------------------

TEST_F(MeshTest, VertexFormatGivesGeometryArrayBits) {
    struct Case {
        uint32_t format;
        uint32_t arrays;
    };
    // Tangents and colours share bit 4; set 0 is bit 8, set 1 bit 16.
    const Case cases[] = {{0x01, 1}, {0x03, 3}, {0x1F, 15}, {0x08, 4}, {0x11, 9}, {0x31, 25}, {0x3F, 31}};
    // The case 0x1F has both tangents and colours, yet gives 1 + 2 + 4 + 8 = 15 because the two
    // fall on one bit. With the second coordinate set added, 0x3F gives 15 + 16 = 31.
    for (const Case& c : cases) {
        Model* model = Load(ModelWith({Entry(0, MeshPlainMesh(c.format, {Triangle(c.format)}))}));
        ASSERT_NE(model, nullptr) << std::hex << c.format;
        const Mesh* mesh = model->meshGroups[0]->slots[0]->GetMesh();
        ASSERT_EQ(mesh->subMeshCount, 1u);
        const video::Geometry* geometry = mesh->subMeshes[0]->geometry.get();
        EXPECT_EQ(geometry->GetArrays(), c.arrays) << std::hex << c.format;
        EXPECT_EQ(geometry->GetVertexCount(), 3u);
        EXPECT_EQ(geometry->GetIndexCount(), 3u);
        EXPECT_EQ(geometry->GetPositionsStorageType(), video::Geometry::STORAGE_STATIC);
    }
}

TEST_F(MeshTest, PlainSubMeshKeepsItsArraysUnlessReleased) {
    const uint32_t format = mf::kPositions | mf::kNormals | mf::kTangents;
    Model* model = Load(ModelWith({Entry(0, MeshPlainMesh(format, {Triangle(format)}))}));
    ASSERT_NE(model, nullptr);
    MeshInstance* instance = model->meshGroups[0]->slots[0].get();
    EXPECT_EQ(instance->GetVertexCount(0), 3u);
    // Stored as (x, y, z, 0).
    const float* p = instance->GetPositions(0);
    ASSERT_NE(p, nullptr);
    const float expected[12] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(p[i], expected[i]) << i;
    // Arrays are four floats per vertex, so an offset of 8 is vertex 2, and the 4 on the next line
    // is vertex 1.
    ExpectVec(instance->GetNormals(0) + 8, {0, 0, 1}, "normal 2");
    ExpectVec(instance->GetTangents(0) + 4, {1, 0, 0}, "tangent 1");

    // The switches are static and are set only now, after the first load, so that the second model
    // alone is loaded under them. SetUp and TearDown put them back, or later tests would find
    // their arrays gone.
    MeshReleaseSwitches::positions = MeshReleaseSwitches::normals = MeshReleaseSwitches::tangents = true;
    MeshReleaseSwitches::colours = MeshReleaseSwitches::texCoords = MeshReleaseSwitches::indices = true;
    Model* released = Load(ModelWith({Entry(0, MeshPlainMesh(format, {Triangle(format)}))}));
    ASSERT_NE(released, nullptr);
    MeshInstance* bare = released->meshGroups[0]->slots[0].get();
    EXPECT_EQ(bare->GetPositions(0), nullptr);
    EXPECT_EQ(bare->GetNormals(0), nullptr);
    EXPECT_EQ(bare->GetTangents(0), nullptr);
    // The CPU copy of the indices is gone while the geometry still reports three of them, so code
    // that needs indices after loading cannot rely on this pointer.
    EXPECT_EQ(bare->GetMesh()->subMeshes[0]->indices, nullptr);
    // The geometry was uploaded before the copies went.
    EXPECT_EQ(bare->GetMesh()->subMeshes[0]->geometry->GetIndexCount(), 3u);
}

// The bones: b1 at (10, 0, 0); b2 at (0, 20, 0), turned half way round z and
// scaled by 2; the root at (0, 0, 5); the idle bone far away.
void PoseBones(Model& model) {
    // The children's z of -5 cancels the root's 5: b1 ends at (0, 0, 5) + (10, 0, -5) = (10, 0,
    // 0), and b2 at (0, 20, 0).
    model.GetNode(0)->SetPosition(Vector3f(0, 0, 5));
    model.GetNode(1)->SetPosition(Vector3f(10, 0, -5));
    model.GetNode(2)->SetPosition(Vector3f(0, 20, -5));
    // Components are x, y, z, w, so this is a half turn about z: it negates x and y. Together with
    // the scale, b2 takes (1, 2, 3) to (-2, -4, 6), and its position makes that (-2, 16, 6).
    model.GetNode(2)->SetRotation(Quaternion(0, 0, 1, 0));
    model.GetNode(2)->SetScale(Vector3f(2, 2, 2));
    model.GetNode(3)->SetPosition(Vector3f(500, 500, 500));
    // Positions set on nodes are local. The absolute transforms that skinning and bounds read
    // follow only with this call, so it has to come after the last change.
    model.UpdateNodes();
}

// Each vertex is the sum of its bones' transforms weighted, plus the rigid part in the root's
// space. The three vertices cover one bone, two bones, and rigid with a bone. The bones are posed
// to give different results, so a swapped bone or a missing weight changes the numbers.
TEST_F(MeshTest, SkinningFollowsTheBonesByWeight) {
    struct Case {
        uint32_t format;
        uint16_t stride;
    };
    // Records with normals are 42 bytes in the file, with or without the
    // tangent bit; what is kept depends on the bits.
    const Case cases[] = {{mf::kPositions, 20},
                          {mf::kPositions | mf::kNormals, 36},
                          {mf::kPositions | mf::kNormals | mf::kTangents, 52}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        // A plain group after the skinned one shows the skinned records were read to their end.
        mf::ModelRecord record = ModelWith({Entry(0, SkinnedMesh(c.format))});
        mf::MeshGroupRecord after;
        after.anchor = 1;
        after.entries = {Entry(0, MeshPlainMesh(1, {Triangle(1, "after")}))};
        record.groups.push_back(after);
        Model* model = Load(record);
        ASSERT_NE(model, nullptr);
        ASSERT_EQ(model->meshGroupCount, 2u);
        ASSERT_TRUE(model->meshGroups[1]->slots[0]);
        EXPECT_EQ(model->GetMaterialName(1), String("after"));

        auto* instance = dynamic_cast<SkinnedMeshInstance*>(model->meshGroups[0]->slots[0].get());
        ASSERT_NE(instance, nullptr);
        const auto* sub = static_cast<const SkinnedSubMesh*>(instance->GetMesh()->subMeshes[0].get());
        ASSERT_EQ(sub->boneVertices.size(), 3u);
        // The kept stride grows by 16 bytes for each vector stored beside the position: 20, 36,
        // 52. A file record of 42 bytes therefore becomes 36 bytes without the tangents bit and 52
        // with it.
        EXPECT_EQ(sub->boneVertices[0].stride, c.stride);
        // A bone with no vertices keeps its place in the list with a count of zero; it is not
        // dropped, so the bone indices stay those of the file.
        EXPECT_EQ(sub->boneVertices[1].count, 0u);

        PoseBones(*model);
        // Skins directly, without a frame, so the first results depend on the pose alone. The
        // second half of the test goes through Render.
        instance->SkinSubMesh(0);
        const float* p = instance->GetPositions(0);
        // B1 · (1, 2, 3).
        ExpectVec(p, {11, 2, 3}, "one bone");
        // Half of B1 · (1, 0, 0) = (11, 0, 0) and half of B2 · (1, 2, 3) = (-2, 16, 6).
        ExpectVec(p + 4, {4.5f, 8, 3}, "two bones");
        // Root · (1, 1, 1) = (1, 1, 6) plus half of B1 · (2, 0, 0) = (12, 0, 0).
        ExpectVec(p + 8, {7, 1, 6}, "rigid and weighted");
        const float* n = instance->GetNormals(0);
        const float* t = instance->GetTangents(0);
        // Normals go through the bone's basis only, without its position, and are not brought back
        // to unit length: b2's scale of 2 stays in the result. The expected values would change if
        // skinning began to normalise.
        if (c.format & mf::kNormals) {
            ExpectVec(n, {1, 0, 0}, "normal, one bone");
            // Half of (0, 0, 1) and half of B2's basis on (1, 0, 0), which is (-2, 0, 0).
            ExpectVec(n + 4, {-1, 0, 0.5f}, "normal, two bones");
            ExpectVec(n + 8, {0.5f, 1, 0}, "normal, rigid and weighted");
        }
        if (c.format & mf::kTangents) {
            ExpectVec(t, {0, 1, 0}, "tangent, one bone");
            ExpectVec(t + 4, {0.5f, -1, 0}, "tangent, two bones");
            ExpectVec(t + 8, {1, 0, 0.5f}, "tangent, rigid and weighted");
        } else {
            EXPECT_EQ(t, nullptr);
        }

        // Moving a bone reskins at the next render; the idle bone moves nothing.
        model->GetNode(1)->SetPosition(Vector3f(20, 0, -5));
        model->GetNode(3)->SetPosition(Vector3f(-500, 0, 0));
        model->UpdateNodes();
        m_driver->BeginFrame();
        instance->Render();
        m_driver->EndFrame();
        p = instance->GetPositions(0);
        ExpectVec(p, {21, 2, 3}, "one bone, moved");
        ExpectVec(p + 4, {9.5f, 8, 3}, "two bones, moved");
        ExpectVec(p + 8, {12, 1, 6}, "rigid and weighted, moved");
        // Ends the round with the model freed, so the next format starts without it. The pointers
        // taken above are dead from here on.
        m_models.clear();
    }
}

TEST_F(MeshTest, SkinnedInstanceSharesTheSubMeshBuffersAndBoundsFollowTheBones) {
    Model* model = Load(ModelWith({Entry(0, SkinnedMesh(mf::kPositions | mf::kNormals))}));
    ASSERT_NE(model, nullptr);
    auto* instance = model->meshGroups[0]->slots[0].get();
    video::RenderJob* job = instance->GetRenderJob(0);
    ASSERT_NE(job, nullptr);
    const video::Geometry* shared = instance->GetMesh()->subMeshes[0]->geometry.get();
    // Skinned positions are rewritten as the bones move, hence dynamic storage, where a plain
    // submesh has static. The instance gets a geometry of its own and takes the rest from the
    // shared one as its static source.
    EXPECT_EQ(shared->GetPositionsStorageType(), video::Geometry::STORAGE_DYNAMIC);
    ASSERT_NE(job->GetGeometry(), nullptr);
    EXPECT_NE(job->GetGeometry(), shared);
    EXPECT_EQ(job->GetGeometry()->GetStaticSource(), shared);
    EXPECT_EQ(job->GetGeometry()->GetIndexCount(), 3u);
    // The skinned positions already include the bones' absolute transforms, so the job carries no
    // matrix; one given here would move the vertices a second time.
    EXPECT_EQ(job->GetTransform(), nullptr);

    PoseBones(*model);
    // The box comes from bone positions, not from vertices, so even the idle bone stretches it.
    // The smallest z is 0 from b1 and b2, though the root sits at 5.
    instance->UpdateBounds();
    // The submesh centre at the root anchor (0, 0, 5) and the bone positions:
    // b1 (10, 0, 0), b2 (0, 20, 0), idle (500, 500, 505).
    EXPECT_FLOAT_EQ(instance->boxMin.x, 0);
    EXPECT_FLOAT_EQ(instance->boxMin.y, 0);
    EXPECT_FLOAT_EQ(instance->boxMin.z, 0);
    EXPECT_FLOAT_EQ(instance->boxMax.x, 500);
    EXPECT_FLOAT_EQ(instance->boxMax.y, 500);
    EXPECT_FLOAT_EQ(instance->boxMax.z, 505);
    EXPECT_FLOAT_EQ(instance->centre.x, 250);
    // The radius is half the diagonal of the box: the factor 0.25 under the root is the half,
    // squared. The same approximate root is used as in the instance, since an exact one need not
    // agree to float precision.
    EXPECT_FLOAT_EQ(instance->radius,
                    kesto::core::ApproxSqrt((500.0f * 500 + 500.0f * 500 + 505.0f * 505) * 0.25f));
}

TEST_F(MeshTest, PlainInstanceBoundsAndJobsFollowTheAnchor) {
    // Both submeshes name the material "stone", so the model holds a single one and the second job
    // has to point to material 0.
    mf::MeshRecord mesh = MeshPlainMesh(1, {Triangle(1), Triangle(1)});
    mesh.boxMin[0] = -1, mesh.boxMin[1] = -2, mesh.boxMin[2] = -3;
    mesh.boxMax[0] = 1, mesh.boxMax[1] = 2, mesh.boxMax[2] = 3;
    mesh.subMeshes[1].centre[0] = -1;
    Model* model = Load(ModelWith({Entry(0, mesh)}, 1, 1));
    ASSERT_NE(model, nullptr);
    MeshInstance* instance = model->meshGroups[0]->slots[0].get();
    Node* anchor = model->GetNode(1);
    // The job sees the anchor's matrix itself.
    EXPECT_EQ(instance->GetRenderJob(0)->GetTransform(), &anchor->GetAbsoluteTransform());
    EXPECT_EQ(instance->GetRenderJob(1)->GetMaterial(), model->GetMaterial(0));

    // A quarter turn about z, then (10, 0, 0): x' = y + 10, y' = -x.
    anchor->SetPosition(Vector3f(10, 0, 0));
    anchor->SetRotation(Quaternion(0, 0, std::sqrt(0.5f), std::sqrt(0.5f)));
    model->UpdateNodes();
    instance->UpdateBounds();
    // The box spans x ±1, y ±2, z ±3. The quarter turn makes the y extent the new x extent, so x
    // runs from 10 - 2 to 10 + 2, and y from -1 to 1. The sides 4, 2 and 6 give the 16 + 4 + 36 in
    // the radius below.
    EXPECT_NEAR(instance->boxMin.x, 8, 1e-5f);
    EXPECT_NEAR(instance->boxMax.x, 12, 1e-5f);
    EXPECT_NEAR(instance->boxMin.y, -1, 1e-5f);
    EXPECT_NEAR(instance->boxMax.y, 1, 1e-5f);
    EXPECT_NEAR(instance->boxMin.z, -3, 1e-5f);
    EXPECT_NEAR(instance->boxMax.z, 3, 1e-5f);
    EXPECT_NEAR(instance->centre.x, 10, 1e-5f);
    EXPECT_NEAR(instance->centre.y, 0, 1e-5f);
    EXPECT_FLOAT_EQ(instance->radius, kesto::core::ApproxSqrt((16.0f + 4.0f + 36.0f) * 0.25f));

    // Rendering after the move gives each job its world centre and the radius.
    model->cullState = kCullInside;
    m_driver->BeginFrame();
    instance->Render();
    auto* job0 = static_cast<video::GLES20RenderJob*>(instance->GetRenderJob(0));
    auto* job1 = static_cast<video::GLES20RenderJob*>(instance->GetRenderJob(1));
    // Asked before EndFrame, because the queued passes are drawn and the queues emptied there.
    EXPECT_TRUE(job0->IsQueued());
    EXPECT_TRUE(job1->IsQueued());
    m_driver->EndFrame();
    EXPECT_NEAR(job0->GetPosition().x, 10.5f, 1e-5f);  // (0.25, 0.5) -> (10.5, -0.25)
    EXPECT_NEAR(job0->GetPosition().y, -0.25f, 1e-5f);
    EXPECT_NEAR(job1->GetPosition().x, 10.5f, 1e-5f);  // (-1, 0.5) -> (10.5, 1)
    EXPECT_NEAR(job1->GetPosition().y, 1, 1e-5f);
    EXPECT_FLOAT_EQ(job0->GetRadius(), instance->radius);
}

TEST_F(MeshTest, AModelReleasedBeforeTheFlushLeavesNothingQueued) {
    Model* kept = Load(ModelWith({Entry(0, MeshPlainMesh(1, {Triangle(1)}))}));
    // The released model has two submeshes and the kept one has one, so the count tells them
    // apart: passes that stayed queued would make it 3 and not 1.
    Model* released = Load(ModelWith({Entry(0, MeshPlainMesh(1, {Triangle(1), Triangle(1)}))}));
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(released, nullptr);
    kept->cullState = released->cullState = kCullInside;
    video::test::GLRecorder recorder;
    m_driver->BeginFrame();
    released->meshGroups[0]->Render();
    kept->meshGroups[0]->Render();
    // The game gives the model back before the frame ends: its jobs, material
    // and matrices are freed while their passes wait in the queues.
    ASSERT_EQ(m_models[1].get(), released);
    m_models.erase(m_models.begin() + 1);
    m_driver->EndFrame();
    EXPECT_EQ(recorder.Count("DrawElements"), 1u) << "only the kept model is drawn";
}

TEST_F(MeshTest, CullStatesWithoutASceneDrawEveryInstance) {
    Model* model = Load(ModelWith({Entry(0, MeshPlainMesh(1, {Triangle(1)}))}));
    ASSERT_NE(model, nullptr);
    // No scene is current in this test, so there is no camera to test against. The intersecting
    // state then has to draw the instance just as the inside state does.
    for (int cull : {kCullInside, kCullIntersecting}) {
        model->cullState = cull;
        // A new recorder for each state, so each count covers one frame alone.
        video::test::GLRecorder recorder;
        m_driver->BeginFrame();
        model->meshGroups[0]->Render();
        m_driver->EndFrame();
        EXPECT_EQ(recorder.Count("DrawElements"), 1u) << cull;
    }
}

TEST_F(MeshTest, InstancesOutsideTheCameraAreSkippedOnlyWhenTheModelIntersects) {
    // The plain group hangs on node 1, a child of the root, so moving the root moves it together
    // with the skinned group. Each group gives one draw, which makes 2 the full count.
    mf::ModelRecord record = ModelWith({Entry(0, MeshPlainMesh(1, {Triangle(1)}))}, 1, 1);
    mf::MeshGroupRecord skinned;
    skinned.entries = {Entry(0, SkinnedMesh(1))};
    record.groups.push_back(skinned);
    Model* model = Load(record);
    ASSERT_NE(model, nullptr);
    Scene scene;
    Camera camera(nullptr, Vector3f(0, 0, 0), Quaternion(0, 0, 0, 1));
    scene.SetActiveCamera(&camera);
    // The scene becomes current only when its camera is applied, and the instances look at the
    // current scene when they cull. Without this the cases would draw everything.
    camera.Apply();
    ASSERT_EQ(Scene::current, &scene);
    // The camera looks down one side of the z axis: the side its projection shows.
    Vector3f screen;
    // Finds the viewing direction from the projection itself: if a point at z -1 can be projected,
    // ahead is -z, otherwise +z. The cases below hold for either convention.
    const Vector3f ahead(0, 0, camera.ProjectToScreen(screen, Vector3f(0, 0, -1)) ? -1.0f : 1.0f);

    struct Case {
        float along;  // distance ahead of the camera
        int cull;
        size_t draws;
    };
    // A model inside the frustum (0) draws every instance without testing them.
    const Case cases[] = {
        {50, kCullIntersecting, 2}, {-50, kCullIntersecting, 0}, {-50, kCullInside, 2}, {50, kCullInside, 2}};
    for (const Case& c : cases) {
        // An along of 50 puts the model in front of the camera and -50 behind it. Behind, the
        // intersecting state draws nothing, but the inside state still draws both groups, since it
        // takes the model's own verdict as final.
        model->GetRoot()->SetPosition(Vector3f(0, 0, ahead.z * c.along));
        // The node transforms have to be current before Render, because the instances are culled
        // by their world bounds.
        model->UpdateNodes();
        model->cullState = c.cull;
        video::test::GLRecorder recorder;
        m_driver->BeginFrame();
        model->meshGroups[0]->Render();
        model->meshGroups[1]->Render();
        m_driver->EndFrame();
        EXPECT_EQ(recorder.Count("DrawElements"), c.draws) << c.along << " cull " << c.cull;
    }
}

TEST_F(MeshTest, SkinnedFrameShowsTheMovedBone) {
    // A triangle over the left half of clip space, all on bone 1; the default
    // technique draws with identity view and projection.
    mf::MeshRecord mesh;
    mesh.skinned = true;
    mesh.format = mf::kPositions;
    mf::SubMeshRecord s;
    s.vertexCount = 3;
    s.indices = {0, 1, 2};
    s.material = "skin";
    mf::BoneRecord bone;
    bone.node = 1;
    bone.vertices = {Weighted(0, {-1, -1, 0}, 1), Weighted(1, {0, -1, 0}, 1), Weighted(2, {-1, 1, 0}, 1)};
    s.bones = {bone};
    mesh.subMeshes = {s};
    Model* model = Load(ModelWith({Entry(0, mesh)}));
    ASSERT_NE(model, nullptr);
    MeshInstance* instance = model->meshGroups[0]->slots[0].get();
    video::Material* material = instance->GetMaterial(0);
    ASSERT_GT(material->GetPassCount(), 0u);
    // Lets the triangle show whichever way round its vertices run, so the test depends on skinning
    // alone.
    material->GetRenderState(0)->SetCulling(false);

    auto frame = [&]() {
        video::gl::ClearColor(0, 0, 0, 0);
        video::gl::Clear(video::gl::COLOR_BUFFER_BIT | video::gl::DEPTH_BUFFER_BIT);
        m_driver->BeginFrame();
        // Update refreshes the node transforms, so the position set between the two frames reaches
        // the skinning in the same frame.
        model->Update();
        model->meshGroups[0]->Render();
        m_driver->EndFrame();
    };
    frame();
    // Pixels at clip x -0.72 and 0.28, y -0.22 (rows count from the bottom).
    const Pixel black = {0, 0, 0, 0};
    // The triangle's slanted edge runs from (0, -1) to (-1, 1) and crosses the row y -0.22 at
    // about x -0.39. The pixel at -0.72 is left of it, thus covered, and the one at 0.28 is not.
    // Moved by 1, the triangle covers x 0 to about 0.61 in that row, and the two pixels swap.
    const Pixel left = Read(4, 12);
    EXPECT_EQ(left, (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(Read(20, 12), black);
    // The bone moves one unit right and the triangle with it.
    model->GetNode(1)->SetPosition(Vector3f(1, 0, 0));
    frame();
    EXPECT_EQ(Read(4, 12), black);
    EXPECT_EQ(Read(20, 12), left);
}

// A level with its own slot uses it. Slot 0 stands in for levels without one, but only up to
// lodCount: slots 0 and 4 with two LODs give 0, 0, 4, 4, none. Level 3 there borrows from the next
// higher slot, and level 5 has nothing left to take.
TEST_F(MeshTest, ResolveLODsFillsTheLevelTable) {
    struct Case {
        std::vector<int> slots;
        int lodCount;
        std::array<int, 5> table;  // slot per level, -1 for none
        int instanceCount;
    };
    const Case cases[] = {
        {{1, 3}, 5, {1, 3, 3, -1, -1}, 3}, {{0}, 3, {0, 0, 0, -1, -1}, 1},  {{0}, 0, {-1, -1, -1, -1, -1}, 1},
        {{0, 2}, 5, {0, 2, 0, 0, 0}, 2},   {{2, 5}, 1, {2, 2, 5, 5, 5}, 5}, {{0, 4}, 2, {0, 0, 4, 4, -1}, 4},
        {{5}, 1, {-1, 5, 5, 5, 5}, 5},
    };
    for (const Case& c : cases) {
        Model model;
        model.lodCount = c.lodCount;
        MeshLODGroup group(&model);
        for (int slot : c.slots) group.slots[slot] = std::make_unique<MeshInstance>(&group, new Mesh());
        group.ResolveLODs();
        // In these cases the instance count is the highest filled slot, and at least 1, not the
        // number of meshes: slots 2 and 5 give 5, and slot 0 alone gives 1.
        EXPECT_EQ(group.instanceCount, c.instanceCount);
        for (int level = 1; level <= 5; ++level) {
            const MeshInstance* expected =
                c.table[level - 1] < 0 ? nullptr : group.slots[c.table[level - 1]].get();
            EXPECT_EQ(group.GetLOD(level), expected) << "slots " << c.slots.size() << " level " << level;
        }
        // Levels run from 1 to 5; a level outside that range gives null and does not fall back to
        // the nearest one.
        EXPECT_EQ(group.GetLOD(0), nullptr);
        EXPECT_EQ(group.GetLOD(6), nullptr);
    }
}

TEST_F(MeshTest, SlotByteChoosesTheSlot) {
    // Bytes 0 to 5 name their own slot, while 6 and 255 fall back to slot 0 and are not refused.
    const std::pair<uint8_t, int> cases[] = {{0, 0}, {6, 0}, {255, 0}, {3, 3}, {1, 1}, {5, 5}};
    for (const auto& [byte, slot] : cases) {
        Model* model = Load(ModelWith({Entry(byte, MeshPlainMesh(1, {Triangle(1)}))}, 5));
        ASSERT_NE(model, nullptr);
        for (int k = 0; k < MeshLODGroup::kSlotCount; ++k) {
            EXPECT_EQ(model->meshGroups[0]->slots[k] != nullptr, k == slot) << int(byte) << " slot " << k;
        }
    }
}

TEST_F(MeshTest, LaterEntryForASlotReplacesAndFreesTheEarlier) {
    Model* model = Load(ModelWith({Entry(2, MeshPlainMesh(1, {Triangle(1, "first")})),
                                   Entry(2, MeshPlainMesh(1, {Triangle(1, "second")}))}));
    ASSERT_NE(model, nullptr);
    // One mesh and not two: putting the second entry into the slot destroys the first instance,
    // and its mesh goes with it. The material of the first entry stays in the model, so the second
    // one's is number 1.
    EXPECT_EQ(Mesh::GetAll().size(), m_meshesBefore + 1);
    EXPECT_EQ(model->meshGroups[0]->slots[2]->GetMaterial(0), model->GetMaterial(1));
}

TEST_F(MeshTest, SubMeshesNamingOneNewMaterialShareIt) {
    // Two files exist and a third is named but never stored. That separates a texture that was not
    // asked for (b.pvr) from one that was asked for and not found.
    PutTexture("a.pvr", {255, 0, 0, 255});
    PutTexture("b.pvr", {0, 255, 0, 255});
    mf::MeshRecord mesh =
        MeshPlainMesh(mf::kPositions | mf::kTexCoords0,
                      {Triangle(mf::kPositions | mf::kTexCoords0, "wood", {"a.pvr"}),
                       Triangle(mf::kPositions | mf::kTexCoords0, "wood", {"b.pvr"}),
                       Triangle(mf::kPositions | mf::kTexCoords0, "bare", {"missing.pvr"})});
    Model* model = Load(ModelWith({Entry(0, mesh)}));
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->GetMaterialCount(), 2u);
    MeshInstance* instance = model->meshGroups[0]->slots[0].get();
    // The first submesh made "wood" and loaded its texture; the second used it as it was.
    EXPECT_EQ(instance->GetMaterial(0), model->GetMaterial(0));
    EXPECT_EQ(instance->GetMaterial(1), model->GetMaterial(0));
    EXPECT_EQ(model->GetMaterialData(0)->textureNames, std::vector<String>{String("a.pvr")});
    video::Material* wood = model->GetMaterial(0);
    ASSERT_EQ(wood->GetTextureLayerCount(0), 1u);
    ASSERT_NE(wood->GetTextureLayer(0, 0).GetTexture(), nullptr);
    EXPECT_EQ(wood->GetTextureLayer(0, 0).GetTexture()->GetResourceName(), String("a.pvr"));
    // The second "wood" submesh finds the material already made, so its own texture list is
    // ignored and b.pvr is never requested. The first submesh to name a material decides its
    // textures.
    EXPECT_FALSE(video::TextureLoader::GetInstance()->HasEntry(String("b.pvr")));
    // A texture that cannot be had leaves the layer empty; the material is still used.
    EXPECT_EQ(instance->GetMaterial(2), model->GetMaterial(1));
    ASSERT_EQ(model->GetMaterial(1)->GetTextureLayerCount(0), 1u);
    EXPECT_EQ(model->GetMaterial(1)->GetTextureLayer(0, 0).GetTexture(), nullptr);

    // A clone's instances make the clone's own materials.
    std::unique_ptr<Model> clone(model->Clone());
    ASSERT_EQ(clone->GetMaterialCount(), 2u);
    EXPECT_NE(clone->GetMaterial(0), model->GetMaterial(0));
    EXPECT_EQ(clone->meshGroups[0]->slots[0]->GetMaterial(1), clone->GetMaterial(0));
    // The mesh is shared between model and clone while the materials are not, so a change to a
    // clone's material leaves the source alone.
    EXPECT_EQ(clone->meshGroups[0]->slots[0]->GetMesh(), instance->GetMesh());
}

TEST_F(MeshTest, UnreadSubMeshNeverReachesTheInstances) {
    mf::SubMeshRecord unknown = Triangle(1, "never");
    unknown.version = 99;
    // The file stops the record after its version, as the reader does.
    Model* model = Load(ModelBytes(ModelWith({Entry(0, MeshPlainMesh(1, {Triangle(1, "kept"), unknown}))})));
    ASSERT_NE(model, nullptr);
    MeshInstance* instance = model->meshGroups[0]->slots[0].get();
    // The file announces two submeshes, but one of an unknown version is not kept, so the count
    // after loading can be lower than the one in the file. No material is made for it either.
    EXPECT_EQ(instance->GetMesh()->subMeshCount, 1u);
    EXPECT_EQ(model->GetMaterialCount(), 1u);
    EXPECT_EQ(model->GetMaterialName(0), String("kept"));
    // A mesh of an unknown version keeps no submeshes and draws nothing.
    mf::MeshRecord old = MeshPlainMesh(1, {});
    // The unknown version costs the mesh its content, not the load: the slot still gets an
    // instance, with no submeshes.
    old.version = 7;
    Model* empty = Load(ModelBytes(ModelWith({Entry(0, old)})));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->meshGroups[0]->slots[0]->GetMesh()->subMeshCount, 0u);
}

TEST_F(MeshTest, DamagedRecordsAreRefused) {
    const auto skinned = [] { return SkinnedMesh(mf::kPositions | mf::kNormals); };
    struct Case {
        const char* what;
        std::function<void(mf::ModelRecord&)> damage;
    };
    // Refers into the record it is given, so a case can change one field in place while the rest
    // of the file remains sound.
    auto sub = [](mf::ModelRecord& r) -> mf::SubMeshRecord& {
        return r.groups[0].entries[0].mesh.subMeshes[0];
    };
    // The replaced values sit right at the limits: there are 3 vertices and 4 nodes, so 3 and 4
    // are the first bad indices. The idle bone's node is checked too, although it has no vertices
    // to move.
    const Case cases[] = {
        {"triangle index past the vertices", [&](mf::ModelRecord& r) { sub(r).indices[2] = 3; }},
        {"rigid index past the vertices", [&](mf::ModelRecord& r) { sub(r).rigidIndices[0] = 3; }},
        {"weighted index past the vertices",
         [&](mf::ModelRecord& r) { sub(r).bones[2].vertices[0].index = 40; }},
        {"bone node past the nodes", [&](mf::ModelRecord& r) { sub(r).bones[1].node = 4; }},
        {"root node past the nodes", [&](mf::ModelRecord& r) { sub(r).rootNode = 4; }},
        {"anchor past the nodes", [](mf::ModelRecord& r) { r.groups[0].anchor = 4; }},
        {"second coordinate set alone",
         [](mf::ModelRecord& r) { r.groups[0].entries[0].mesh = MeshPlainMesh(0x21, {Triangle(0x21)}); }},
        {"skinned without positions",
         [](mf::ModelRecord& r) { r.groups[0].entries[0].mesh.format = mf::kNormals; }},
    };
    for (const Case& c : cases) {
        mf::ModelRecord record = ModelWith({Entry(0, skinned())});
        c.damage(record);
        EXPECT_EQ(Load(ModelBytes(record)), nullptr) << c.what;
        // A refused file must also free the meshes it had already built, so the count is compared
        // after every case.
        EXPECT_EQ(Mesh::GetAll().size(), m_meshesBefore) << c.what;
    }

    // Every cut of a sound file short of its end is refused, and nothing is left behind.
    mf::ModelRecord record =
        ModelWith({Entry(1, MeshPlainMesh(0x3F, {Triangle(0x3F, "m", {"t.pvr"})})), Entry(0, skinned())});
    const Bytes whole = FileBytes(record);
    // The unchecked writer used for the damaged files writes sound ones byte for byte alike.
    EXPECT_EQ(ModelBytes(record), whole);
    ASSERT_NE(Load(whole), nullptr);
    // The sound model has to go before the loop, so that the final comparison sees only what the
    // cut files left behind.
    m_models.clear();
    // The group record starts after the nodes, the LOD count and the group count.
    const size_t groupStart = FileBytes(ModelWith({})).size() - 4 - 2 - 4;
    // The loop stops one byte before the full length, since the whole file is the one prefix that
    // must load.
    for (size_t length = groupStart; length < whole.size(); ++length) {
        EXPECT_EQ(Load(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length))), nullptr)
            << length;
    }
    EXPECT_EQ(Mesh::GetAll().size(), m_meshesBefore);
}

// Whatever a flipped byte turns a count, an index or a flag into, a model
// either is refused or loads, skins and draws inside its arrays (the
// sanitizers watch), and its meshes go with it.
TEST_F(MeshTest, FlippedBytesNeverLeadOutsideTheArrays) {
    mf::ModelRecord record = ModelWith({Entry(1, MeshPlainMesh(0x1F, {Triangle(0x1F)})),
                                        Entry(0, SkinnedMesh(0x07)), Entry(2, SkinnedMesh(1))});
    const Bytes whole = FileBytes(record);
    // Starting at the group leaves the nodes, the LOD count and the group count intact, so node 1
    // exists in any model that loads and can be moved below.
    const size_t groupStart = FileBytes(ModelWith({})).size() - 4 - 2 - 4;
    int loaded = 0;
    for (size_t at = groupStart; at < whole.size(); ++at) {
        Bytes damaged = whole;
        // Turns over all eight bits, so the byte is certain to change. A low byte of 3 in a vertex
        // count becomes 0xFC, for example, and the count reads 252 against arrays meant for three.
        damaged[at] ^= 0xFF;
        Model* model = Load(damaged);
        if (model != nullptr) {
            ++loaded;
            model->cullState = kCullInside;
            model->GetNode(1)->SetPosition(Vector3f(1, 2, 3));
            m_driver->BeginFrame();
            // Walks through the five levels so that the instances in the different slots get their
            // turn; a single level would leave the others undrawn.
            for (int level = 1; level <= 5; ++level) {
                model->currentLOD = level;
                model->Update();
                model->Render();
            }
            m_driver->EndFrame();
        }
        m_models.clear();
        // An ASSERT, so the walk stops at the first byte that leaves a mesh behind and reports its
        // offset.
        ASSERT_EQ(Mesh::GetAll().size(), m_meshesBefore) << at;
    }
    // Flipped floats and names still load: the walk did draw.
    EXPECT_GT(loaded, 0);
}

TEST_F(MeshTest, MeshIsFreedWhenItsLastInstanceGoes) {
    Model* model = Load(ModelWith({Entry(0, MeshPlainMesh(1, {Triangle(1)})), Entry(2, SkinnedMesh(1))}));
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(Mesh::GetAll().size(), m_meshesBefore + 2);
    Mesh* plain = model->meshGroups[0]->slots[0]->GetMesh();
    EXPECT_EQ(plain->useCount, 1);

    // Cloning adds a use to each mesh and makes no copy, which is why the number of meshes stays
    // at two while useCount goes to 2. Destroying the clone takes its uses back without freeing
    // anything the source still holds.
    std::unique_ptr<Model> clone(model->Clone());
    EXPECT_EQ(plain->useCount, 2);
    EXPECT_EQ(clone->meshGroups[0]->GetLOD(2)->GetMesh(), model->meshGroups[0]->GetLOD(2)->GetMesh());
    // The clone has to make the same kind of instance; a plain one on a skinned mesh would not
    // follow the bones.
    EXPECT_NE(dynamic_cast<SkinnedMeshInstance*>(clone->meshGroups[0]->slots[2].get()), nullptr);
    clone.reset();
    EXPECT_EQ(plain->useCount, 1);
    ASSERT_EQ(Mesh::GetAll().size(), m_meshesBefore + 2);

    m_models.clear();
    EXPECT_EQ(Mesh::GetAll().size(), m_meshesBefore);
}

TEST_F(MeshTest, CloneGroupFindsTheAnchorByName) {
    Model* model = Load(ModelWith({Entry(0, MeshPlainMesh(1, {Triangle(1)}))}, 1, 2));
    ASSERT_NE(model, nullptr);
    std::unique_ptr<Model> clone(model->Clone());
    const MeshLODGroup& group = *clone->meshGroups[0];
    // Each link has to lead into the clone: its model, its node, its group and its matrix. One
    // still pointing at the source would follow the wrong model's movement and dangle once the
    // source is gone.
    EXPECT_EQ(group.model, clone.get());
    EXPECT_EQ(group.anchor, clone->GetNode(2));
    EXPECT_EQ(group.GetLOD(1), group.slots[0].get());
    EXPECT_EQ(group.slots[0]->GetGroup(), &group);
    EXPECT_EQ(group.slots[0]->GetRenderJob(0)->GetTransform(), &clone->GetNode(2)->GetAbsoluteTransform());
}

// Tools and tests without GL read models too: the data is there, nothing draws.
TEST(MeshWithoutDriver, ReadsEverythingAndDrawsNothing) {
    // Everything below depends on there being no driver, so the test stops here if one is still
    // set up.
    ASSERT_EQ(kesto::System::GetDriver(), nullptr);
    const size_t before = Mesh::GetAll().size();
    const Bytes bytes =
        FileBytes(ModelWith({Entry(0, MeshPlainMesh(1, {Triangle(1)})), Entry(2, SkinnedMesh(3))}));
    // Lives outside the inner block, so the model that reads from it is destroyed first.
    kesto::stream::MemoryStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()), String("model"));
    {
        Model model;
        ASSERT_TRUE(model.Open(&stream));
        ASSERT_EQ(model.Load(), 0);
        MeshInstance* plain = model.meshGroups[0]->slots[0].get();
        MeshInstance* skinned = model.meshGroups[0]->slots[2].get();
        ASSERT_EQ(plain->GetMesh()->subMeshCount, 1u);
        ASSERT_EQ(skinned->GetMesh()->subMeshCount, 1u);
        EXPECT_EQ(plain->GetRenderJob(0), nullptr);
        EXPECT_EQ(skinned->GetRenderJob(0), nullptr);
        ASSERT_NE(plain->GetPositions(0), nullptr);
        // Element 4 is the x of vertex 1, as each position takes four floats.
        EXPECT_EQ(plain->GetPositions(0)[4], 1.0f);
        // Level 2 selects the skinned mesh in slot 2. Rendering it without a driver has to pass
        // quietly and leave no skinned positions behind.
        model.currentLOD = 2;
        model.Render();
        EXPECT_EQ(skinned->GetPositions(0), nullptr);
        EXPECT_EQ(Mesh::GetAll().size(), before + 2);
    }
    // The inner block has destroyed the model by now, so this shows that the meshes are freed
    // without a driver as well.
    EXPECT_EQ(Mesh::GetAll().size(), before);
}

}  // namespace
