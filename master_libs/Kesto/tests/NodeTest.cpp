#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "master_libs/Kesto/scene/Node.h"
#include "master_libs/Kesto/stream/MemoryStream.h"
#include "master_libs/Kesto/stream/StreamUtil.h"

namespace {

using kesto::core::Matrix4;
using kesto::core::Quaternion;
using kesto::core::Vector3f;
using kesto::scene::Node;
using kesto::scene::NodeOwner;

Quaternion AxisAngle(float ax, float ay, float az, float angle) {
    const float s = std::sin(angle / 2);
    return Quaternion(ax * s, ay * s, az * s, std::cos(angle / 2));
}

::testing::AssertionResult MatrixNear(const Matrix4& a, const Matrix4& b, float tol = 1e-5f) {
    for (int i = 0; i < 16; ++i) {
        if (std::fabs(a[i] - b[i]) > tol) {
            return ::testing::AssertionFailure() << "element " << i << ": " << a[i] << " vs " << b[i];
        }
    }
    return ::testing::AssertionSuccess();
}

Vector3f Transform(const Matrix4& m, const Vector3f& p) {
    Vector3f out;
    m.TransformVect(out, p);
    return out;
}

TEST(Node, NewNodeComputesIdentityOnceAndThenReusesIt) {
    Node node;
    EXPECT_EQ(node.GetStamp(), 82u + (1u << 8));  // 81, then the constructor's position and rotation
    node.UpdateAbsoluteTransform();
    EXPECT_TRUE(MatrixNear(node.GetAbsoluteTransform(), Matrix4()));
    EXPECT_EQ(node.GetRelativeStamp(), node.GetStamp());
    EXPECT_EQ(node.GetAbsoluteStamp(), node.GetStamp());

    // Recomputation is observable through an attach target: each one bumps the owner.
    NodeOwner owner;
    Node target;
    Node follower(&owner, nullptr, Vector3f(1, 0, 0), Quaternion::Identity, Vector3f(1, 1, 1));
    follower.AttachTo(&target);
    target.UpdateAbsoluteTransform();
    const uint32_t before = owner.changeStamp;
    follower.UpdateAbsoluteTransform();
    EXPECT_EQ(owner.changeStamp, before + 1);
    follower.UpdateAbsoluteTransform();
    EXPECT_EQ(owner.changeStamp, before + 1);

    target.SetPosition(Vector3f(0, 5, 0));
    target.UpdateAbsoluteTransform();
    follower.UpdateAbsoluteTransform();
    EXPECT_EQ(owner.changeStamp, before + 2);
    EXPECT_EQ(follower.GetAbsolutePosition(), Vector3f(1, 5, 0));
}

TEST(Node, SettersBumpTheirCounterAndTheOwnersByteWithoutCarry) {
    NodeOwner owner;
    owner.changeStamp = 0x000201FFu;
    Node node;
    node.SetOwner(&owner);
    const uint32_t stamp = node.GetStamp();
    node.SetPosition(Vector3f(1, 2, 3));
    EXPECT_EQ(owner.changeStamp, 0x00020100u);  // byte 0 wraps, byte 1 untouched
    node.SetRotation(AxisAngle(0, 1, 0, 0.5f));
    EXPECT_EQ(owner.changeStamp, 0x00020200u);
    node.SetScale(Vector3f(2, 2, 2));
    EXPECT_EQ(owner.changeStamp, 0x00030200u);
    EXPECT_EQ(node.GetStamp(), stamp + 0x010101u);
    EXPECT_EQ(node.GetPosition(), Vector3f(1, 2, 3));
}

TEST(Node, UnitScaleSharesTheConstantAndRebuildsAPlainDiagonal) {
    Node node;
    EXPECT_TRUE(node.HasUnitScale());
    node.SetPosition(Vector3f(7, 8, 9));
    node.SetScale(Vector3f(2, 2, 2));
    EXPECT_FALSE(node.HasUnitScale());
    node.UpdateAbsoluteTransform();
    EXPECT_EQ(node.GetRelativeTransform()[0], 2.0f);
    node.SetScale(Vector3f(1, 1, 1));
    EXPECT_TRUE(node.HasUnitScale());
    EXPECT_EQ(&node.GetScale(), &Vector3f::One);
    node.UpdateAbsoluteTransform();
    Matrix4 expected;
    expected.SetTranslation(Vector3f(7, 8, 9));
    EXPECT_TRUE(MatrixNear(node.GetRelativeTransform(), expected, 0));
}

TEST(Node, IdentityRotationTestTreatsSignedZeroAsZeroAndNaNAsARotation) {
    struct Case {
        Quaternion q;
        bool hasRotation;
    } cases[] = {
        {Quaternion(-0.0f, -0.0f, -0.0f, 1), false},
        {Quaternion(0, 0, 0, 1), false},
        {Quaternion(std::numeric_limits<float>::quiet_NaN(), 0, 0, 1), true},
        {Quaternion(0, 0, 0, -1), true},
        {AxisAngle(1, 0, 0, 0.1f), true},
    };
    for (const Case& c : cases) {
        Node node;
        node.SetScale(Vector3f(2, 3, 4));
        node.SetRotation(c.q);
        EXPECT_EQ(node.HasRotation(), c.hasRotation) << c.q.x << " " << c.q.w;
    }
    // Without rotation the relative matrix is the scale diagonal, even for (-0, -0, -0, 1).
    Node node;
    node.SetScale(Vector3f(2, 3, 4));
    node.SetRotation(Quaternion(-0.0f, -0.0f, -0.0f, 1));
    node.UpdateRelativeTransform();
    EXPECT_EQ(node.GetRelativeTransform()[0], 2.0f);
    EXPECT_EQ(node.GetRelativeTransform()[5], 3.0f);
    EXPECT_EQ(node.GetRelativeTransform()[10], 4.0f);
    EXPECT_EQ(node.GetRelativeTransform()[1], 0.0f);
}

TEST(Node, RelativeMatrixRotatesTheScaledPointThenMoves) {
    Node node;
    const Quaternion q = AxisAngle(0, 0, 1, 0.7f);
    node.SetTransform(Vector3f(1, 2, 3), q, Vector3f(2, 1, 1));
    node.UpdateAbsoluteTransform();
    Matrix4 rotation;
    q.GetMatrix(rotation);
    const Vector3f expected = Transform(rotation, Vector3f(2, 0, 0)) + Vector3f(1, 2, 3);
    const Vector3f got = Transform(node.GetAbsoluteTransform(), Vector3f(1, 0, 0));
    EXPECT_NEAR(got.x, expected.x, 1e-5f);
    EXPECT_NEAR(got.y, expected.y, 1e-5f);
    EXPECT_NEAR(got.z, expected.z, 1e-5f);
}

TEST(Node, ChildFollowsAMovedParentWithoutChangesOfItsOwn) {
    Node parent;
    Node child(nullptr, &parent, Vector3f(0, 1, 0), Quaternion::Identity, Vector3f(1, 1, 1));
    parent.UpdateDownHierarchyTransforms();
    EXPECT_EQ(child.GetAbsolutePosition(), Vector3f(0, 1, 0));

    const uint32_t childStamp = child.GetStamp();
    parent.SetTransform(Vector3f(10, 0, 0), AxisAngle(0, 0, 1, 1.5707964f), Vector3f(2, 2, 2));
    parent.UpdateDownHierarchyTransforms();
    EXPECT_EQ(child.GetStamp(), childStamp);
    const Vector3f p = child.GetAbsolutePosition();
    Matrix4 expected;
    Matrix4::RowMatrixProductF(expected.M, parent.GetAbsoluteTransform().M, child.GetRelativeTransform().M);
    EXPECT_TRUE(MatrixNear(child.GetAbsoluteTransform(), expected));
    EXPECT_NEAR(std::fabs(p.x - 10), 2.0f, 1e-5f);  // the unit offset, scaled by 2 and turned onto x
    EXPECT_NEAR(p.y, 0.0f, 1e-5f);
}

TEST(Node, UpHierarchyUpdateBringsAncestorsUpToDate) {
    Node root;
    Node mid(nullptr, &root, Vector3f(0, 0, 1), Quaternion::Identity, Vector3f(1, 1, 1));
    Node leaf(nullptr, &mid, Vector3f(0, 0, 1), Quaternion::Identity, Vector3f(1, 1, 1));
    root.SetPosition(Vector3f(5, 0, 0));
    leaf.UpdateUpHierarchyTransforms();
    EXPECT_EQ(root.GetAbsolutePosition(), Vector3f(5, 0, 0));
    EXPECT_EQ(mid.GetAbsolutePosition(), Vector3f(5, 0, 1));
    EXPECT_EQ(leaf.GetAbsolutePosition(), Vector3f(5, 0, 2));
}

TEST(Node, TwoHundredFiftySixMovesWrapTheCounterAndAreNotNoticed) {
    Node root;
    root.UpdateAbsoluteTransform();
    for (int i = 1; i <= 256; ++i) root.SetPosition(Vector3f(static_cast<float>(i), 0, 0));
    root.UpdateAbsoluteTransform();
    EXPECT_EQ(root.GetAbsolutePosition(), Vector3f(0, 0, 0));
    root.SetPosition(Vector3f(3, 0, 0));
    root.UpdateAbsoluteTransform();
    EXPECT_EQ(root.GetAbsolutePosition(), Vector3f(3, 0, 0));
}

TEST(Node, ReparentingAndAttachingKeepTheListsConsistent) {
    Node a, b, child;
    child.SetParent(&a);
    child.SetParent(&b);
    EXPECT_TRUE(a.GetChildren().empty());
    ASSERT_EQ(b.GetChildren().size(), 1u);
    EXPECT_EQ(child.GetParent(), &b);
    child.SetParent(nullptr);
    EXPECT_TRUE(b.GetChildren().empty());

    Node t1, t2;
    auto* follower = new Node();
    EXPECT_EQ(t1.GetAttachedNodes(), nullptr);
    follower->AttachTo(&t1);
    follower->AttachTo(&t1);  // attaching twice keeps one entry
    ASSERT_EQ(t1.GetAttachedNodes()->size(), 1u);
    follower->AttachTo(&t2);
    EXPECT_TRUE(t1.GetAttachedNodes()->empty());
    ASSERT_EQ(t2.GetAttachedNodes()->size(), 1u);
    delete follower;  // a destroyed follower leaves its target's list
    EXPECT_TRUE(t2.GetAttachedNodes()->empty());

    Node other;
    {
        Node target;
        other.AttachTo(&target);
    }  // a destroyed target releases what was attached to it
    EXPECT_EQ(other.GetAttachTarget(), nullptr);
}

TEST(Node, AbsoluteRotationMatchesTheAbsoluteMatrixAndFollowsARootTurn) {
    Node root;
    Node child(nullptr, &root, Vector3f(1, 0, 0), AxisAngle(1, 0, 0, 0.4f), Vector3f(1, 1, 1));
    root.SetRotation(AxisAngle(0, 1, 0, 0.9f));

    for (int round = 0; round < 2; ++round) {
        root.UpdateDownHierarchyTransforms();
        Matrix4 fromQuaternion;
        child.GetAbsoluteRotation().GetMatrix(fromQuaternion);
        for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10}) {
            EXPECT_NEAR(fromQuaternion[i], child.GetAbsoluteTransform()[i], 1e-5f)
                << "round " << round << " M" << i;
        }
        root.SetRotation(AxisAngle(0, 0, 1, -1.1f));  // the cached world rotation must notice
    }

    // A lone node answers its own rotation, normalised or not.
    Node lone;
    lone.SetRotation(Quaternion(0, 0, 2, 2));
    EXPECT_EQ(lone.GetAbsoluteRotation(), Quaternion(0, 0, 2, 2));
    EXPECT_EQ(&lone.GetAbsoluteRotation(), &lone.GetRotation());
}

TEST(Node, InverseFollowsTheAbsoluteMatrixAndSurvivesASingularOne) {
    Node node;
    node.SetTransform(Vector3f(1, 2, 3), AxisAngle(0, 1, 0, 0.3f), Vector3f(2, 2, 2));
    node.UpdateAbsoluteTransform();
    Matrix4 product;
    Matrix4::RowMatrixProductF(product.M, node.GetAbsoluteTransform().M,
                               node.GetInverseAbsoluteTransform().M);
    EXPECT_TRUE(MatrixNear(product, Matrix4()));

    const Matrix4 lastGood = node.GetInverseAbsoluteTransform();
    node.SetScale(Vector3f(0, 1, 1));
    node.UpdateAbsoluteTransform();
    EXPECT_TRUE(MatrixNear(node.GetInverseAbsoluteTransform(), lastGood, 0));
}

TEST(Node, CopyTakesTransformNameAndMatricesButNoLinks) {
    NodeOwner owner;
    Node parent;
    Node source(&owner, &parent, Vector3f(1, 2, 3), AxisAngle(0, 0, 1, 0.5f), Vector3f(1, 2, 1));
    source.name = "Bip01 Head";
    source.parentIndex = 4;
    source.isDummy = true;
    parent.SetPosition(Vector3f(0, 0, 9));
    parent.UpdateDownHierarchyTransforms();

    Node copy;
    copy.Copy(source);
    EXPECT_EQ(copy.name, kesto::String("bip01 head"));
    EXPECT_EQ(copy.parentIndex, 4);
    EXPECT_TRUE(copy.isDummy);
    EXPECT_EQ(copy.GetParent(), nullptr);
    EXPECT_EQ(copy.GetOwner(), nullptr);
    EXPECT_EQ(copy.GetRotation(), source.GetRotation());
    EXPECT_EQ(copy.GetScale(), Vector3f(1, 2, 1));
    EXPECT_TRUE(MatrixNear(copy.GetRelativeTransform(), source.GetRelativeTransform(), 0));
    EXPECT_TRUE(MatrixNear(copy.GetAbsoluteTransform(), source.GetAbsoluteTransform(), 0));
}

}  // namespace

namespace {

using kesto::stream::MemoryStream;

template <class T>
void Put(MemoryStream& s, T value) {
    s.Write(&value, sizeof value);
}

// One node record as a model file stores it.
void PutNodeRecord(MemoryStream& s, uint32_t version, const char* name, bool dummy, int16_t parent,
                   const Vector3f& p, const Quaternion& q, const Vector3f& scale, uint16_t properties) {
    Put(s, version);
    kesto::stream::WriteString(s, std::string(name));
    Put<uint8_t>(s, dummy ? 1 : 0);
    Put(s, parent);
    for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w, scale.x, scale.y, scale.z}) Put(s, f);
    Put(s, properties);
    for (uint16_t i = 0; i < properties; ++i) {
        kesto::stream::WriteString(s, std::string("key"));
        kesto::stream::WriteString(s, std::string("value"));
    }
}

TEST(Node, LoadReadsARecordLinksItsParentAndSkipsProperties) {
    MemoryStream s;
    const Quaternion turn = AxisAngle(0, 1, 0, 0.5f);
    PutNodeRecord(s, 100, "Root", false, -1, Vector3f(0, 0, 0), Quaternion::Identity, Vector3f(1, 1, 1), 0);
    PutNodeRecord(s, 100, "Hat01", true, 0, Vector3f(1, 2, 3), turn, Vector3f(2, 2, 2), 2);
    PutNodeRecord(s, 100, "Bad", false, 7, Vector3f(0, 0, 0), Quaternion::Identity, Vector3f(1, 1, 1), 0);
    PutNodeRecord(s, 99, "Old", false, -1, Vector3f(0, 0, 0), Quaternion::Identity, Vector3f(1, 1, 1), 0);
    s.SeekBeg(0);

    Node nodes[3];
    ASSERT_TRUE(nodes[0].Load(s, nodes, 3));
    ASSERT_TRUE(nodes[1].Load(s, nodes, 3));
    EXPECT_EQ(nodes[0].parentIndex, -1);
    EXPECT_EQ(nodes[0].GetParent(), nullptr);
    EXPECT_STREQ(nodes[1].name.c_str(), "Hat01");
    EXPECT_TRUE(nodes[1].isDummy);
    EXPECT_EQ(nodes[1].parentIndex, 0);
    EXPECT_EQ(nodes[1].GetParent(), &nodes[0]);
    ASSERT_EQ(nodes[0].GetChildren().size(), 1u);
    EXPECT_EQ(nodes[1].GetPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(nodes[1].GetRotation(), turn);
    EXPECT_EQ(nodes[1].GetScale(), Vector3f(2, 2, 2));

    // A parent index outside the array is refused; the next record still starts in place.
    EXPECT_FALSE(nodes[2].Load(s, nodes, 3));
    EXPECT_EQ(nodes[2].GetParent(), nullptr);
    s.SeekCur(10 * 4 + 2);
    const uint32_t before = s.Tell();
    EXPECT_FALSE(nodes[2].Load(s, nodes, 3));  // version 99: only the version is read
    EXPECT_EQ(s.Tell(), before + 4);

    MemoryStream cut;
    PutNodeRecord(cut, 100, "Cut", false, -1, Vector3f(0, 0, 0), Quaternion::Identity, Vector3f(1, 1, 1), 0);
    MemoryStream shortStream(cut.GetData(), cut.Size() - 6, "short");
    Node n;
    EXPECT_FALSE(n.Load(shortStream, nullptr, 0));
}

}  // namespace
