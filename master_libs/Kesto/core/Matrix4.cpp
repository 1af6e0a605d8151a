/*
 * Implements the column-major matrix along with the double-precision sine and cosine it uses. The
 * usual build order is rotation first, then PostScale, because SetRotationRadians overwrites the
 * nine basis elements; translation sits apart in M12 to M14 and survives both. Points go through
 * TransformVect and directions through RotateVect, while RowMatrixProductF chains affine
 * transforms and GetInverse undoes a general one. The template bodies live here, so other sources
 * rely on the float instantiation at the end.
 */
#include "master_libs/Kesto/core/Matrix4.h"

#include <cmath>

namespace kesto {
namespace core {

double Sin(double x) {
    return std::sin(x);
}
double Cos(double x) {
    return std::cos(x);
}

// Exact comparison with no tolerance: matrices that differ only by rounding are unequal, and a NaN
// element makes a matrix unequal even to itself.
template <class T>
bool TMatrix4<T>::operator==(const TMatrix4& o) const {
    for (int i = 0; i < 16; ++i) {
        if (M[i] != o.M[i]) return false;
    }
    return true;
}

template <class T>
void TMatrix4<T>::MakeIdentity() {
    for (int i = 0; i < 16; ++i) M[i] = 0;
    M[0] = M[5] = M[10] = M[15] = 1;
}

// Composes turns about x, then y, then z, as seen by a transformed vector. Angles (0, 0, pi/2)
// give M[0] near 0 and M[1] = 1, so the x axis lands on +y. Products are formed in double and
// narrowed only when stored.
template <class T>
void TMatrix4<T>::SetRotationRadians(const TVector3D<T>& angles) {
    const double cr = Cos(angles.x), sr = Sin(angles.x);
    const double cp = Cos(angles.y), sp = Sin(angles.y);
    const double cy = Cos(angles.z), sy = Sin(angles.z);
    M[0] = static_cast<T>(cp * cy);
    M[1] = static_cast<T>(cp * sy);
    M[2] = static_cast<T>(-sp);
    M[4] = static_cast<T>(sr * sp * cy - cr * sy);
    M[5] = static_cast<T>(sr * sp * sy + cr * cy);
    M[6] = static_cast<T>(sr * cp);
    M[8] = static_cast<T>(cr * sp * cy + sr * sy);
    M[9] = static_cast<T>(cr * sp * sy - sr * cy);
    M[10] = static_cast<T>(cr * cp);
}

// `out` must not be the same object as `in`: out.x is written before in.x is read again for y and
// z. The bottom row is ignored, so no perspective divide takes place.
template <class T>
void TMatrix4<T>::TransformVect(TVector3D<T>& out, const TVector3D<T>& in) const {
    out.x = M[0] * in.x + M[4] * in.y + M[8] * in.z + M[12];
    out.y = M[1] * in.x + M[5] * in.y + M[9] * in.z + M[13];
    out.z = M[2] * in.x + M[6] * in.y + M[10] * in.z + M[14];
}

// Keeps the homogeneous w from the bottom row, which a projection matrix needs; dividing by it is
// left to the caller.
template <class T>
void TMatrix4<T>::TransformVect(TVector4D<T>& out, const TVector3D<T>& in) const {
    out.x = M[0] * in.x + M[4] * in.y + M[8] * in.z + M[12];
    out.y = M[1] * in.x + M[5] * in.y + M[9] * in.z + M[13];
    out.z = M[2] * in.x + M[6] * in.y + M[10] * in.z + M[14];
    out.w = M[3] * in.x + M[7] * in.y + M[11] * in.z + M[15];
}

template <class T>
void TMatrix4<T>::TransformVect(TVector3D<T>& inOut) const {
    // The copy keeps the original coordinates available while the result overwrites them.
    const TVector3D<T> in = inOut;
    TransformVect(inOut, in);
}

template <class T>
void TMatrix4<T>::RotateVect(TVector3D<T>& out, const TVector3D<T>& in) const {
    out.x = M[0] * in.x + M[4] * in.y + M[8] * in.z;
    out.y = M[1] * in.x + M[5] * in.y + M[9] * in.z;
    out.z = M[2] * in.x + M[6] * in.y + M[10] * in.z;
}

// Scales the basis columns, so a vector is scaled along its own axes before it is rotated.
// Translation is unaffected.
template <class T>
void TMatrix4<T>::PostScale(const TVector3D<T>& s) {
    for (int r = 0; r < 3; ++r) {
        M[r] *= s.x;
        M[4 + r] *= s.y;
        M[8 + r] *= s.z;
    }
}

// Measures the length of each basis column, so the sign of a mirrored axis is lost: PostScale by
// (-2, 1, 1) on a pure rotation reads back as (2, 1, 1).
template <class T>
TVector3D<T> TMatrix4<T>::GetScale() const {
    auto len = [this](int c) {
        const double x = M[c], y = M[c + 1], z = M[c + 2];
        return static_cast<T>(std::sqrt(x * x + y * y + z * z));
    };
    return TVector3D<T>(len(0), len(4), len(8));
}

template <class T>
bool TMatrix4<T>::GetInverse(TMatrix4& out) const {
    const T* m = M;
    // Adjugate of the matrix, built aside from signed 3x3 cofactors; `out` may therefore be this
    // same matrix, and a failed inversion leaves it alone.
    T inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];

    // First row of the adjugate times the first column of the matrix gives the determinant without
    // computing further cofactors.
    const T det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    // The limit is absolute, not relative to the matrix's size: a uniform scale of 0.01 has
    // determinant 1e-6 and is rejected although it is mathematically invertible.
    if (std::fabs(det) <= static_cast<T>(5e-6)) return false;
    const T invDet = static_cast<T>(1) / det;
    for (int i = 0; i < 16; ++i) out.M[i] = inv[i] * invDet;
    return true;
}

template <class T>
void TMatrix4<T>::RowMatrixProductF(T* out, const T* a, const T* b) {
    T r[16];
    for (int c = 0; c < 3; ++c) {
        for (int row = 0; row < 3; ++row) {
            r[c * 4 + row] = a[row] * b[c * 4] + a[4 + row] * b[c * 4 + 1] + a[8 + row] * b[c * 4 + 2];
        }
    }
    // The translation of b passes through a's basis before a's own is added. If a scales by 2 and
    // moves x by 10, and b moves x by 1, the result is 2 * 1 + 10 = 12.
    for (int row = 0; row < 3; ++row) {
        r[12 + row] = a[row] * b[12] + a[4 + row] * b[13] + a[8 + row] * b[14] + a[12 + row];
    }
    r[3] = r[7] = r[11] = 0;
    r[15] = 1;
    // Computed aside so `out` may alias an input.
    for (int i = 0; i < 16; ++i) out[i] = r[i];
}

// Right-handed projection looking down -z, with `fov` the full vertical angle in radians and depth
// mapped to -1..1. For zNear 1 and zFar 3, M[10] = -2 and M[14] = -3: z = -1 gives -1 / 1 = -1,
// and z = -3 gives 3 / 3 = 1. `aspect` must be nonzero and zNear must differ from zFar.
template <class T>
void TMatrix4<T>::BuildProjectionMatrixPerspectiveFov(T fov, T aspect, T zNear, T zFar) {
    const T h = static_cast<T>(std::tan(fov / 2));
    for (int i = 0; i < 16; ++i) M[i] = 0;
    M[0] = 1 / (aspect * h);
    M[5] = 1 / h;
    M[10] = -(zNear + zFar) / (zFar - zNear);
    M[11] = -1;
    M[14] = -2 * zNear * zFar / (zFar - zNear);
}

// Pairs with the extern declaration in the header; using another element type needs its own
// instantiation here.
template class TMatrix4<float>;

}  // namespace core
}  // namespace kesto
