#pragma once
// 3D plane: normal and offset D.

#include "master_libs/Kesto/core/Vector.h"

namespace kesto {
namespace core {

template <class T>
struct TPlane3D {
    TVector3D<T> normal;
    T D = 0;

    TPlane3D() = default;
    TPlane3D(const TVector3D<T>& n, T d) : normal(n), D(d) {}

    // Line shared by both planes; false (outputs untouched) when they are parallel.
    bool GetIntersectionWithPlane(const TPlane3D& other, TVector3D<T>& linePoint,
                                  TVector3D<T>& lineVect) const;
};

extern template struct TPlane3D<float>;

}  // namespace core
}  // namespace kesto
