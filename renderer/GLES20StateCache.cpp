/*
 * Keeps two copies of the OpenGL state, one as asked for and one as last sent, so that
 * FlushStateCache can skip calls that would change nothing. Callers write into the requested block
 * through the reference they get, and the flush copies differing values into the applied block as
 * it sends them. InitStateCache has to run with a context current before units can be selected,
 * since it allocates the texture unit tables. Texture bindings are not sent by the flush: the code
 * that binds them updates the applied block itself.
 */
#include "renderer/GLES20StateCache.h"

#include "renderer/gl/GLCalls.h"

namespace kesto {
namespace video {

namespace {

// Both unit tables hold unitCount entries, so one bounds check covers either. currentUnit points
// into requested.units and is invalid as soon as that table is freed.
struct StateCache {
    GLES20StateBlock requested;
    GLES20StateBlock applied;
    std::uint32_t unitCount = 0;
    GLES20TextureUnitState* currentUnit = nullptr;
};

StateCache g_cache;

GLES20TextureUnitState* NewUnitTable(std::uint32_t count) {
    return count != 0 ? new GLES20TextureUnitState[count]() : nullptr;
}

void SetEnabled(gl::GLenum capability, bool enabled) {
    if (enabled) {
        gl::Enable(capability);
    } else {
        gl::Disable(capability);
    }
}

// Copies `requested` into `applied` and reports whether it differed.
template <class T>
bool Take(T& applied, const T& requested) {
    if (applied == requested) return false;
    applied = requested;
    return true;
}

}  // namespace

void InitStateCache(std::uint32_t unitCount) {
    // Running again after a context was recreated must not leak the old tables, so they are freed
    // first.
    FreeStateCache();
    if (unitCount > kMaxTextureUnits) unitCount = kMaxTextureUnits;
    StateCache& c = g_cache;
    c.unitCount = unitCount;
    c.requested.units = NewUnitTable(unitCount);
    c.applied.units = NewUnitTable(unitCount);

    gl::DepthFunc(gl::LEQUAL);
    c.requested.depthFunc = gl::LEQUAL;
    // Front face has no field in the state block, so the flush never sends it. The cull mode is
    // the reverse: it is only recorded here and goes out once a flush finds culling enabled.
    gl::FrontFace(gl::CCW);
    c.requested.cullFaceMode = gl::BACK;
    c.requested.depthWrite = 1;
    gl::DepthMask(1);
    c.requested.depthTest = 1;
    gl::Enable(gl::DEPTH_TEST);

    c.requested.activeUnit = 0;
    c.currentUnit = c.requested.units;
    gl::ActiveTexture(gl::TEXTURE0);

    // A new context starts from OpenGL's defaults, whatever the old one was
    // left with; the stencil state, which invalidation keeps, is unknown too.
    c.applied.stencilTest = kUnknownFlag;
    // One unknown member is enough to resend the function, reference and mask, because the flush
    // compares the three together and sends them in one call.
    c.applied.stencilFunc = kUnknownEnum;
    c.applied.frontPassOp = c.applied.frontSFailOp = c.applied.frontZFailOp = kUnknownEnum;
    c.applied.backPassOp = c.applied.backSFailOp = c.applied.backZFailOp = kUnknownEnum;

    InvalidateStateCache();
}

void InvalidateStateCache() {
    GLES20StateBlock& a = g_cache.applied;
    a.depthWrite = kUnknownFlag;
    a.depthTest = kUnknownFlag;
    a.depthFunc = kUnknownEnum;
    a.cullFace = kUnknownFlag;
    a.cullFaceMode = kUnknownEnum;
    a.blend = kUnknownFlag;
    a.blendSrcRGB = a.blendDstRGB = a.blendSrcAlpha = a.blendDstAlpha = kUnknownBlendFactor;
    // OpenGL never names a real program or texture 0, so 0 makes the next bind of an existing
    // object differ from the applied state.
    a.program = 0;
    a.arrayBuffer = a.elementArrayBuffer = kUnknownBinding;
    a.framebuffer = a.renderbuffer = kUnknownBinding;
    a.activeUnit = 0;
    for (std::uint32_t i = 0; a.units != nullptr && i < g_cache.unitCount; ++i) a.units[i].texture = 0;
}

void FreeStateCache() {
    StateCache& c = g_cache;
    delete[] c.requested.units;
    delete[] c.applied.units;
    // With the pointers null and the count 0, SelectRequestedUnit refuses every unit and a second
    // call deletes nothing.
    c.requested.units = nullptr;
    c.applied.units = nullptr;
    c.unitCount = 0;
    c.currentUnit = nullptr;
}

void FlushStateCache() {
    const GLES20StateBlock& r = g_cache.requested;
    GLES20StateBlock& a = g_cache.applied;

    if (Take(a.depthTest, r.depthTest)) SetEnabled(gl::DEPTH_TEST, r.depthTest != 0);
    if (Take(a.depthWrite, r.depthWrite)) gl::DepthMask(r.depthWrite != 0 ? 1 : 0);
    if (Take(a.depthFunc, r.depthFunc)) gl::DepthFunc(r.depthFunc);

    if (Take(a.cullFace, r.cullFace)) SetEnabled(gl::CULL_FACE, r.cullFace != 0);
    // The enable flag is tested first so that Take does not record a mode that was never sent.
    // While culling is off a changed mode stays pending, and the flush that turns culling on sends
    // it.
    if (r.cullFace != 0 && Take(a.cullFaceMode, r.cullFaceMode)) gl::CullFace(r.cullFaceMode);

    if (Take(a.blend, r.blend)) SetEnabled(gl::BLEND, r.blend != 0);
    // A change in one factor sends all four, as they share one call.
    if (r.blend != 0 && (a.blendSrcRGB != r.blendSrcRGB || a.blendDstRGB != r.blendDstRGB ||
                         a.blendSrcAlpha != r.blendSrcAlpha || a.blendDstAlpha != r.blendDstAlpha)) {
        a.blendSrcRGB = r.blendSrcRGB;
        a.blendDstRGB = r.blendDstRGB;
        a.blendSrcAlpha = r.blendSrcAlpha;
        a.blendDstAlpha = r.blendDstAlpha;
        gl::BlendFuncSeparate(r.blendSrcRGB, r.blendDstRGB, r.blendSrcAlpha, r.blendDstAlpha);
    }

    if (Take(a.stencilTest, r.stencilTest)) SetEnabled(gl::STENCIL_TEST, r.stencilTest != 0);
    if (r.stencilTest != 0) {
        if (a.stencilFunc != r.stencilFunc || a.stencilRef != r.stencilRef ||
            a.stencilMask != r.stencilMask) {
            a.stencilFunc = r.stencilFunc;
            a.stencilRef = r.stencilRef;
            a.stencilMask = r.stencilMask;
            gl::StencilFunc(r.stencilFunc, static_cast<gl::GLint>(r.stencilRef), r.stencilMask);
        }
        if (a.frontPassOp != r.frontPassOp || a.frontSFailOp != r.frontSFailOp ||
            a.frontZFailOp != r.frontZFailOp) {
            a.frontPassOp = r.frontPassOp;
            a.frontSFailOp = r.frontSFailOp;
            a.frontZFailOp = r.frontZFailOp;
            // OpenGL takes the operations in the order stencil fail, depth fail, pass, which is
            // not the order of the fields.
            gl::StencilOpSeparate(gl::FRONT, r.frontSFailOp, r.frontZFailOp, r.frontPassOp);
        }
        if (a.backPassOp != r.backPassOp || a.backSFailOp != r.backSFailOp ||
            a.backZFailOp != r.backZFailOp) {
            a.backPassOp = r.backPassOp;
            a.backSFailOp = r.backSFailOp;
            a.backZFailOp = r.backZFailOp;
            gl::StencilOpSeparate(gl::BACK, r.backSFailOp, r.backZFailOp, r.backPassOp);
        }
    }
}

GLES20StateBlock& GetRequestedState() {
    return g_cache.requested;
}
GLES20StateBlock& GetAppliedState() {
    return g_cache.applied;
}
std::uint32_t GetStateCacheUnitCount() {
    return g_cache.unitCount;
}

bool SelectRequestedUnit(std::uint32_t unit) {
    if (unit >= g_cache.unitCount || g_cache.requested.units == nullptr) return false;
    // This only records the choice; the caller still has to call ActiveTexture.
    g_cache.requested.activeUnit = unit;
    g_cache.currentUnit = &g_cache.requested.units[unit];
    return true;
}

GLES20TextureUnitState* GetCurrentUnitEntry() {
    return g_cache.currentUnit;
}

std::uint32_t QueryMaxTextureUnits() {
    gl::GLint units = 0;
    gl::GetIntegerv(gl::MAX_TEXTURE_IMAGE_UNITS, &units);
    // A negative value cast to unsigned would turn huge and come out as the cap. Otherwise 16
    // reported units give 8, and 4 give 4.
    if (units < 0) units = 0;
    return static_cast<std::uint32_t>(units) < kMaxTextureUnits ? static_cast<std::uint32_t>(units)
                                                                : kMaxTextureUnits;
}

}  // namespace video
}  // namespace kesto
