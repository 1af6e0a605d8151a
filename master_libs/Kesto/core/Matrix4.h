#pragma once
// 4x4 float matrix, column-major: M12..M14 hold the translation and
// M0-2, M4-6, M8-10 the basis columns. Handed to GL unchanged.

#include "master_libs/Kesto/core/Vector.h"

namespace kesto {
namespace core {

template <class T>
class TMatrix4 {
public:
    T M[16];

    TMatrix4() { MakeIdentity(); }

    T& operator[](int i) { return M[i]; }
    const T& operator[](int i) const { return M[i]; }
    const T* Pointer() const { return M; }
    bool operator==(const TMatrix4& o) const;

    void MakeIdentity();
    void SetTranslation(const TVector3D<T>& v) {
        M[12] = v.x;
        M[13] = v.y;
        M[14] = v.z;
    }
    TVector3D<T> GetTranslation() const { return TVector3D<T>(M[12], M[13], M[14]); }
    // Sets the rotation part from Euler angles; translation and M3, M7, M11, M15 are kept.
    void SetRotationRadians(const TVector3D<T>& angles);

    void TransformVect(TVector3D<T>& out, const TVector3D<T>& in) const;
    void TransformVect(TVector4D<T>& out, const TVector3D<T>& in) const;
    void TransformVect(TVector3D<T>& inOut) const;
    void RotateVect(TVector3D<T>& out, const TVector3D<T>& in) const;
    void PostScale(const TVector3D<T>& scale);
    TVector3D<T> GetScale() const;

    // False (and `out` untouched) when the determinant is within 5e-6 of zero.
    bool GetInverse(TMatrix4& out) const;

    // Product of two affine matrices: out(p) = a(b(p)); the last row is forced to (0, 0, 0, 1).
    static void RowMatrixProductF(T* out, const T* a, const T* b);

    void BuildProjectionMatrixPerspectiveFov(T fov, T aspect, T zNear, T zFar);
};

extern template class TMatrix4<float>;
using Matrix4 = TMatrix4<float>;

}  // namespace core
}  // namespace kesto
