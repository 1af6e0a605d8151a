#pragma once
// The OpenGL ES 2.0 render state: the form the driver's render-state factory makes.

#include "renderer/RenderState.h"

namespace kesto {
namespace video {

class GLES20RenderState : public RenderState {
public:
    GLES20RenderState() = default;

    void CopyFrom(const RenderState& other) override;
    bool Equals(const RenderState& other) const override { return *this == other; }
    int GetDriverPass() const override;
    void Apply() const override;
    int ComputeId() const override { return 0; }

    // OpenGL values of the engine's enumerations.
    static std::uint32_t ToGL(BlendFactorEnum factor);
    static std::uint32_t ToGL(CompareFuncEnum func);
    static std::uint32_t ToGL(StencilOpEnum op);
    static std::uint32_t ToGL(CullFaceEnum face);
};

}  // namespace video
}  // namespace kesto
