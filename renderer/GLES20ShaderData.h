#pragma once
// The shader data the OpenGL ES 2.0 driver's factory makes.

#include "renderer/ShaderData.h"

namespace kesto {
namespace video {

class GLES20ShaderData : public ShaderData {
public:
    GLES20ShaderData() = default;
};

}  // namespace video
}  // namespace kesto
