#pragma once
// A light as the scene hands it to the driver (AddLight).

#include "master_libs/Kesto/core/Vector.h"

namespace kesto {
namespace video {

struct Light {
    static constexpr int TYPE_DIRECTIONAL = 2;  // any other type is a point light

    int reserved = 0;  // not read by the driver
    int type = 0;
    core::Vector3f position;
    core::Vector3f direction;
    float reserved2 = 0.0f;  // not read by the driver
    core::Vector3f ambient;
    core::Vector3f diffuse;
    core::Vector3f specular;
};

}  // namespace video
}  // namespace kesto
