/*
 * Plays small keyframe animations on models built in memory and checks how channels bind to nodes,
 * when they are sampled, how switches blend and what a clone carries over. Most tests load the
 * six-node Skeleton through LoadedModel and feed it a Walk or Moving animation whose values at a
 * given time are easy to work out. SetAnimation binds the channels, Update with a time step
 * advances the controller, and the update mode decides which Update overload samples into the
 * nodes. The expected positions are local to the parent unless a test asks for the absolute one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "master_libs/Kesto/anim/AnimationController.h"
#include "master_libs/Kesto/stream/MemoryStream.h"
#include "master_libs/Scene3D/AnimatedModel.h"
#include "master_libs/Scene3D/tests/ModelTestFiles.h"

namespace {

using kesto::String;
using kesto::core::Quaternion;
using kesto::core::Vector3f;
using kesto::scene::AnimatedModel;
using kesto::scene::Node;
using modeltest::LoadedAnimation;
using modeltest::NodeSpec;
using namespace kesto::anim;

const float kHalf = 0.70710678f;
const Quaternion kQuarterY(0, kHalf, 0, kHalf);
const Quaternion kEighthY(0, 0.38268343f, 0, 0.92387953f);

// These values are the node indices in Skeleton. They serve as parent indices there and as the
// node half of the expected bindings, so the order here must match the order of the nodes.
enum { kRoot, kBip, kSpine, kArm, kHand, kTail };

// Positions are relative to the parent. At rest the spine is at (0, 2, 0) in the world and the
// hand at (2 + 1, 0, 0) = (3, 0, 0), which the absolute checks below build on.
std::vector<NodeSpec> Skeleton() {
    std::vector<NodeSpec> nodes(6);
    nodes[kRoot].name = "Root";
    nodes[kBip] = NodeSpec{"Bip01", kRoot, Vector3f(0, 1, 0)};
    nodes[kSpine] = NodeSpec{"Bip01 Spine", kBip, Vector3f(0, 1, 0)};
    nodes[kArm] = NodeSpec{"Arm", kRoot, Vector3f(2, 0, 0)};
    nodes[kHand] = NodeSpec{"hand1", kArm, Vector3f(1, 0, 0)};
    nodes[kHand].dummy = true;
    nodes[kTail] = NodeSpec{"Tail", kRoot, Vector3f(0, 0, -1)};
    return nodes;
}

struct LoadedModel {
    LoadedModel()
        : bytes(modeltest::NodesModel(Skeleton())),
          stream(bytes.data(), static_cast<uint32_t>(bytes.size()), "walker") {
        // A constructor cannot use the ASSERT macros, since they return from the function, so a
        // failed load is reported here and the test goes on.
        EXPECT_TRUE(model.Open(&stream));
        EXPECT_EQ(model.Load(), 0);
    }
    // Members are initialised in declaration order. The stream is built from bytes.data(), so
    // bytes must come before it, and the model is destroyed first.
    std::vector<uint8_t> bytes;
    kesto::stream::MemoryStream stream;
    AnimatedModel model;
};

// Channels for the root (never bound), the biped root, the arm, a node the
// model lacks, and the hand dummy. Every track holds `bipX` / `armRotation`
// over one second.
AnimationFile Walk(float bipX, const Quaternion& armRotation, float armX = 2.0f) {
    AnimationFile f;
    f.nodes.resize(5);
    // The root channel travels 100 units, so binding it by mistake would move the whole model
    // visibly.
    f.nodes[0].name = "root";
    animtest::AddKey(f.nodes[0].position, 0, PosKeyFrame{0, 0, 0});
    animtest::AddKey(f.nodes[0].position, 1000, PosKeyFrame{100, 0, 0});
    // Channel names differ in case from the skeleton's "Bip01", "Arm" and "hand1", so these tests
    // also need the name match to ignore case.
    f.nodes[1].name = "BIP01";
    animtest::AddKey(f.nodes[1].position, 0, PosKeyFrame{bipX, 1, 0});
    animtest::AddKey(f.nodes[1].position, 1000, PosKeyFrame{bipX, 1, 0});
    f.nodes[2].name = "arm";
    // The arm's position has an initial value and no keys, so it stays at armX for the whole
    // animation while the rotation track is keyed.
    f.nodes[2].position.init = PosKeyFrame{armX, 0, 0};
    animtest::AddKey(f.nodes[2].rotation, 0, animtest::Rot(armRotation));
    animtest::AddKey(f.nodes[2].rotation, 1000, animtest::Rot(armRotation));
    f.nodes[3].name = "Ghost";
    f.nodes[4].name = "Hand1";
    f.nodes[4].position.init = PosKeyFrame{1, 0, 0};
    return f;
}

// The biped root moves from 0 to 10 along x, the arm turns a quarter about y.
AnimationFile Moving() {
    AnimationFile f = Walk(0, Quaternion::Identity);
    // Replaces the values of the second keys and leaves their times at 1000 ms. At 500 ms the
    // biped root is at x = 5 and the arm has made an eighth turn.
    f.nodes[1].position.sequence.keys[1] = PosKeyFrame{10, 1, 0};
    f.nodes[2].rotation.sequence.keys[1] = animtest::Rot(kQuarterY);
    return f;
}

void AnimatedModelExpectNear(const Vector3f& actual, const Vector3f& expected, float eps = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

void AnimatedModelExpectNear(const Quaternion& actual, const Quaternion& expected, float eps = 2e-4f) {
    // q and -q are the same rotation.
    const float sign =
        actual.x * expected.x + actual.y * expected.y + actual.z * expected.z + actual.w * expected.w < 0
            ? -1.0f
            : 1.0f;
    // With actual (0, 0, 0, -1) and expected (0, 0, 0, 1) the dot product is -1, so the sign flips
    // and the two compare equal.
    EXPECT_NEAR(actual.x * sign, expected.x, eps);
    EXPECT_NEAR(actual.y * sign, expected.y, eps);
    EXPECT_NEAR(actual.z * sign, expected.z, eps);
    EXPECT_NEAR(actual.w * sign, expected.w, eps);
}

// Counts the model's notifications. The test keeps its own shared pointer, so the counts can be
// read after the model has been given the listener.
class CountingListener : public kesto::scene::AnimationListener {
public:
    void OnApplied(AnimatedModel&) override { ++applied; }
    void OnRebound(AnimatedModel&) override { ++rebound; }
    int applied = 0;
    int rebound = 0;
};

TEST(AnimatedModelTest, BipedRootsAreTheTopmostBipBonesOfEachChain) {
    // The number after a name is the parent's index, and -1 means no parent. "bIp" shows that
    // three letters in any case are enough, and "xBip" that they must start the name.
    std::vector<NodeSpec> nodes = {
        {"Root"},    {"Bip01", 0}, {"bip01 Spine", 1}, {"Spine2", 2}, {"BIP02 Foot", 3},
        {"bIp", -1}, {"Bi", 0},    {"Bip03", 6},       {"xBip", 0},   {"Bip04", 5},
    };
    const std::vector<uint8_t> bytes = modeltest::NodesModel(nodes);
    kesto::stream::MemoryStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()), "biped");
    AnimatedModel model;
    ASSERT_TRUE(model.Open(&stream));
    ASSERT_EQ(model.Load(), 0);
    const uint8_t* flags = model.GetBipedFlags();
    ASSERT_NE(flags, nullptr);
    const uint8_t root = AnimatedModel::kBipedRoot;
    const uint8_t bone = AnimatedModel::kBipedBone;
    // Under a non-biped parent (Spine2) a bip bone starts a new chain; "Bi" is too short.
    const uint8_t expected[] = {0, root, bone, 0, root, root, 0, root, 0, bone};
    // Bip04 hangs under "bIp" and is a plain bone, while Bip03 hangs under "Bi", which does not
    // count, and so becomes a root.
    for (size_t i = 0; i < nodes.size(); ++i) EXPECT_EQ(flags[i], expected[i]) << nodes[i].name;
}

TEST(AnimatedModelTest, BindsChannelsByNameButNeverTheRoot) {
    LoadedModel m;
    AnimatedModel& model = m.model;
    auto listener = std::make_shared<CountingListener>();
    model.listener = listener;

    AnimationFile onlyRoot;
    onlyRoot.nodes.resize(2);
    // "ROOT" matches a node that may not be bound and "Nobody" matches none, so this animation has
    // nothing to bind and SetAnimation must refuse it.
    onlyRoot.nodes[0].name = "ROOT";
    onlyRoot.nodes[1].name = "Nobody";
    LoadedAnimation rootOnly(onlyRoot);
    LoadedAnimation walk(Moving());
    ASSERT_TRUE(rootOnly.ok && walk.ok);

    EXPECT_FALSE(model.SetAnimation(&rootOnly.animation, 0, true));
    EXPECT_EQ(model.GetAnimation(), nullptr);
    EXPECT_EQ(listener->rebound, 0);

    ASSERT_TRUE(model.SetAnimation(&walk.animation, 0, true));
    EXPECT_EQ(listener->rebound, 1);
    EXPECT_EQ(listener->applied, 1);
    // Channel in the low half, node in the high half: BIP01, arm and Hand1; not root or Ghost.
    const std::vector<uint32_t> expected = {1u | kBip << 16, 2u | kArm << 16, 4u | kHand << 16};
    EXPECT_EQ(model.GetNodeBindings(), expected);
    EXPECT_EQ(model.GetNodeController()->end, 1000);
    // A bound node gets an animation state. The tail has no channel, so it gets none.
    ASSERT_NE(model.GetNode(kArm)->animationState, nullptr);
    EXPECT_EQ(model.GetNode(kTail)->animationState, nullptr);

    // A failed switch keeps the animation that plays.
    EXPECT_FALSE(model.SetAnimation(&rootOnly.animation, 0, true));
    EXPECT_EQ(model.GetAnimation(), &walk.animation);
    // Setting the playing animation again changes nothing while it has not ended.
    model.GetNodeController()->time = 300;
    EXPECT_TRUE(model.SetAnimation(&walk.animation, 0, false));
    EXPECT_EQ(model.GetNodeController()->time, 300);
    EXPECT_EQ(listener->applied, 1);
}

TEST(AnimatedModelTest, SamplesWhereTheUpdateModeSays) {
    LoadedModel m;
    AnimatedModel& model = m.model;
    LoadedAnimation walk(Moving());
    ASSERT_TRUE(walk.ok);
    ASSERT_TRUE(model.SetAnimation(&walk.animation, 0, true));

    // Mode 1 (the default): Update (dt) only advances; the scene's Update samples.
    model.Update(500);
    EXPECT_EQ(model.GetNodeController()->time, 500);
    // The controller is at 500 ms, but the node still has its position from time 0 because nothing
    // has sampled yet.
    AnimatedModelExpectNear(model.GetNode(kBip)->GetPosition(), Vector3f(0, 1, 0));
    EXPECT_TRUE(model.Update());
    // Halfway through the second, x is halfway from 0 to 10 and the arm is halfway through its
    // quarter turn.
    AnimatedModelExpectNear(model.GetNode(kBip)->GetPosition(), Vector3f(5, 1, 0), 0.05f);
    AnimatedModelExpectNear(model.GetNode(kArm)->GetRotation(), kEighthY, 0.01f);
    AnimatedModelExpectNear(model.GetNode(kArm)->GetPosition(), Vector3f(2, 0, 0));
    // The node pass ran in the renderable update: the spine follows its parent.
    AnimatedModelExpectNear(model.GetNode(kSpine)->GetAbsolutePosition(), Vector3f(5, 2, 0), 0.05f);

    // Mode 0: Update (dt) samples and runs the node pass; positions are scaled.
    model.updateMode = AnimatedModel::kSampleInDtUpdate;
    model.positionScale = Vector3f(2, 1, 1);
    model.Update(250);
    // The time is now 500 + 250 = 750 ms, so the track gives x = 7.5 and the scale doubles it to
    // 15. The spine adds its own (0, 1, 0) on top.
    AnimatedModelExpectNear(model.GetNode(kBip)->GetPosition(), Vector3f(15, 1, 0), 0.05f);
    AnimatedModelExpectNear(model.GetNode(kSpine)->GetAbsolutePosition(), Vector3f(15, 2, 0), 0.05f);

    // Any other mode never samples by itself.
    model.updateMode = 2;
    // With the scale back at 1, a sample at 850 ms would give x = 8.5. The node staying at 15
    // shows that neither Update overload sampled.
    model.positionScale = Vector3f(1, 1, 1);
    model.Update(100);
    EXPECT_TRUE(model.Update());
    AnimatedModelExpectNear(model.GetNode(kBip)->GetPosition(), Vector3f(15, 1, 0), 0.05f);

    // A stopped controller does not move.
    model.updateMode = AnimatedModel::kSampleInDtUpdate;
    model.GetNodeController()->playing = false;
    const int before = model.GetNodeController()->time;
    model.Update(100);
    EXPECT_EQ(model.GetNodeController()->time, before);
}

TEST(AnimatedModelTest, UnanimatedNodesReturnToTheirPoseAndDummiesToTheirStart) {
    LoadedModel m;
    AnimatedModel& model = m.model;
    LoadedAnimation walk(Moving());
    LoadedAnimation still(Walk(0, Quaternion::Identity));
    ASSERT_TRUE(walk.ok && still.ok);
    ASSERT_TRUE(model.SetAnimation(&walk.animation, 0, true));
    // The hand is pushed away by hand. No Update runs before the check, so the switch itself has
    // to put it back at (1, 0, 0).
    model.GetNode(kHand)->SetPosition(Vector3f(7, 7, 7));
    ASSERT_TRUE(model.SetAnimation(&still.animation, 0, true));
    AnimatedModelExpectNear(model.GetNode(kHand)->GetPosition(), Vector3f(1, 0, 0));

    // The tail has no channel in this animation, so AnimateNodes must return it to its skeleton
    // position instead of leaving it at (3, 3, 3).
    model.GetNode(kTail)->SetPosition(Vector3f(3, 3, 3));
    model.AnimateNodes(true);
    AnimatedModelExpectNear(model.GetNode(kTail)->GetPosition(), Vector3f(0, 0, -1));

    // The dummy's offset is its world position less the root's position.
    model.GetRoot()->SetPosition(Vector3f(0, 0, 10));
    model.UpdateNodes();
    model.AnimateNodes(false);
    const kesto::scene::Dummy& hand = *(*model.dummies)[0];
    AnimatedModelExpectNear(model.GetNode(kHand)->GetAbsolutePosition(), Vector3f(3, 0, 10));
    AnimatedModelExpectNear(hand.offset, Vector3f(3, 0, 0));
}

TEST(AnimatedModelTest, ASwitchBlendsOnlyAfterASampling) {
    LoadedAnimation still(Walk(0, Quaternion::Identity));
    LoadedAnimation turned(Walk(10, kQuarterY, 4.0f));
    ASSERT_TRUE(still.ok && turned.ok);

    // Right after construction nothing was sampled: the switch does not blend.
    {
        LoadedModel m;
        AnimatedModel& model = m.model;
        model.updateMode = AnimatedModel::kSampleInDtUpdate;
        ASSERT_TRUE(model.SetAnimation(&still.animation, 200, true));
        ASSERT_TRUE(model.SetAnimation(&turned.animation, 200, true));
        // At 100 ms of a 200 ms blend the arm would show an eighth turn. The full quarter turn
        // shows that no blend started.
        model.Update(100);
        AnimatedModelExpectNear(model.GetNode(kArm)->GetRotation(), kQuarterY);
        AnimatedModelExpectNear(model.GetNode(kBip)->GetPosition(), Vector3f(10, 1, 0));
    }

    LoadedModel m;
    AnimatedModel& model = m.model;
    model.updateMode = AnimatedModel::kSampleInDtUpdate;
    ASSERT_TRUE(model.SetAnimation(&still.animation, 200, true));
    // This sampling is what lets the next switch blend, and it is the one step the block above
    // leaves out.
    model.Update(100);
    AnimatedModelExpectNear(model.GetNode(kArm)->GetRotation(), Quaternion::Identity);
    ASSERT_TRUE(model.SetAnimation(&turned.animation, 200, true));
    // The root moves after the switch: the biped root's start stays where it was in the world.
    model.GetRoot()->SetPosition(Vector3f(0, 0, 50));
    // Brings the world positions up to date with the moved root before the next sample works in
    // the root's space.
    model.UpdateNodes();

    model.Update(100);  // halfway through the blend
    AnimatedModelExpectNear(model.GetNode(kArm)->GetRotation(), kEighthY);
    // Positions of other nodes are not blended.
    AnimatedModelExpectNear(model.GetNode(kArm)->GetPosition(), Vector3f(4, 0, 0));
    // Start (0, 1, -50) in the moved root's space, halfway to (10, 1, 0).
    AnimatedModelExpectNear(model.GetNode(kBip)->GetPosition(), Vector3f(5, 1, -25));

    // 100 + 150 = 250 ms is beyond the 200 ms blend, so the new animation shows unmixed.
    model.Update(150);  // past the blend
    AnimatedModelExpectNear(model.GetNode(kArm)->GetRotation(), kQuarterY);
    AnimatedModelExpectNear(model.GetNode(kBip)->GetPosition(), Vector3f(10, 1, 0));

    // With blending off a switch lands at once.
    model.blendEnabled = false;
    ASSERT_TRUE(model.SetAnimation(&still.animation, 200, true));
    model.Update(100);
    AnimatedModelExpectNear(model.GetNode(kArm)->GetRotation(), Quaternion::Identity);
}

TEST(AnimatedModelTest, ChannelsPastTheFirst256SampleTheirOwnTracks) {
    LoadedModel m;
    AnimatedModel& model = m.model;
    model.updateMode = AnimatedModel::kSampleInDtUpdate;
    AnimationFile file;
    file.nodes.resize(300);
    for (size_t i = 0; i < file.nodes.size(); ++i) {
        file.nodes[i].name = ("unused" + std::to_string(i)).c_str();
        // Each channel's x is its own index, so the sampled position tells which track was read.
        file.nodes[i].position.init = PosKeyFrame{static_cast<float>(i), 0, 0};
    }
    // Channel 3 would be sampled for channel 259 if only its low 8 bits counted.
    file.nodes[259].name = "Arm";
    animtest::AddKey(file.nodes[259].rotation, 0, animtest::Rot(kQuarterY));
    animtest::AddKey(file.nodes[259].rotation, 1000, animtest::Rot(kQuarterY));
    LoadedAnimation wide(file);
    ASSERT_TRUE(wide.ok);
    ASSERT_TRUE(model.SetAnimation(&wide.animation, 0, true));
    model.Update(10);
    AnimatedModelExpectNear(model.GetNode(kArm)->GetPosition(), Vector3f(259, 0, 0));
    AnimatedModelExpectNear(model.GetNode(kArm)->GetRotation(), kQuarterY);
}

TEST(AnimatedModelTest, ACloneOfAPlayingModelPlaysTheSameAtTheSameTime) {
    LoadedModel m;
    AnimatedModel& source = m.model;
    LoadedAnimation walk(Moving());
    ASSERT_TRUE(walk.ok);
    ASSERT_TRUE(source.SetAnimation(&walk.animation, 0, true));
    // Changed on the source so that the check below can tell whether the clone takes over the
    // controller's settings as well as its time.
    source.GetNodeController()->looping = false;
    source.Update(300);
    source.Update();

    // Clone returns a raw pointer that the caller owns, so it goes straight into a unique_ptr.
    std::unique_ptr<AnimatedModel> clone(source.Clone());
    EXPECT_EQ(clone->GetAnimation(), &walk.animation);
    // This compares pointers: the clone shares the biped flag table with its source, unlike the
    // animation states checked at the end.
    EXPECT_EQ(clone->GetBipedFlags(), source.GetBipedFlags());
    ASSERT_NE(clone->GetNodeController(), nullptr);
    EXPECT_EQ(clone->GetNodeController()->time, 300);
    EXPECT_FALSE(clone->GetNodeController()->looping);
    EXPECT_EQ(clone->updateMode, source.updateMode);

    // Both advance alike from here.
    for (AnimatedModel* model : {&source, clone.get()}) {
        model->Update(400);
        model->Update();
    }
    for (uint32_t i = 0; i < source.GetNodeCount(); ++i) {
        AnimatedModelExpectNear(clone->GetNode(i)->GetAbsolutePosition(),
                                source.GetNode(i)->GetAbsolutePosition());
        AnimatedModelExpectNear(clone->GetNode(i)->GetRotation(), source.GetNode(i)->GetRotation());
    }
    // 300 + 400 = 700 ms into a move from 0 to 10 gives x = 7. This also rules out that both
    // models match because both stand still.
    AnimatedModelExpectNear(clone->GetNode(kBip)->GetPosition(), Vector3f(7, 1, 0), 0.05f);
    // The clone's nodes are its own.
    EXPECT_NE(clone->GetNode(kArm)->animationState, source.GetNode(kArm)->animationState);
}

}  // namespace
