// The play set's pet as the data build makes it: the model of shapes on its
// skeleton (art/models/pet.json) playing each clip the pet scene names
// (levels/pet.json), from the play set's clips (art/anims/).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "master_libs/Kesto/anim/Animation.h"
#include "master_libs/Kesto/anim/AnimationController.h"
#include "master_libs/Kesto/anim/AnimationFile.h"
#include "master_libs/Kesto/scene/ModelFile.h"
#include "master_libs/Kesto/stream/MemoryStream.h"
#include "master_libs/Kesto/testing/AnimationTestFiles.h"
#include "master_libs/Kesto/testing/TestData.h"
#include "master_libs/Scene3D/AnimatedModel.h"
#include "tools/larktool/AnimVerb.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/ModelShapes.h"

namespace {

using kesto::core::Vector3f;
using kesto::scene::AnimatedModel;
namespace modelfile = kesto::scene::modelfile;

// The clip files the pet scene plays, in the order it names them.
std::vector<std::string> SceneClips() {
    std::string text;
    EXPECT_TRUE(larktool::ReadFileBytes(kesto_test::DataPath("levels/pet.json"), text));
    std::vector<std::string> clips;
    const std::regex clip("\"([a-z0-9_]+)\\.anim\"");
    for (std::sregex_iterator i(text.begin(), text.end(), clip), end; i != end; ++i) {
        if (std::find(clips.begin(), clips.end(), (*i)[1].str()) == clips.end()) clips.push_back((*i)[1]);
    }
    return clips;
}

// An animation loaded from a description, its stream kept.
struct Clip {
    explicit Clip(const std::string& path) {
        Json::Value spec;
        std::string error;
        kesto::anim::AnimationFile file;
        ok = larktool::ReadJsonFile(path, spec, error) && larktool::AnimFromJson(spec, file, error);
        EXPECT_TRUE(ok) << path << ": " << error;
        channels = file.nodes.size();
        bytes = animtest::Bytes(file);
        stream = std::make_unique<kesto::stream::MemoryStream>(
            bytes.data(), static_cast<uint32_t>(bytes.size()), path.c_str());
        ok = ok && animation.Open(stream.get()) && animation.Load() == 0;
    }
    std::vector<uint8_t> bytes;
    std::unique_ptr<kesto::stream::MemoryStream> stream;
    kesto::anim::Animation animation;
    size_t channels = 0;
    bool ok = false;
};

// The skeleton of the play set's pet, its meshes left out (the nodes are what
// the clips move; no GL is needed).
struct PetSkeleton {
    explicit PetSkeleton(const modelfile::ModelRecord& record) {
        modelfile::ModelRecord nodesOnly = record;
        nodesOnly.groups.clear();
        std::string error;
        EXPECT_TRUE(modelfile::Write(nodesOnly, bytes, &error)) << error;
        stream = std::make_unique<kesto::stream::MemoryStream>(
            bytes.data(), static_cast<uint32_t>(bytes.size()), "pet.model");
        EXPECT_TRUE(model.Open(stream.get()));
        EXPECT_EQ(model.Load(), 0);
    }
    std::vector<uint8_t> bytes;
    std::unique_ptr<kesto::stream::MemoryStream> stream;
    AnimatedModel model;
};

// Points 0.3 below and 0.3 ahead of a node, in the model's space: one of
// them moves whichever way the node turns or shifts.
std::vector<Vector3f> Probes(AnimatedModel& model, uint32_t node) {
    model.GetNode(node)->UpdateUpHierarchyTransforms();
    std::vector<Vector3f> out = {Vector3f(0, -0.3f, 0), Vector3f(0, 0, 0.3f)};
    for (Vector3f& at : out) model.GetNode(node)->GetAbsoluteTransform().TransformVect(at);
    return out;
}

float Distance(const Vector3f& a, const Vector3f& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

TEST(PlayArt, ThePetIsADogOnASkeletonAndEveryClipOfItsSceneMovesItsBonesForAsLongAsTheTestSetsClip) {
    Json::Value spec;
    std::string error;
    ASSERT_TRUE(larktool::ReadJsonFile(kesto_test::DataPath("art/models/pet.json"), spec, error)) << error;
    modelfile::ModelRecord record;
    ASSERT_TRUE(larktool::ModelFromShapes(spec, record, error)) << error;

    // A dog's body: every one of these bones carries vertices of the mesh.
    std::set<std::string> skinned;
    ASSERT_EQ(record.groups.size(), 1u);
    for (const modelfile::SubMeshRecord& sub : record.groups[0].entries[0].mesh.subMeshes) {
        for (const modelfile::BoneRecord& bone : sub.bones) {
            if (!bone.vertices.empty()) skinned.insert(record.nodes[bone.node].name);
        }
    }
    for (const char* bone : {"Body", "Head", "Tail", "EarLeft", "EarRight", "LegFrontLeft", "LegFrontRight",
                             "LegBackLeft", "LegBackRight"})
        EXPECT_TRUE(skinned.count(bone)) << bone;
    // The scene hangs the shadow and the toys on these.
    std::map<std::string, uint32_t> nodeIndex;
    for (uint32_t i = 0; i < record.nodes.size(); ++i) nodeIndex[record.nodes[i].name] = i;
    for (const char* point : {"ShadowPoint", "HandFront", "HeadTop"})
        EXPECT_TRUE(nodeIndex.count(point)) << point;

    const std::vector<std::string> clips = SceneClips();
    ASSERT_GE(clips.size(), 10u);
    for (const std::string& name : clips) {
        SCOPED_TRACE(name);
        Clip clip(kesto_test::DataPath("art/anims/" + name + ".json"));
        Clip testSet(kesto_test::DataPath("anims/" + name + ".json"));
        ASSERT_TRUE(clip.ok && testSet.ok);
        PetSkeleton pet(record);
        AnimatedModel& model = pet.model;
        ASSERT_TRUE(model.SetAnimation(&clip.animation, 0, true));
        // Every channel drives a bone of the skeleton.
        EXPECT_EQ(model.GetNodeBindings().size(), clip.channels);
        PetSkeleton reference(record);
        ASSERT_TRUE(reference.model.SetAnimation(&testSet.animation, 0, true));
        const int end = model.GetNodeController()->end;
        EXPECT_EQ(end, reference.model.GetNodeController()->end);

        std::vector<std::vector<Vector3f>> samples;  // by step, two probes a node
        for (int step = 0; step <= 8; ++step) {
            model.GetNodeController()->time = end * step / 8;
            model.Update();
            std::vector<Vector3f> probes;
            for (uint32_t n = 0; n < model.GetNodeCount(); ++n) {
                for (const Vector3f& at : Probes(model, n)) probes.push_back(at);
            }
            samples.push_back(probes);
            // The paws stay on the floor: never sunk into it, never all high in the air.
            float lowest = 1e9f;
            for (const char* leg : {"LegFrontLeft", "LegFrontRight", "LegBackLeft", "LegBackRight"}) {
                Vector3f paw(0, -0.62f, 0);
                model.GetNode(nodeIndex[leg])->UpdateUpHierarchyTransforms();
                model.GetNode(nodeIndex[leg])->GetAbsoluteTransform().TransformVect(paw);
                lowest = std::min(lowest, paw.y);
            }
            EXPECT_GT(lowest, -0.12f) << "at " << model.GetNodeController()->time;
            EXPECT_LT(lowest, 0.3f) << "at " << model.GetNodeController()->time;
        }
        int moving = 0;
        for (uint32_t n = 0; n < model.GetNodeCount(); ++n) {
            if (record.nodes[n].isDummy) continue;
            float most = 0;
            for (const std::vector<Vector3f>& s : samples) {
                for (const size_t p : {2 * n, 2 * n + 1})
                    most = std::max(most, Distance(s[p], samples[0][p]));
            }
            if (most > 0.01f) ++moving;
        }
        EXPECT_GE(moving, 3);
    }
}

// Descriptions the shapes writer refuses, each naming the entry at fault.
TEST(PlayArt, TheShapesWriterRefusesPartsItCannotDrawAsDescribed) {
    const std::string nodes = R"("nodes": [{"name": "Root"}, {"name": "Body", "parent": 0}])";
    const struct {
        const char* parts;
        const char* message;
    } cases[] = {
        {R"([{"node": "Tail", "texture": "a.tga", "material": "A", "centre": [0, 0, 0], "radii": [1, 1, 1]}])",
         "parts[0].node"},
        {R"([{"node": "Body", "texture": "a.tga", "material": "A", "centre": [0, 0, 0], "radii": [1, 0, 1]}])",
         "parts[0].radii"},
        {R"([{"node": "Body", "texture": "a.tga", "material": "A", "centre": [0, 0], "radii": [1, 1, 1]}])",
         "parts[0].centre"},
        // One material on two textures would draw one of them on both.
        {R"([{"node": "Body", "texture": "a.tga", "material": "A", "centre": [0, 0, 0], "radii": [1, 1, 1]},
             {"node": "Body", "texture": "b.tga", "material": "A", "centre": [0, 1, 0], "radii": [1, 1, 1]}])",
         "parts[1].material"},
        {"[]", "parts"},
    };
    for (const auto& c : cases) {
        Json::Value spec;
        std::string error;
        ASSERT_TRUE(larktool::ParseJson("{" + nodes + R"(, "parts": )" + c.parts + "}", spec, error))
            << error;
        modelfile::ModelRecord record;
        EXPECT_FALSE(larktool::ModelFromShapes(spec, record, error)) << c.parts;
        EXPECT_EQ(0u, error.find(c.message)) << error;
    }
    Json::Value good;
    std::string error;
    ASSERT_TRUE(larktool::ParseJson("{" + nodes +
                                        R"(, "parts": [{"node": "Body", "texture": "a.tga", "material": "A",
                                                  "centre": [0, 0, 0], "radii": [1, 2, 1]}]})",
                                    good, error));
    modelfile::ModelRecord record;
    ASSERT_TRUE(larktool::ModelFromShapes(good, record, error)) << error;
    const modelfile::MeshRecord& mesh = record.groups[0].entries[0].mesh;
    EXPECT_TRUE(mesh.skinned);
    EXPECT_FLOAT_EQ(2.0f, mesh.boxMax[1]);
    EXPECT_FLOAT_EQ(-2.0f, mesh.boxMin[1]);
}

}  // namespace
