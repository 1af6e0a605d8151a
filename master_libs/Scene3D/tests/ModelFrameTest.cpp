// Models with a real driver on a headless context: materials with their
// technique, and whole frames drawn and read back.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "master_libs/Kesto/anim/AnimationController.h"
#include "master_libs/Kesto/core/FastMath.h"
#include "master_libs/Kesto/scene/ModelFile.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/MemoryFiles.h"
#include "master_libs/Scene3D/AnimatedModel.h"
#include "master_libs/Scene3D/Camera.h"
#include "master_libs/Scene3D/Mesh.h"
#include "master_libs/Scene3D/MeshInstance.h"
#include "master_libs/Scene3D/MeshLODGroup.h"
#include "master_libs/Scene3D/ModelLoader.h"
#include "master_libs/Scene3D/Scene.h"
#include "master_libs/Scene3D/tests/ModelTestFiles.h"
#include "renderer/Material.h"
#include "renderer/RenderState.h"
#include "renderer/TechniqueCache.h"
#include "renderer/TextureLayer.h"
#include "renderer/TextureLoader.h"
#include "renderer/gl/GLCalls.h"
#include "renderer/testing/GLES20DriverFixture.h"

namespace {

using kesto::String;
using kesto::core::Quaternion;
using kesto::core::Vector3f;
using kesto::scene::AnimatedModel;
using kesto::scene::Model;
using kesto::scene::ModelLoader;
using kesto::stream::StreamManager;
using modeltest::LoadedAnimation;
using namespace kesto::anim;
namespace video = kesto::video;
namespace mf = kesto::scene::modelfile;
using Pixel = std::array<int, 4>;

// Width and height of the headless surface in pixels. It is square to match the camera's aspect
// ratio of 1, and At() uses the same value to flip rows, so these uses must change together.
constexpr int kModelFrameSize = 64;

// The checks are EXPECTs, so a wrong vector reports each component that differs and the test
// carries on. Values that went through skinning pass a looser eps.
void ModelFrameExpectNear(const Vector3f& actual, const Vector3f& expected, float eps = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

// Gives a test its own driver and empties the static stream, texture, technique and material state
// around it, so that nothing built with one test's driver is found by the next.
class ModelFrameTest : public video::test::GLES20DriverFixture {
protected:
    void SetUp() override {
        StartDriver(kModelFrameSize, kModelFrameSize);
        StreamManager::ResetForTests();
    }
    void TearDown() override {
        // The driver goes down first, then the static caches that were filled while it ran.
        video::test::GLES20DriverFixture::TearDown();
        video::TextureLoader::ResetForTests();
        video::TechniqueCache::ResetForTests();
        video::Material::ResetForTests();
        StreamManager::ResetForTests();
    }
};

// Drives one texture layer's offset from a material animation and reads the resulting matrix.
// Offsets are fixed point with 4096 as one full texture: halfway between the keys (0, 0) and
// (4096, -2048) lies (2048, -1024), which gives 0.5 and -0.25 in M[12] and M[13].
TEST_F(ModelFrameTest, AMaterialAnimationMovesTextureOffsetsOnly) {
    AnimatedModel model;
    // The reference is still used after "Stone" is added, so material entries must keep their
    // address when the list grows.
    video::Material& water = model.AddMaterial("Water")->material;
    video::Material& stone = model.AddMaterial("Stone")->material;
    ASSERT_EQ(water.GetPassCount(), 1u);  // "default3d": one pass, one texture layer
    ASSERT_EQ(water.GetTextureLayerCount(0), 1u);

    AnimationFile file;
    // The file lists "lava" at index 0 and "WATER" at index 1, while the model's "Water" is at
    // index 0. The animation can reach it only by name, ignoring case, and not by position.
    file.materials.resize(2);
    file.materials[0].name = "lava";  // the model has none
    file.materials[0].layers.resize(1);
    file.materials[1].name = "WATER";
    file.materials[1].layers.resize(2);  // more layers than the material: the first is used
    MaterialLayerTracks& layer = file.materials[1].layers[0];
    animtest::AddKey(layer.offset, 0, UVPosKeyFrame{0, 0});
    animtest::AddKey(layer.offset, 1000, UVPosKeyFrame{4096, -2048});
    // Rotation and scale get start values without keys. Both differ from zero, so the identity
    // checks below would notice if either reached the matrix.
    layer.rotation.init = UVRotKeyFrame{1024};
    layer.scale.init = UVScaleKeyFrame{8192, 8192};
    LoadedAnimation flow(file);
    ASSERT_TRUE(flow.ok);

    AnimationFile nothing;
    nothing.materials.resize(1);
    nothing.materials[0].name = "Lava";
    nothing.materials[0].layers.resize(1);
    LoadedAnimation unrelated(nothing);
    ASSERT_TRUE(unrelated.ok);
    // No material name matches, so the animation is refused and the model is left without one.
    EXPECT_FALSE(model.SetMaterialAnimation(&unrelated.animation));
    EXPECT_EQ(model.GetMaterialAnimation(), nullptr);

    ASSERT_TRUE(model.SetMaterialAnimation(&flow.animation));
    // The controller's end comes from the last key's time.
    EXPECT_EQ(model.GetMaterialController()->end, 1000);
    // Update() moves the time on, and the tracks are sampled later, in UpdateLOD(). The id set in
    // between is a marker: sampling resets it to -1, so its value afterwards tells whether
    // sampling took place.
    model.Update(500);
    water.SetId(3);
    model.UpdateLOD();

    const kesto::core::Matrix4* matrix = water.GetTextureLayer(0, 0).GetMatrix();
    ASSERT_NE(matrix, nullptr);
    EXPECT_NEAR(matrix->M[12], 0.5f, 1e-3f);
    EXPECT_NEAR(matrix->M[13], -0.25f, 1e-3f);
    EXPECT_EQ(matrix->M[14], 0.0f);
    // Rotation and scale channels leave the rest of the matrix the identity.
    EXPECT_EQ(matrix->M[0], 1.0f);
    EXPECT_EQ(matrix->M[1], 0.0f);
    EXPECT_EQ(matrix->M[5], 1.0f);
    EXPECT_EQ(water.GetId(), -1);
    // No track names "Stone", so its layer was not given a matrix.
    EXPECT_EQ(stone.GetTextureLayer(0, 0).GetMatrix(), nullptr);

    // The same time is not sampled twice.
    water.SetId(3);
    // The time has not moved since the last sample, so the marker 3 survives.
    model.UpdateLOD();
    EXPECT_EQ(water.GetId(), 3);
}

// `parent` is an index into the record's node list, with -1 for a root. Fields not set here keep
// the record's defaults.
mf::NodeRecord ModelFrameNodeRec(const char* name, int16_t parent, Vector3f position = Vector3f(0, 0, 0)) {
    mf::NodeRecord n;
    n.name = name;
    n.parent = parent;
    n.position[0] = position.x;
    n.position[1] = position.y;
    n.position[2] = position.z;
    return n;
}

// A plain mesh of one triangle, with the given box in its anchor's space.
mf::MeshRecord PlainMesh(Vector3f lo, Vector3f hi) {
    // The box is written as given and not computed from the vertices. The triangle (lo), (hi.x,
    // lo.y, lo.z), (lo.x, hi.y, hi.z) touches both ends of the box on each axis, so the two agree.
    mf::MeshRecord m;
    m.format = mf::kPositions;
    m.boxMin[0] = lo.x, m.boxMin[1] = lo.y, m.boxMin[2] = lo.z;
    m.boxMax[0] = hi.x, m.boxMax[1] = hi.y, m.boxMax[2] = hi.z;
    mf::SubMeshRecord s;
    s.vertexCount = 3;
    s.positions = {lo.x, lo.y, lo.z, hi.x, lo.y, lo.z, lo.x, hi.y, hi.z};
    s.indices = {0, 1, 2};
    s.material = "paint";
    m.subMeshes = {s};
    return m;
}

// Builds a mesh group hung on node `anchor`. The slot says which level a mesh serves: in these
// tests slots 0 and 1 both count as the first level, and slot 3 does not. The entries are taken by
// value so that their meshes can be moved out.
mf::MeshGroupRecord Group(uint32_t anchor, std::vector<std::pair<uint8_t, mf::MeshRecord>> entries) {
    mf::MeshGroupRecord g;
    g.anchor = anchor;
    for (auto& [slot, mesh] : entries) {
        mf::GroupEntry e;
        e.slot = slot;
        e.mesh = std::move(mesh);
        g.entries.push_back(std::move(e));
    }
    return g;
}

std::vector<uint8_t> ModelFrameWrite(const mf::ModelRecord& record) {
    std::vector<uint8_t> bytes;
    std::string error;
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // A failed write is reported with the writer's own text.
    EXPECT_TRUE(mf::Write(record, bytes, &error)) << error;
    return bytes;
}

// A model read from a file the model file writer made.
struct ModelFrameLoadedModel {
    // A constructor cannot use ASSERT, so the load's outcome is kept in `result` for the test to
    // check before it touches the model.
    explicit ModelFrameLoadedModel(const mf::ModelRecord& record)
        : bytes(ModelFrameWrite(record)),
          stream(bytes.data(), static_cast<uint32_t>(bytes.size()), "meshes") {
        EXPECT_TRUE(model.Open(&stream));
        result = model.Load();
    }
    // The order of these members matters: `stream` is initialised from `bytes`, and `model` comes
    // after the stream it reads, so it is destroyed before it.
    std::vector<uint8_t> bytes;
    kesto::stream::MemoryStream stream;
    Model model;
    int result = 0;
};

// Traces the box through two anchors. The first group's -1..1 box hangs on the node at x = 10 and
// covers 9..11; the second covers 0..2 at the root. Together they span (0, -1, -1) to (11, 2, 2).
TEST_F(ModelFrameTest, TheBoxSpansEveryGroupsFirstLevelAndTheFirstBoxStays) {
    mf::ModelRecord record;
    record.nodes = {ModelFrameNodeRec("root", -1), ModelFrameNodeRec("far", 0, Vector3f(10, 0, 0))};
    record.lodCount = 3;
    record.groups = {Group(1, {{0, PlainMesh(Vector3f(-1, -1, -1), Vector3f(1, 1, 1))}}),
                     Group(0, {{1, PlainMesh(Vector3f(0, 0, 0), Vector3f(2, 2, 2))}}),
                     // Only level 3: no level-1 instance, so no part of the box.
                     Group(0, {{3, PlainMesh(Vector3f(-50, -50, -50), Vector3f(-40, -40, -40))}})};
    ModelFrameLoadedModel m(record);
    Model& model = m.model;
    ASSERT_EQ(m.result, 0);
    ASSERT_EQ(model.meshGroupCount, 3u);
    EXPECT_EQ(model.meshGroups[2]->GetLOD(1), nullptr);

    ModelFrameExpectNear(model.boxMin, Vector3f(0, -1, -1));
    ModelFrameExpectNear(model.boxMax, Vector3f(11, 2, 2));
    ModelFrameExpectNear(model.centre, Vector3f(5.5f, 0.5f, 0.5f));
    EXPECT_EQ(model.radius, kesto::core::ApproxSqrt((121.0f + 9.0f + 9.0f) * 0.25f));
    ASSERT_TRUE(model.firstBoxSet);
    // The first box is stored as three minimums followed by three maximums, so index 3 is the
    // largest x and index 0 the smallest.
    EXPECT_EQ(model.firstBox[3], 11.0f);

    // Moving a node moves the box on the next node pass; the first box stays.
    model.GetNode(1)->SetPosition(Vector3f(-10, 0, 0));
    // The first group now covers x from -11 to -9, and the union with 0..2 gives -11..2.
    EXPECT_TRUE(model.Update());
    ModelFrameExpectNear(model.boxMin, Vector3f(-11, -1, -1));
    ModelFrameExpectNear(model.boxMax, Vector3f(2, 2, 2));
    EXPECT_EQ(model.firstBox[0], 0.0f);
    EXPECT_EQ(model.firstBox[3], 11.0f);

    // The clone has its own instances and materials at its own nodes.
    std::unique_ptr<Model> clone(model.Clone());
    ASSERT_EQ(clone->meshGroupCount, 3u);
    // The anchor must be the clone's own node. If it still pointed into the source, moving the
    // clone's node below would leave the clone's box where it was.
    EXPECT_EQ(clone->meshGroups[0]->anchor, clone->GetNode(1));
    EXPECT_NE(clone->meshGroups[0]->GetLOD(1), model.meshGroups[0]->GetLOD(1));
    EXPECT_EQ(clone->GetMaterialCount(), model.GetMaterialCount());
    EXPECT_NE(clone->GetMaterial(0), model.GetMaterial(0));
    clone->GetNode(1)->SetPosition(Vector3f(0, 0, 0));
    // The node pass alone refreshes the box. With the node at the origin the union of -1..1 and
    // 0..2 starts at -1, while the source keeps -11.
    clone->UpdateNodes();
    ModelFrameExpectNear(clone->boxMin, Vector3f(-1, -1, -1));
    ModelFrameExpectNear(model.boxMin, Vector3f(-11, -1, -1));
}

// ------------------------------------------------------------------------
// Whole frames: a scene, a camera, and pixels read back.

const Pixel kBlack = {0, 0, 0, 0};
// Opaque white is what the model's material draws. The black above has zero alpha, exactly the
// clear colour, so it stands for a pixel that nothing was drawn on.
const Pixel kWhite = {255, 255, 255, 255};

// Puts in-memory files, a camera and a scene on top of the driver. A test loads a model through
// the loader, puts it in a render list, calls DrawFrame() and then compares single pixels taken
// with At().
class ModelSceneTest : public ModelFrameTest {
protected:
    void SetUp() override {
        // This must come first: it resets the stream manager, which would drop a factory added
        // earlier.
        ModelFrameTest::SetUp();
        files = std::make_shared<kestotest::MemoryFiles>();
        StreamManager::GetInstance().AddFactory(StreamManager::GetMainGroup(), files);
        // The camera stands five units from the z = 0 plane in which the test model lies.
        camera = std::make_unique<kesto::scene::Camera>(nullptr, Vector3f(0, 0, 5), Quaternion::Identity);
        camera->SetAspectRatio(1.0f);
        scene = std::make_unique<kesto::scene::Scene>();
        // The scene gets a plain pointer, so the camera has to outlive it; TearDown releases the
        // scene first for that reason.
        scene->SetActiveCamera(camera.get());
    }
    void TearDown() override {
        scene.reset();
        kesto::scene::Scene::current = nullptr;
        camera.reset();
        // Cached prototypes hold their streams open, so the cache must be emptied before the check
        // for open streams. The base TearDown follows last, so models are released while the
        // driver still exists.
        ModelLoader::GetInstance()->Clear();
        EXPECT_TRUE(files->open.empty());
        ModelFrameTest::TearDown();
    }

    // Clears colour and depth itself, so pixels of an earlier frame cannot pass for this one's. It
    // does not advance time: a test calls the model's Update() for that.
    void DrawFrame() {
        video::gl::ClearColor(0, 0, 0, 0);
        video::gl::Clear(video::gl::COLOR_BUFFER_BIT | video::gl::DEPTH_BUFFER_BIT);
        m_driver->BeginFrame();
        scene->Render(0);
        m_driver->EndFrame();
    }

    // The pixel the camera shows `world` at.
    Pixel At(const Vector3f& world) {
        Vector3f screen;
        EXPECT_TRUE(camera->ProjectToScreen(screen, world));
        const int x = static_cast<int>(screen.x);
        // Screen y counts from the top and ReadPixels from the bottom: a screen y of 10 reads row
        // 64 - 1 - 10 = 53.
        const int y = kModelFrameSize - 1 - static_cast<int>(screen.y);  // rows count from the bottom
        uint8_t rgba[4] = {};
        video::gl::ReadPixels(x, y, 1, 1, video::gl::RGBA, video::gl::UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }

    std::shared_ptr<kestotest::MemoryFiles> files;
    std::unique_ptr<kesto::scene::Camera> camera;
    std::unique_ptr<kesto::scene::Scene> scene;
};

// A square of 0.6 around its bone, all of it skinned to the bone "Bone"
// (node 2, under "Hip"), and a walk that moves the hip from x = -1 to 1 over a
// second and turns nothing.
mf::ModelRecord SkinnedSquare() {
    mf::ModelRecord record;
    record.nodes = {ModelFrameNodeRec("Root", -1), ModelFrameNodeRec("Hip", 0),
                    ModelFrameNodeRec("Bone", 1, Vector3f(0, 0, 0))};
    mf::MeshRecord mesh;
    // A skinned mesh carries its vertices inside the bones and not in `positions`, as the plain
    // mesh does.
    mesh.skinned = true;
    mesh.format = mf::kPositions;
    mf::SubMeshRecord s;
    s.vertexCount = 4;
    // Two triangles that share the diagonal from corner 0 to corner 2.
    s.indices = {0, 1, 2, 0, 2, 3};
    s.material = "skin";
    s.rootNode = 0;
    mf::BoneRecord bone;
    bone.node = 2;
    const float corners[4][2] = {{-0.3f, -0.3f}, {0.3f, -0.3f}, {0.3f, 0.3f}, {-0.3f, 0.3f}};
    for (uint16_t i = 0; i < 4; ++i) {
        mf::WeightedVertex v;
        v.index = i;
        v.position[0] = corners[i][0];
        v.position[1] = corners[i][1];
        // With a single bone at full weight the square follows that bone rigidly, so its place on
        // screen can be worked out from the bone's position.
        v.weight = 1.0f;
        bone.vertices.push_back(v);
    }
    s.bones = {bone};
    mesh.subMeshes = {s};
    record.groups = {Group(0, {{0, mesh}})};
    return record;
}

// Keys for the hip alone; the bone below it moves because it is the hip's child. The lower-case
// name has to find the node "Hip".
AnimationFile HipWalk() {
    AnimationFile f;
    f.nodes.resize(1);
    f.nodes[0].name = "hip";
    animtest::AddKey(f.nodes[0].position, 0, PosKeyFrame{-1, 0, 0});
    animtest::AddKey(f.nodes[0].position, 1000, PosKeyFrame{1, 0, 0});
    return f;
}

// Follows the square through the frame: animation to hip, hip to bone, bone to vertices, vertices
// to pixels. At the start it is centred on x = -1 and a second later on x = 1, reaching 0.3 to
// each side.
TEST_F(ModelSceneTest, AHeadlessFrameDrawsTheSkinnedModelWhereTheAnimationPutsIt) {
    files->files["walker.model"] = ModelFrameWrite(SkinnedSquare());
    AnimatedModel* model = ModelLoader::GetInstance()->Load("walker.model", StreamManager::GetMainGroup());
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->GetMaterialCount(), 1u);
    // Drawn from both sides, so the pixels do not depend on the triangles' winding.
    model->GetMaterial(0)->GetRenderState(0)->SetCulling(false);
    LoadedAnimation walk(HipWalk());
    ASSERT_TRUE(walk.ok);
    ASSERT_TRUE(model->SetAnimation(&walk.animation, 0, true));
    // The later update lands exactly on the end time, 1000, where the model has to hold the last
    // key instead of starting over.
    model->GetNodeController()->looping = false;
    scene->renderLists[0].push_back(model);

    // The first frame samples the start of the walk.
    DrawFrame();
    EXPECT_EQ(model->cullState, kesto::scene::kCullInside);
    // The square covers x from -1.3 to -0.7 and y from -0.3 to 0.3, so (-1.2, 0.2) lies near a
    // corner but inside, while x = 0 and x = 1 are outside.
    EXPECT_EQ(At(Vector3f(-1, 0, 0)), kWhite);
    EXPECT_EQ(At(Vector3f(-1.2f, 0.2f, 0)), kWhite);
    EXPECT_EQ(At(Vector3f(0, 0, 0)), kBlack);
    EXPECT_EQ(At(Vector3f(1, 0, 0)), kBlack);
    // A skinned box spans the submesh centre (the origin) and the bone.
    ModelFrameExpectNear(model->centre, Vector3f(-0.5f, 0, 0), 1e-3f);

    // A second on: the scene's update samples the end of the walk.
    model->Update(1000);
    DrawFrame();
    EXPECT_EQ(At(Vector3f(-1, 0, 0)), kBlack);
    // Now x runs from 0.7 to 1.3: 1.2 is covered and 1.5 is not.
    EXPECT_EQ(At(Vector3f(1, 0, 0)), kWhite);
    EXPECT_EQ(At(Vector3f(1.2f, -0.2f, 0)), kWhite);
    EXPECT_EQ(At(Vector3f(1.5f, 0, 0)), kBlack);

    // Moved out of the camera's view the model is culled and nothing is drawn.
    model->GetRoot()->SetPosition(Vector3f(0, 40, 0));
    DrawFrame();
    EXPECT_EQ(model->cullState, kesto::scene::kCullOutside);
    // This pixel was white in the previous frame, so black shows that the model was left out of
    // this one.
    EXPECT_EQ(At(Vector3f(1, 0, 0)), kBlack);

    // The list holds a plain pointer, so it is emptied before the loader takes the model back.
    scene->renderLists[0].clear();
    ModelLoader::GetInstance()->RemoveInstance(model);
}

// Follows the shared mesh's use count from load to release. The second name differs in case alone
// and must not cause another lookup.
TEST_F(ModelSceneTest, AToolMadeModelIsReadOnceAndItsClonesShareTheMeshes) {
    files->files["walker.model"] = ModelFrameWrite(SkinnedSquare());
    ModelLoader* loader = ModelLoader::GetInstance();
    AnimatedModel* first = loader->Load("walker.model", StreamManager::GetMainGroup());
    AnimatedModel* second = loader->Load("WALKER.model", StreamManager::GetMainGroup());
    ASSERT_TRUE(first != nullptr && second != nullptr);
    EXPECT_EQ(files->asked, 1);
    kesto::scene::MeshInstance* a = first->meshGroups[0]->GetLOD(1);
    kesto::scene::MeshInstance* b = second->meshGroups[0]->GetLOD(1);
    ASSERT_TRUE(a != nullptr && b != nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->GetMesh(), b->GetMesh());
    // Prototype and two clones.
    EXPECT_EQ(a->GetMesh()->useCount, 3);
    // Counted while the shared mesh is alive, so the end of the test can expect exactly one fewer.
    const size_t meshes = kesto::scene::Mesh::GetAll().size();

    loader->RemoveInstance(first);
    // One clone and the prototype remain.
    EXPECT_EQ(b->GetMesh()->useCount, 2);
    loader->RemoveInstance(second);
    // The last clone took the prototype, its stream and the mesh with it.
    EXPECT_FALSE(loader->IsCached("walker.model"));
    EXPECT_TRUE(files->open.empty());
    EXPECT_EQ(kesto::scene::Mesh::GetAll().size(), meshes - 1);
}

}  // namespace
