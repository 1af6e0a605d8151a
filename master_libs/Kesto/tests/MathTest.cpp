/*
 * Checks the rectangle, matrix, plane, colour and vector types against results worked out by hand.
 * The matrix tests also pin down the storage order: elements 0 to 3 form a column, and the
 * translation survives a change of rotation. Operations that can fail, such as inverting a matrix
 * or intersecting planes, must leave their output arguments as they were. Results of trigonometry
 * are compared with a tolerance, and plain copies and integers exactly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "master_libs/Kesto/core/Color.h"
#include "master_libs/Kesto/core/Matrix4.h"
#include "master_libs/Kesto/core/Plane3D.h"
#include "master_libs/Kesto/core/Rect.h"

namespace {

using namespace kesto::core;
using kesto::video::Color;

TEST(Rect, ClipAgainstTable) {
    struct Case {
        Rectf r, clip, expected;
    } cases[] = {
        {{0, 0, 10, 10}, {5, 5, 20, 20}, {5, 5, 10, 10}},
        {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},
        // Disjoint: zero size on the clip rectangle's border, never negative.
        {{0, 0, 10, 10}, {20, 20, 30, 30}, {10, 10, 10, 10}},
        {{20, 20, 30, 30}, {0, 0, 10, 10}, {10, 10, 10, 10}},
        {{0, 20, 10, 30}, {0, 0, 10, 10}, {0, 10, 10, 10}},
    };
    // In the disjoint rows the box collapses onto the smaller max value. In the last row y gives
    // min(30, 10) = 10 for both edges, while x keeps 0 to 10, so the width is 10 and the height 0.
    for (const Case& c : cases) {
        // ClipAgainst changes the rectangle in place, so the table row is copied first.
        Rectf r = c.r;
        r.ClipAgainst(c.clip);
        EXPECT_EQ(r, c.expected) << r.min.x << "," << r.min.y << " " << r.max.x << "," << r.max.y;
        EXPECT_GE(r.GetWidth(), 0);
        EXPECT_GE(r.GetHeight(), 0);
    }
}

TEST(Rect, SizesAreSignedAndPointsGrowTheBox) {
    // The corners are kept as given, neither swapped nor clamped: 4 - 10 = -6 and 2 - 10 = -8.
    Recti reversed(10, 10, 4, 2);
    EXPECT_EQ(reversed.GetWidth(), -6);
    EXPECT_EQ(reversed.GetHeight(), -8);
    // The box starts as the single point (0, 0), which stays inside it; a box meant to hold only
    // the added points must start at the first of them.
    Rectf box(0, 0, 0, 0);
    box.AddInternalPoint(-3, 4);
    box.AddInternalPoint(5, -1);
    EXPECT_EQ(box, Rectf(-3, -1, 5, 4));
}

TEST(Matrix4, TransformsWithTranslationAndRotatesWithout) {
    Matrix4 m;
    m.SetRotationRadians(Vector3f(0, 0, static_cast<float>(M_PI / 2)));
    m.SetTranslation(Vector3f(10, 20, 30));
    Vector3f out;
    // A quarter turn about z takes (1, 0, 0) to (0, 1, 0), and the translation then gives (10, 21,
    // 30). The tolerance is needed because the float angle is not exactly a right angle.
    m.TransformVect(out, Vector3f(1, 0, 0));
    EXPECT_TRUE(out.Equals(Vector3f(10, 21, 30), 1e-5f)) << out.x << " " << out.y << " " << out.z;
    m.RotateVect(out, Vector3f(1, 0, 0));
    EXPECT_TRUE(out.Equals(Vector3f(0, 1, 0), 1e-5f));
    Vector4f out4;
    m.TransformVect(out4, Vector3f(1, 0, 0));
    EXPECT_FLOAT_EQ(out4.w, 1.0f);
}

TEST(Matrix4, SetRotationKeepsTranslation) {
    Matrix4 m;
    // The translation is set first here, the other way round from the test above, so setting the
    // rotation must not reset it.
    m.SetTranslation(Vector3f(1, 2, 3));
    m.SetRotationRadians(Vector3f(0.3f, -0.7f, 1.1f));
    EXPECT_EQ(m.GetTranslation(), Vector3f(1, 2, 3));
    EXPECT_FLOAT_EQ(m[15], 1.0f);
    EXPECT_TRUE(m.GetScale().Equals(Vector3f(1, 1, 1), 1e-5f));
}

TEST(Matrix4, InverseRoundTripsAndRefusesSingularMatrices) {
    Matrix4 m;
    m.SetRotationRadians(Vector3f(0.4f, 0.2f, -0.9f));
    m.PostScale(Vector3f(2, 3, 0.5f));
    m.SetTranslation(Vector3f(5, -6, 7));
    Matrix4 inv;
    ASSERT_TRUE(m.GetInverse(inv));
    float product[16];
    Matrix4::RowMatrixProductF(product, m.M, inv.M);
    Matrix4 identity;
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(product[i], identity[i], 1e-5f) << i;

    Matrix4 singular;
    // Elements 0 to 3 are one column, so the determinant is 0. The 42 below marks the target, to
    // show that a refused inverse writes nothing.
    singular[0] = singular[1] = singular[2] = singular[3] = 0;  // zero column
    Matrix4 untouched;
    untouched[5] = 42;
    const Matrix4 before = untouched;
    EXPECT_FALSE(singular.GetInverse(untouched));
    EXPECT_EQ(untouched, before);
}

TEST(Matrix4, AffineProductComposesAndForcesTheLastRow) {
    Matrix4 a, b;
    a.SetTranslation(Vector3f(1, 0, 0));
    b.SetRotationRadians(Vector3f(0, 0, static_cast<float>(M_PI / 2)));
    b[3] = 9;  // ignored
    Matrix4 out;
    Matrix4::RowMatrixProductF(out.M, a.M, b.M);
    Vector3f p;
    // The right-hand matrix acts first: (1, 0, 0) turns into (0, 1, 0) and moves to (1, 1, 0). The
    // other order would give (0, 2, 0).
    out.TransformVect(p, Vector3f(1, 0, 0));
    EXPECT_TRUE(p.Equals(Vector3f(1, 1, 0), 1e-5f));  // rotate first, then translate
    EXPECT_EQ(out[3], 0);
    EXPECT_EQ(out[15], 1);
}

TEST(Matrix4, PerspectiveProjection) {
    Matrix4 m;
    m.BuildProjectionMatrixPerspectiveFov(static_cast<float>(M_PI / 2), 2.0f, 1.0f, 101.0f);
    // With a 90 degree angle the height factor is 1 / tan(45) = 1, and aspect 2 halves it for the
    // width. Depth runs from -1 to 1: at z = -1 it is 1.02 - 2.02 = -1 with w = 1, and at z = -101
    // it is 101 with w = 101.
    EXPECT_NEAR(m[0], 0.5f, 1e-6f);
    EXPECT_NEAR(m[5], 1.0f, 1e-6f);
    EXPECT_NEAR(m[10], -102.0f / 100.0f, 1e-6f);
    EXPECT_EQ(m[11], -1);
    EXPECT_NEAR(m[14], -202.0f / 100.0f, 1e-6f);
    EXPECT_EQ(m[15], 0);
}

TEST(Plane3D, IntersectionLineLiesOnBothPlanes) {
    // x = 2 and y = -3 (normal . p + D = 0 convention on the produced point is checked directly).
    TPlane3D<float> p(Vector3f(1, 0, 0), -2), q(Vector3f(0, 1, 0), 3);
    // The sevens make it visible if a successful call leaves an output unset.
    Vector3f point(7, 7, 7), dir(7, 7, 7);
    ASSERT_TRUE(p.GetIntersectionWithPlane(q, point, dir));
    EXPECT_TRUE(dir.Equals(Vector3f(0, 0, 1), 1e-6f));
    EXPECT_NEAR(point.Dot(p.normal) + p.D, 0.0f, 1e-5f);
    EXPECT_NEAR(point.Dot(q.normal) + q.D, 0.0f, 1e-5f);

    // Non-unit normals: the line must still lie on both planes.
    TPlane3D<float> p2(Vector3f(2, 0, 0), -4), q2(Vector3f(0, 0, 3), 6);
    // 2x - 4 = 0 and 3z + 6 = 0 put the line at x = 2, z = -2. A solution that took the normals as
    // unit length would miss it.
    ASSERT_TRUE(p2.GetIntersectionWithPlane(q2, point, dir));
    EXPECT_NEAR(point.Dot(p2.normal) + p2.D, 0.0f, 1e-5f);
    EXPECT_NEAR(point.Dot(q2.normal) + q2.D, 0.0f, 1e-5f);

    TPlane3D<float> parallel(Vector3f(2, 0, 0), 5);
    Vector3f keep(1, 2, 3), keepDir(4, 5, 6);
    EXPECT_FALSE(p.GetIntersectionWithPlane(parallel, keep, keepDir));
    EXPECT_EQ(keep, Vector3f(1, 2, 3));
    EXPECT_EQ(keepDir, Vector3f(4, 5, 6));
}

TEST(Color, ChannelsAndVertexByteOrder) {
    const Color c(0x80123456);
    EXPECT_EQ(c.GetAlpha(), 0x80u);
    EXPECT_EQ(c.GetRed(), 0x12u);
    EXPECT_EQ(c.GetGreen(), 0x34u);
    EXPECT_EQ(c.GetBlue(), 0x56u);
    // Red and blue change places while alpha and green stay, so a little-endian machine stores the
    // bytes as red, green, blue, alpha.
    EXPECT_EQ(c.GetAsABGR(), 0x80563412u);
    EXPECT_EQ(Color::Red.GetAsABGR(), 0xFF0000FFu);
    EXPECT_EQ(Color::White.value, 0xFFFFFFFFu);
    EXPECT_EQ(Color::DarkGrey.value, 0xFF3F3F3Fu);
    EXPECT_TRUE(Color::Blue != Color::DarkBlue);
}

TEST(Vector, SharedConstantsAndTolerance) {
    EXPECT_EQ(TVector3D<float>::One, Vector3f(1, 1, 1));
    EXPECT_EQ(TVector2D<float>::Zero, Vector2f(0, 0));
    // As floats, 1.1 - 1.0 is slightly more than 0.1, so the tolerance needs the small extra.
    EXPECT_TRUE(Equals(1.0f, 1.1f, 0.1f + 1e-6f));
    EXPECT_FALSE(Equals(1.0f, 1.2f, 0.1f));
    EXPECT_FALSE(Vector3f(0, 0, 0).Equals(Vector3f(0, 0, 0.5f), 0.25f));
}

}  // namespace
