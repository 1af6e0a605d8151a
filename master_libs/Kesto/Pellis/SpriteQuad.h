#pragma once
// The quad that one image module becomes when it is painted: four screen
// positions (x, y, 0, 0) and four texture coordinates, after the flips, the
// 90-degree turn, the sprite's scale and rotation, and the clip rectangle.
// Pure arithmetic: the sprite batch appends the result.
//
// Vertices 0 to 3 carry the texel corners (left, top), (right, top),
// (left, bottom), (right, bottom) of the module. Where they land on screen
// depends on the flags: the flips mirror the module first, then ROT_90 turns
// it clockwise (with both flips and ROT_90 it turns counter-clockwise).

#include "master_libs/Kesto/core/Rect.h"
#include "master_libs/Kesto/core/Vector.h"

namespace kesto {
namespace Pellis {

struct ModuleInfo;

struct SpriteQuadParams {
    // Multiplies every painted position and module size.
    float positionScaleX = 1.0f;
    float positionScaleY = 1.0f;
    // The sprite scale: applied to module sizes when hasScale is set, and
    // always when clipping converts screen lengths back to texels.
    core::Vector2f scale = core::Vector2f(1.0f, 1.0f);
    bool hasScale = false;
    bool hasRotation = false;
    // Angles in radians about x, y and z.
    core::Vector3f rotation;
    // Null when clipping is off.
    const core::Rectf* clip = nullptr;
    // The texture's inverse size times the texture-coordinate scale.
    float texelScaleU = 0.0f;
    float texelScaleV = 0.0f;
};

struct SpriteQuad {
    core::Vector4f positions[4];
    core::Vector2f texCoords[4];
};

// Builds module m's quad with its top-left corner at (x, y) (before the
// position scale). Only the low three bits of `flags` (FLIP_X, FLIP_Y,
// ROT_90) and PIVOT_CENTER count. False when the clip rectangle removes the
// quad entirely; `out` is then unspecified.
bool BuildSpriteQuad(const ModuleInfo& m, float x, float y, int flags, const SpriteQuadParams& params,
                     SpriteQuad& out);

}  // namespace Pellis
}  // namespace kesto
