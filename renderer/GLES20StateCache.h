#pragma once
// The OpenGL state that the GLES 2.0 back end manages, held twice: the
// requested state, which render states and textures write, and the applied
// state, which mirrors what was last sent to OpenGL. FlushStateCache sends
// only the differences; textures, geometry, programs and render targets
// compare against the applied state themselves before they bind. There is one
// cache per process, as there is one driver; it is used on the rendering
// thread only and takes no lock.

#include <cstdint>

namespace kesto {
namespace video {

// Texture units the renderer uses at most, whatever OpenGL reports: the device had 8.
constexpr std::uint32_t kMaxTextureUnits = 8;

// Applied-state values that never equal a request, so the next flush or bind sends the call.
constexpr std::uint8_t kUnknownFlag = 100;
constexpr std::uint32_t kUnknownEnum = 100;
constexpr std::uint32_t kUnknownBlendFactor = 999;
constexpr std::uint32_t kUnknownBinding = 0xFFFFFFFFu;

struct GLES20TextureUnitState {
    std::uint8_t isCubeMap = 0;
    std::uint32_t texture = 0;
};

// Flags hold 0 or 1 (kUnknownFlag in the applied state); the other members
// hold OpenGL enums, values and object names.
struct GLES20StateBlock {
    std::uint8_t depthWrite = 0;
    std::uint8_t depthTest = 0;
    std::uint32_t depthFunc = 0;
    std::uint8_t stencilTest = 0;
    std::uint32_t stencilFunc = 0;
    std::uint32_t stencilRef = 0;
    std::uint32_t stencilMask = 0;
    std::uint32_t frontPassOp = 0;
    std::uint32_t frontSFailOp = 0;
    std::uint32_t frontZFailOp = 0;
    std::uint32_t backPassOp = 0;
    std::uint32_t backSFailOp = 0;
    std::uint32_t backZFailOp = 0;
    std::uint8_t cullFace = 0;
    std::uint32_t cullFaceMode = 0;
    std::uint8_t blend = 0;
    std::uint32_t blendSrcRGB = 0;
    std::uint32_t blendDstRGB = 0;
    std::uint32_t blendSrcAlpha = 0;
    std::uint32_t blendDstAlpha = 0;
    std::uint32_t program = 0;                // applied state only
    std::uint32_t arrayBuffer = 0;            // applied state only
    std::uint32_t elementArrayBuffer = 0;     // applied state only
    std::uint32_t activeUnit = 0;             // 0-based
    GLES20TextureUnitState* units = nullptr;  // GetStateCacheUnitCount() entries
    std::uint32_t framebuffer = 0;            // applied state only
    std::uint32_t renderbuffer = 0;           // applied state only
};

// Sizes both unit tables for `unitCount` units (at most kMaxTextureUnits),
// sets OpenGL's depth function, front face, depth write and depth test to the
// engine's defaults, selects unit 0 and marks the applied state unknown. Run
// once a context is current, and again whenever the context was recreated.
void InitStateCache(std::uint32_t unitCount);

// Marks the applied depth, culling, blending, program, buffer, framebuffer and
// texture bindings unknown, so the next flush and binds send them again. The
// stencil state is kept.
void InvalidateStateCache();

// Frees both unit tables.
void FreeStateCache();

// Sends the requested depth, culling, blending and stencil state where it
// differs from the applied state.
void FlushStateCache();

GLES20StateBlock& GetRequestedState();
GLES20StateBlock& GetAppliedState();
std::uint32_t GetStateCacheUnitCount();

// Makes `unit` the requested active unit; false (and nothing changed) when the
// unit is outside the tables.
bool SelectRequestedUnit(std::uint32_t unit);
// The requested entry of the unit selected last; null before InitStateCache.
GLES20TextureUnitState* GetCurrentUnitEntry();

// GL_MAX_TEXTURE_IMAGE_UNITS of the current context, capped at kMaxTextureUnits.
std::uint32_t QueryMaxTextureUnits();

}  // namespace video
}  // namespace kesto
