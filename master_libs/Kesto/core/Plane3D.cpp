#include "master_libs/Kesto/core/Plane3D.h"

#include <cmath>

namespace kesto {
namespace core {

template <class T>
bool TPlane3D<T>::GetIntersectionWithPlane(const TPlane3D& other, TVector3D<T>& linePoint,
                                           TVector3D<T>& lineVect) const {
    const TVector3D<T>& p = normal;
    const TVector3D<T>& q = other.normal;
    // Squared lengths: with plain lengths, planes with parallel non-unit normals
    // would not be seen as parallel and the line point would be off.
    const double lp = static_cast<double>(p.Dot(p));
    const double lq = static_cast<double>(q.Dot(q));
    const double k = q.Dot(p);
    const double det = lp * lq - k * k;
    if (std::fabs(det) < 5e-6) return false;
    lineVect = p.Cross(q);
    const double a = (k * D - lp * other.D) / det;
    const double b = (k * other.D - lq * D) / det;
    linePoint = q * static_cast<T>(a) + p * static_cast<T>(b);
    return true;
}

template struct TPlane3D<float>;

}  // namespace core
}  // namespace kesto
