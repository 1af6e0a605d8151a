#pragma once
// Scalar helpers of the engine's math types.

namespace kesto {
namespace core {

// True when b lies within [a - tolerance, a + tolerance].
inline bool Equals(float a, float b, float tolerance) {
    return a - tolerance <= b && b <= a + tolerance;
}

double Sin(double x);
double Cos(double x);

}  // namespace core
}  // namespace kesto
