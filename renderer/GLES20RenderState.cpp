/*
 * Translates a render state's engine enumerations into OpenGL values and writes them to the
 * requested block of the state cache. Apply makes no OpenGL call itself; it only fills the block
 * that GetRequestedState returns. The lookup tables are indexed by enumerator value, so their
 * order has to follow the enumerations. GetDriverPass sorts a state into pass 0 to 3 from its
 * blend factors and alpha test.
 */
#include "renderer/GLES20RenderState.h"

#include "renderer/GLES20StateCache.h"
#include "renderer/gl/GLCalls.h"

namespace kesto {
namespace video {

namespace {

const std::uint32_t kBlendFactors[] = {
    gl::ZERO,
    gl::ONE,
    gl::SRC_COLOR,
    gl::ONE_MINUS_SRC_COLOR,
    gl::DST_COLOR,
    gl::ONE_MINUS_DST_COLOR,
    gl::SRC_ALPHA,
    gl::ONE_MINUS_SRC_ALPHA,
    gl::DST_ALPHA,
    gl::ONE_MINUS_DST_ALPHA,
    gl::SRC_ALPHA_SATURATE,
};

const std::uint32_t kCompareFuncs[] = {
    gl::LESS, gl::LEQUAL, gl::EQUAL, gl::GEQUAL, gl::GREATER, gl::NOTEQUAL, gl::ALWAYS, gl::NEVER,
};

const std::uint32_t kStencilOps[] = {
    gl::KEEP, gl::ZERO, gl::REPLACE, gl::INVERT, gl::INCR, gl::DECR, gl::INCR_WRAP, gl::DECR_WRAP,
};

// Values outside a table (only code can make them) map to its first entry.
template <std::size_t N>
std::uint32_t FromTable(const std::uint32_t (&table)[N], int value) {
    return value >= 0 && static_cast<std::size_t>(value) < N ? table[value] : table[0];
}

}  // namespace

std::uint32_t GLES20RenderState::ToGL(BlendFactorEnum factor) {
    return FromTable(kBlendFactors, factor);
}
std::uint32_t GLES20RenderState::ToGL(CompareFuncEnum func) {
    return FromTable(kCompareFuncs, func);
}
std::uint32_t GLES20RenderState::ToGL(StencilOpEnum op) {
    return FromTable(kStencilOps, op);
}
std::uint32_t GLES20RenderState::ToGL(CullFaceEnum face) {
    return face == CULL_FACE_FRONT ? gl::FRONT : gl::BACK;
}

// The change is announced after the copy, so whatever reacts to it sees the new settings.
void GLES20RenderState::CopyFrom(const RenderState& other) {
    CopySettingsFrom(other);
    NotifyChange();
}

int GLES20RenderState::GetDriverPass() const {
    // The factors decide, not the blending flag: (one, zero) draws opaque even
    // with blending on.
    if (m_colorSrc != BLEND_ONE || m_colorDst != BLEND_ZERO || m_alphaSrc != BLEND_ONE ||
        m_alphaDst != BLEND_ZERO) {
        // Source alpha with one minus source alpha gives 2, or 3 with the second-queue flag. The
        // alpha test is not consulted on this path.
        return GetFlag(FLAG_SECOND_BLEND_QUEUE) ? 3 : 2;
    }
    // A reference of 1.0 or more stays in pass 0 even with the alpha test on.
    if (GetFlag(FLAG_ALPHA_TEST) && m_alphaRef < 1.0f) return 1;
    return 0;
}

void GLES20RenderState::Apply() const {
    GLES20StateBlock& r = GetRequestedState();
    r.blend = GetFlag(FLAG_BLENDING) ? 1 : 0;
    r.blendSrcRGB = ToGL(m_colorSrc);
    r.blendDstRGB = ToGL(m_colorDst);
    r.blendSrcAlpha = ToGL(m_alphaSrc);
    r.blendDstAlpha = ToGL(m_alphaDst);

    if (GetFlag(FLAG_STENCIL)) {
        r.stencilTest = 1;
        r.stencilFunc = ToGL(m_stencilFunc);
        r.stencilRef = static_cast<std::uint32_t>(m_stencilRef);
        r.stencilMask = m_stencilMask;
        r.frontPassOp = ToGL(m_frontPassOp);
        r.frontSFailOp = ToGL(m_frontSFailOp);
        r.frontZFailOp = ToGL(m_frontZFailOp);
        r.backPassOp = ToGL(m_backPassOp);
        r.backSFailOp = ToGL(m_backSFailOp);
        r.backZFailOp = ToGL(m_backZFailOp);
    } else {
        // The stencil function, mask and operations keep the values of an earlier state; with the
        // test off they have no effect.
        r.stencilTest = 0;
    }

    r.depthTest = GetFlag(FLAG_DEPTH_TEST) ? 1 : 0;
    r.depthWrite = GetFlag(FLAG_DEPTH_WRITE) ? 1 : 0;
    r.depthFunc = ToGL(m_depthFunc);

    r.cullFace = GetFlag(FLAG_CULLING) ? 1 : 0;
    r.cullFaceMode = ToGL(m_cullFace);
}

}  // namespace video
}  // namespace kesto
