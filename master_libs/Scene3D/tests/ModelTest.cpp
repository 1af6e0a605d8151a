/*
 * Tests a model without a driver: reading its node hierarchy, choosing a level of detail, finding
 * nodes, cloning and attaching. The loading tests share one path: node specs become file bytes, a
 * memory stream serves them, Open() takes the stream and Load() returns 0 or -1. Absolute
 * positions come from the node pass, so a test that moves a node runs UpdateNodes() before it
 * compares. The level and material tests skip the file and work on a bare model.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "master_libs/Kesto/core/FastMath.h"
#include "master_libs/Kesto/stream/MemoryStream.h"
#include "master_libs/Scene3D/Model.h"
#include "master_libs/Scene3D/tests/ModelTestFiles.h"

namespace {

using kesto::String;
using kesto::core::ApproxSqrt;
using kesto::core::Quaternion;
using kesto::core::Vector3f;
using kesto::scene::Model;
using kesto::scene::Node;
using kesto::stream::MemoryStream;
using modeltest::NodeSpec;

// Sine and cosine of 45 degrees, the half angle a quaternion needs for a quarter turn.
const float kHalf = 0.70710678f;

// Root, a body turned a quarter about y, an arm under the body, and a dummy under the arm.
std::vector<NodeSpec> Skeleton() {
    // The order of the nodes matters: parents are indices into this list, and the damage tests
    // change nodes by number. In absolute terms the root and body sit at (1, 2, 3), the arm at
    // (-3, 2, 3) and the hand at (-3, 2, 5).
    std::vector<NodeSpec> nodes(4);
    nodes[0].name = "Root";
    nodes[0].position = Vector3f(1, 2, 3);
    nodes[1].name = "Body";
    nodes[1].parent = 0;
    nodes[1].rotation = Quaternion(0, kHalf, 0, kHalf);
    nodes[2].name = "Arm";
    nodes[2].parent = 1;
    nodes[2].position = Vector3f(0, 0, 4);
    nodes[2].scale = Vector3f(2, 2, 2);
    nodes[3].name = "hand12";
    nodes[3].parent = 2;
    nodes[3].position = Vector3f(1, 0, 0);
    nodes[3].dummy = true;
    return nodes;
}

// A model read from `bytes`; the stream lives as long as the fixture.
struct LoadedModel {
    explicit LoadedModel(const std::vector<uint8_t>& bytes)
        : stream(bytes.data(), static_cast<uint32_t>(bytes.size()), "test.model") {
        EXPECT_TRUE(model.Open(&stream));
        result = model.Load();
    }
    // Declared before the model, so that it is destroyed after the model that reads from it.
    MemoryStream stream;
    Model model;
    int result = 0;
};

void ModelExpectNear(const Vector3f& actual, const Vector3f& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// Loads the skeleton, checks what is derived from it, then unloads and loads again through the
// same stream.
TEST(ModelTest, ReadsNodesDummiesAndLodCountAndKeepsTheDefaultBoxWithoutMeshes) {
    LoadedModel m(modeltest::NodesModel(Skeleton(), 3));
    Model& model = m.model;
    ASSERT_EQ(m.result, 0);
    EXPECT_TRUE(model.IsLoaded());
    ASSERT_EQ(model.GetNodeCount(), 4u);
    EXPECT_EQ(model.lodCount, 3);
    EXPECT_EQ(model.GetRoot(), model.GetNode(0));
    EXPECT_EQ(model.GetNode(2)->GetParent(), model.GetNode(1));
    EXPECT_EQ(model.GetNode(0)->GetOwner(), &model);
    // The node pass ran: the body's quarter turn takes the arm's +z to -x, and
    // the arm's scale doubles the hand's offset before the turn takes it to +z.
    ModelExpectNear(model.GetNode(2)->GetAbsolutePosition(), Vector3f(-3, 2, 3));
    // The hand's offset (1, 0, 0) doubles to (2, 0, 0) and is turned to (0, 0, 2), which takes z
    // from 3 to 5.
    ModelExpectNear(model.GetNode(3)->GetAbsolutePosition(), Vector3f(-3, 2, 5));

    ASSERT_NE(model.dummies, nullptr);
    ASSERT_EQ(model.dummies->size(), 1u);
    const kesto::scene::Dummy& hand = *(*model.dummies)[0];
    EXPECT_EQ(hand.node, model.GetNode(3));
    EXPECT_STREQ(hand.baseName.c_str(), "hand");
    EXPECT_EQ(hand.suffix, 12);
    // The position within the parent, without the arm's scale or the body's turn.
    ModelExpectNear(hand.initialPosition, Vector3f(1, 0, 0));

    // With no mesh to measure, the box stays at -1..1 on each axis, and its half diagonal is the
    // root of 1 + 1 + 1.
    ModelExpectNear(model.boxMin, Vector3f(-1, -1, -1));
    ModelExpectNear(model.boxMax, Vector3f(1, 1, 1));
    ModelExpectNear(model.centre, Vector3f(0, 0, 0));
    EXPECT_EQ(model.radius, ApproxSqrt(3.0f));
    // Pins the approximate root: the two results differ, so code that compares radii exactly must
    // use the same function.
    EXPECT_NE(model.radius, std::sqrt(3.0f));
    EXPECT_TRUE(model.firstBoxSet);

    model.Unload();
    EXPECT_FALSE(model.IsLoaded());
    // A second load reads the file again from its start instead of adding to it.
    ASSERT_EQ(model.Load(), 0);
    EXPECT_EQ(model.GetNodeCount(), 4u);
    EXPECT_EQ(model.dummies->size(), 1u);
    // The name lookup has to give the new node, not one remembered from before the unload.
    EXPECT_EQ(model.FindNode("arm"), model.GetNode(2));
}

// Only the run of digits at the end counts. "L2foot007" keeps its inner 2 and loses its leading
// zeros to give 7, a name without trailing digits gets 0, and "42" leaves an empty base.
TEST(ModelTest, DummyNamesSplitTheirTrailingDigits) {
    struct Case {
        const char* name;
        const char* base;
        uint16_t suffix;
    } cases[] = {{"hand12", "hand", 12}, {"hat", "hat", 0}, {"L2foot007", "L2foot", 7}, {"42", "", 42}};
    for (const Case& c : cases) {
        // The dummy is built from a pointer to the node, so the node is declared first and
        // outlives it.
        Node node;
        node.name = c.name;
        kesto::scene::Dummy dummy(&node);
        EXPECT_STREQ(dummy.baseName.c_str(), c.base) << c.name;
        EXPECT_EQ(dummy.suffix, c.suffix) << c.name;
    }
}

// Each case starts from the good skeleton or its bytes and breaks one thing, apart from the empty
// file. A failed load must leave no nodes, root or dummies behind from the part that was already
// read.
TEST(ModelTest, DamagedFilesFailAndLeaveAnEmptyModelThatIsNotLoaded) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<NodeSpec> selfParent = Skeleton();
    selfParent[2].parent = 2;
    std::vector<NodeSpec> rootInCycle = Skeleton();
    rootInCycle[0].parent = 2;  // 0 -> 2 -> 1 -> 0
    std::vector<NodeSpec> cycleBelowRoot = Skeleton();
    // The root itself is fine here, so following the root's parents would not find this loop; the
    // other nodes need checking too.
    cycleBelowRoot[1].parent = 3;  // 1 -> 3 -> 2 -> 1, the root outside it
    std::vector<NodeSpec> parentOutside = Skeleton();
    // The skeleton has indices 0 to 3, so 4 is the first one out of range.
    parentOutside[3].parent = 4;
    std::vector<NodeSpec> nodeVersion = Skeleton();
    nodeVersion[1].version = 101;
    std::vector<uint8_t> cut = modeltest::NodesModel(Skeleton());
    cut.resize(cut.size() - 30);  // inside the last node's scale

    const Case cases[] = {
        {"file version 99", modeltest::NodesModel(Skeleton(), 1, 99)},
        {"node is its own parent", modeltest::NodesModel(selfParent)},
        {"cycle through the root", modeltest::NodesModel(rootInCycle)},
        {"cycle below the root", modeltest::NodesModel(cycleBelowRoot)},
        {"parent past the array", modeltest::NodesModel(parentOutside)},
        {"node record version 101", modeltest::NodesModel(nodeVersion)},
        {"cut short", cut},
        {"empty file", {}},
    };
    for (const Case& c : cases) {
        // Even the empty file opens: the constructor expects Open() to succeed, and the failure is
        // reported by Load().
        LoadedModel m(c.bytes);
        EXPECT_EQ(m.result, -1) << c.what;
        EXPECT_FALSE(m.model.IsLoaded()) << c.what;
        EXPECT_EQ(m.model.GetNodeCount(), 0u) << c.what;
        EXPECT_EQ(m.model.GetRoot(), nullptr) << c.what;
        EXPECT_EQ(m.model.dummies, nullptr) << c.what;
        // An empty model is safe to update and draw.
        EXPECT_TRUE(m.model.Update()) << c.what;
        // There is no result to compare; the check is that the call returns with no nodes and no
        // driver.
        m.model.Render();
    }
}

// Both failures are reported through the return value, and a model that has no stream stays
// unloaded.
TEST(ModelTest, OpenNeedsAStreamAndLoadNeedsOpen) {
    Model model;
    EXPECT_FALSE(model.Open(nullptr));
    EXPECT_EQ(model.Load(), -1);
    EXPECT_FALSE(model.IsLoaded());
}

// Sets radius and distance by hand and calls UpdateLOD() repeatedly. With radius 10 the levels 2
// to 5 begin at 40, 60, 80 and 100.
TEST(ModelTest, LevelOfDetailMovesOneStepPerCallWithHysteresis) {
    Model model;
    model.lodCount = 5;
    model.radius = 10.0f;
    // Distances 30, 50, 70, 90 beyond the radius begin levels 2 to 5.
    model.distance = 45.0f;
    // 45 lies between 40 and 60, so the first call reaches level 2 and the second has nowhere
    // further to go.
    model.UpdateLOD();
    EXPECT_EQ(model.currentLOD, 2);
    model.UpdateLOD();
    EXPECT_EQ(model.currentLOD, 2);
    // Between r + D2 and r + D3, level 3 stays while level 2 climbs.
    model.distance = 65.0f;
    // 65 is past 60, where level 3 begins, but short of 80, where level 4 does.
    model.UpdateLOD();
    EXPECT_EQ(model.currentLOD, 3);
    model.currentLOD = 3;
    model.UpdateLOD();
    EXPECT_EQ(model.currentLOD, 3);

    model.currentLOD = 1;
    model.distance = 200.0f;
    // 200 is past the last threshold, yet the level climbs by one per call; the repeated 5 shows
    // that it stops at the LOD count.
    for (int expected : {2, 3, 4, 5, 5}) {
        model.UpdateLOD();
        EXPECT_EQ(model.currentLOD, expected);
    }
    // Coming closer steps down one level per call; inside the radius is level 1 at once.
    model.distance = 45.0f;
    for (int expected : {4, 3, 2, 2}) {
        model.UpdateLOD();
        EXPECT_EQ(model.currentLOD, expected);
    }
    model.currentLOD = 5;
    // 9 is less than the radius of 10, so the level drops from 5 to 1 without the steps between.
    model.distance = 9.0f;
    model.UpdateLOD();
    EXPECT_EQ(model.currentLOD, 1);

    // The LOD count caps the level.
    model.lodCount = 3;
    model.distance = 200.0f;
    // Four calls are more than the two steps needed from level 1, so the cap is what stops it at
    // 3.
    for (int i = 0; i < 4; ++i) model.UpdateLOD();
    EXPECT_EQ(model.currentLOD, 3);

    // The scale moves the thresholds: 45 is within 10 + 30 x 2.
    model.lodCount = 5;
    model.currentLOD = 1;
    model.SetLODScale(2.0f);
    // The last distance, 90, times the scale of 2. The radius is not scaled, so level 2 now begins
    // at 10 + 60 = 70.
    EXPECT_FLOAT_EQ(model.scaledLodDistances[3], 180.0f);
    model.distance = 45.0f;
    model.UpdateLOD();
    EXPECT_EQ(model.currentLOD, 1);

    // Frozen or disabled: no choice is made.
    model.distance = 500.0f;
    // 500 is past the scaled thresholds, so without the flag the level would climb. The flags are
    // tried one at a time to show that either is enough.
    model.lodFrozen = true;
    model.UpdateLOD();
    EXPECT_EQ(model.currentLOD, 1);
    model.lodFrozen = false;
    model.lodEnabled = false;
    model.UpdateLOD();
    EXPECT_EQ(model.currentLOD, 1);
}

TEST(ModelTest, FindNodeIgnoresCaseAndForgetsStaleEntries) {
    std::vector<NodeSpec> nodes = Skeleton();
    // Appended as node 4 under the root, it shares its name, apart from case, with the arm at
    // index 2.
    nodes.push_back(NodeSpec{"ARM", 0});
    LoadedModel m(modeltest::NodesModel(nodes));
    Model& model = m.model;
    ASSERT_EQ(m.result, 0);
    // The search runs from the last node: of two equal names the later wins.
    EXPECT_EQ(model.FindNodeIndex("arm"), 4);
    EXPECT_EQ(model.FindNode("BODY"), model.GetNode(1));
    EXPECT_EQ(model.FindNode("nobody"), nullptr);
    EXPECT_EQ(model.FindNodeIndex("nobody"), -1);

    // A renamed node no longer answers to its old name, cached or not.
    model.GetNode(1)->name = "Torso";
    EXPECT_EQ(model.FindNode("body"), nullptr);
    EXPECT_EQ(model.FindNode("torso"), model.GetNode(1));
    model.GetNode(4)->name = "Other";
    // Index 4 was the earlier answer for this name. Now that the node is called "Other", the
    // search has to go on to the arm at 2.
    EXPECT_EQ(model.FindNodeIndex("Arm"), 2);
}

// The pointer to the first entry is compared and read after the second is added, so growing the
// list must not move entries.
TEST(ModelTest, AddMaterialAppendsANamedEntryWithoutTextures) {
    Model model;
    kesto::scene::MaterialData* skin = model.AddMaterial("Skin");
    kesto::scene::MaterialData* eyes = model.AddMaterial("Eyes");
    ASSERT_EQ(model.GetMaterialCount(), 2u);
    EXPECT_EQ(model.GetMaterialData(0), skin);
    EXPECT_EQ(model.GetMaterial(1), &eyes->material);
    // Added as "Eyes" and equal to "eyes": the comparison of names does not depend on case.
    EXPECT_EQ(model.GetMaterialName(1), String("eyes"));
    EXPECT_TRUE(skin->textureNames.empty());
}

// Sorts the model's state into what a clone takes over (levels, scale, cutoff, current level) and
// what starts afresh (the freeze, the distance and the stream).
TEST(ModelTest, CloneCopiesHierarchyDummiesAndLevelSettings) {
    LoadedModel m(modeltest::NodesModel(Skeleton(), 4));
    Model& source = m.model;
    ASSERT_EQ(m.result, 0);
    const float distances[4] = {10, 20, 30, 40};
    source.SetLODDistances(distances);
    source.SetLODScale(0.5f);
    source.currentLOD = 3;
    source.lodFrozen = true;
    source.cutoffEnabled = false;
    source.distance = 77.0f;
    source.GetRoot()->SetPosition(Vector3f(-4, 0, 0));
    // Brings the source's absolute positions up to date before the copy; the loop below compares
    // them without running a node pass on the clone.
    source.UpdateNodes();

    // Clone() returns a plain pointer that the caller owns.
    std::unique_ptr<Model> clone(source.Clone());
    ASSERT_EQ(clone->GetNodeCount(), 4u);
    EXPECT_EQ(clone->name, source.name);
    EXPECT_TRUE(clone->IsLoaded());
    EXPECT_EQ(clone->GetStream(), nullptr);
    for (uint32_t i = 0; i < 4; ++i) {
        Node* node = clone->GetNode(i);
        EXPECT_NE(node, source.GetNode(i));
        EXPECT_EQ(node->GetOwner(), clone.get());
        EXPECT_EQ(node->name, source.GetNode(i)->name);
        ModelExpectNear(node->GetAbsolutePosition(), source.GetNode(i)->GetAbsolutePosition());
    }
    // Parents, children and dummies must point at the clone's own nodes. A link into the source
    // would dangle once the source is gone.
    EXPECT_EQ(clone->GetNode(3)->GetParent(), clone->GetNode(2));
    ASSERT_EQ(clone->GetNode(1)->GetChildren().size(), 1u);
    EXPECT_EQ(clone->GetNode(1)->GetChildren()[0], clone->GetNode(2));
    ASSERT_NE(clone->dummies, nullptr);
    ASSERT_EQ(clone->dummies->size(), 1u);
    EXPECT_EQ((*clone->dummies)[0]->node, clone->GetNode(3));

    EXPECT_EQ(clone->lodCount, 4);
    EXPECT_EQ(clone->currentLOD, 3);
    EXPECT_FALSE(clone->lodFrozen);
    // The second distance, 20, times the scale of 0.5.
    EXPECT_FLOAT_EQ(clone->scaledLodDistances[1], 10.0f);
    EXPECT_FALSE(clone->cutoffEnabled);
    EXPECT_EQ(clone->distance, 0.0f);

    // The clone moves on its own.
    clone->GetRoot()->SetPosition(Vector3f(0, 9, 0));
    clone->UpdateNodes();
    // The arm lies 4 to the -x side of its root after the body's turn: the clone's root at (0, 9,
    // 0) gives (-4, 9, 0), and the source's at (-4, 0, 0) gives (-8, 0, 0).
    ModelExpectNear(clone->GetNode(2)->GetAbsolutePosition(), Vector3f(-4, 9, 0));
    ModelExpectNear(source.GetNode(2)->GetAbsolutePosition(), Vector3f(-8, 0, 0));
}

// An attachment is a pointer across two models. The inner scope destroys the target's model first,
// and the attached node must then have lost its target instead of keeping a dangling pointer.
TEST(ModelTest, NodesAttachedToADestroyedModelAreLetGo) {
    LoadedModel pet(modeltest::NodesModel(Skeleton()));
    {
        LoadedModel other(modeltest::NodesModel(Skeleton()));
        ASSERT_EQ(other.result, 0);
        pet.model.GetRoot()->AttachTo(other.model.FindNode("root"));
        EXPECT_EQ(pet.model.GetRoot()->GetAttachTarget(), other.model.GetNode(0));
        // The attached root follows its target on the next node pass.
        pet.model.UpdateNodes();
        // The root keeps its own offset on top of the target: (1, 2, 3) plus (1, 2, 3).
        ModelExpectNear(pet.model.GetRoot()->GetAbsolutePosition(), Vector3f(2, 4, 6));
    }
    EXPECT_EQ(pet.model.GetRoot()->GetAttachTarget(), nullptr);
}

}  // namespace
