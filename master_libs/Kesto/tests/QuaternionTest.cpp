#include <gtest/gtest.h>

#include <cmath>

#include "master_libs/Kesto/core/Quaternion.h"

namespace {

using namespace kesto::core;

Quaternion AxisAngle(float ax, float ay, float az, float angle) {
    const float len = std::sqrt(ax * ax + ay * ay + az * az);
    const float s = std::sin(angle / 2) / len;
    return Quaternion(ax * s, ay * s, az * s, std::cos(angle / 2));
}

// Compares the rotations two quaternions describe (q and -q are the same rotation).
::testing::AssertionResult SameRotation(const Quaternion& a, const Quaternion& b, float tol = 1e-4f) {
    Matrix4 ma, mb;
    a.GetMatrix(ma);
    b.GetMatrix(mb);
    for (int i = 0; i < 16; ++i) {
        if (std::fabs(ma[i] - mb[i]) > tol) {
            return ::testing::AssertionFailure()
                   << "element " << i << ": " << ma[i] << " vs " << mb[i] << " (" << a.x << "," << a.y << ","
                   << a.z << "," << a.w << ") vs (" << b.x << "," << b.y << "," << b.z << "," << b.w << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(Quaternion, SlerpEndsMeetTheirInputsInEveryBranch) {
    const Quaternion a = AxisAngle(0, 0, 1, 0.2f);
    struct Case {
        const char* branch;
        Quaternion b;
    } cases[] = {
        {"near", AxisAngle(0, 0, 1, 0.25f)},
        {"positive", AxisAngle(0, 1, 0, 1.5f)},
        {"negative dot", AxisAngle(0, 0, 1, 0.2f + 3.5f)},
    };
    for (const Case& c : cases) {
        Quaternion r;
        r.Slerp(a, c.b, 0);
        EXPECT_TRUE(SameRotation(r, a)) << c.branch;
        r.Slerp(a, c.b, 1);
        EXPECT_TRUE(SameRotation(r, c.b)) << c.branch;
    }
    Quaternion r;
    const Quaternion minusA(-a.x, -a.y, -a.z, -a.w);
    r.Slerp(a, minusA, 0.5f);  // dot = -1
    EXPECT_EQ(r, minusA);
}

TEST(Quaternion, SlerpHalfwayIsTheHalfAngle) {
    Quaternion r;
    r.Slerp(Quaternion::Identity, AxisAngle(1, 0, 0, 1.2f), 0.5f);
    EXPECT_TRUE(SameRotation(r, AxisAngle(1, 0, 0, 0.6f)));
}

TEST(Quaternion, NlerpLeavesAnExactUnitQuaternionUntouched) {
    const Quaternion q(0, 0, 0, 1);
    Quaternion r;
    r.Nlerp(q, q, 0.37f);
    EXPECT_EQ(r, q);
    r.Nlerp(Quaternion::Identity, AxisAngle(0, 1, 0, 1.0f), 0.5f);
    EXPECT_NEAR(r.Dot(r), 1.0f, 0.02f);  // approximate normalisation
    EXPECT_TRUE(SameRotation(r, AxisAngle(0, 1, 0, 0.5f), 0.02f));
}

TEST(Quaternion, LogOfNegativeWTreatsWAsZero) {
    Quaternion q(1, 0, 0, -0.5f);
    q.Log();
    EXPECT_FLOAT_EQ(q.w, 0);
    EXPECT_NEAR(q.x, static_cast<float>(M_PI / 2), 1e-6f);
    Quaternion back = AxisAngle(0, 0, 1, 0.8f);
    Quaternion l = back;
    l.Log();
    l.Exp();
    EXPECT_TRUE(SameRotation(l, back));
}

TEST(Quaternion, FromMatrixMatchesTheRotationInEveryBranch) {
    const Quaternion cases[] = {
        AxisAngle(0, 0, 1, 0.3f),  // trace > 0
        AxisAngle(1, 0, 0, 3.0f),  // x dominant
        AxisAngle(0, 1, 0, 3.0f),  // y dominant
        AxisAngle(0, 0, 1, 3.0f),  // z dominant
        AxisAngle(1, 2, 3, 2.5f),
    };
    for (const Quaternion& q : cases) {
        Matrix4 m;
        q.GetMatrix(m);
        Quaternion back;
        back = m;
        EXPECT_TRUE(SameRotation(back, q));
        EXPECT_NEAR(back.Dot(back), 1.0f, 1e-5f);
    }
}

TEST(Quaternion, SplineInterpolationHitsItsEndsAndStaysSmooth) {
    const Quaternion q0 = AxisAngle(0, 0, 1, 0.0f);
    const Quaternion q1 = AxisAngle(0, 0, 1, 0.5f);
    const Quaternion q2 = AxisAngle(0, 0, 1, 1.0f);
    const Quaternion q3 = AxisAngle(0, 0, 1, 1.5f);
    Quaternion r;
    r.InterpSpline(q0, q1, q2, q3, 0);
    EXPECT_TRUE(SameRotation(r, q1));
    r.InterpSpline(q0, q1, q2, q3, 1);
    EXPECT_TRUE(SameRotation(r, q2));
    // Evenly spaced keys about one axis: the midpoint is the mid angle.
    r.InterpSpline(q0, q1, q2, q3, 0.5f);
    EXPECT_TRUE(SameRotation(r, AxisAngle(0, 0, 1, 0.75f), 1e-3f));
}

}  // namespace
