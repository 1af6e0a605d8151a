#pragma once
// Drawing helpers many screens share: solid-colour shapes through a 2D
// painter (every shape with the one material of the "solid_colour" technique,
// so neighbouring shapes share a draw), the timed animation of shared UI
// sprite 5 and the reward backdrops built from shared UI sprites 17 and 18.
// Colours are ARGB. Main thread only.

#include <cstdint>
#include <functional>

#include "master_libs/Kesto/core/Vector.h"

namespace kesto {
namespace video {
class Painter;
}
}  // namespace kesto

namespace game {

// The shared UI sprites (SpriteMgr ids) the helpers paint.
constexpr int kTimedAnimSpriteId = 5;
constexpr int kLightRaySpriteId = 17;
constexpr int kBackdropSpriteId = 18;
constexpr int kBackdropFrame = 131;

// The quad (x0, y0), (x1, y0), (x1, y1), (x0, y1).
void DrawSolidRect(kesto::video::Painter& painter, const kesto::core::Vector2f& p0,
                   const kesto::core::Vector2f& p1, std::uint32_t color);
// The four points in the given order.
void DrawSolidQuad(kesto::video::Painter& painter, const kesto::core::Vector2f points[4],
                   std::uint32_t color);
// As DrawSolidQuad; the points take colours 0 to 3 in the same order.
void DrawGradientQuad(kesto::video::Painter& painter, const kesto::core::Vector2f points[4],
                      const std::uint32_t colors[4]);
// As DrawSolidRect; its corners take colours 0 to 3 in the same order.
void DrawGradientRect(kesto::video::Painter& painter, const kesto::core::Vector2f& p0,
                      const kesto::core::Vector2f& p1, const std::uint32_t colors[4]);
// A ring of 100 steps around `centre`: from the inner ellipse (edge colour)
// to the middle one (middle colour) and out to the outer one (edge colour).
void DrawSolidRing(kesto::video::Painter& painter, const kesto::core::Vector2f& centre, float innerX,
                   float innerY, float outerX, float outerY, std::uint32_t middleColor,
                   std::uint32_t edgeColor);

// Paints the frame of animation `animation` of shared UI sprite 5 that the
// game animation time `simulatedMs` falls on. Nothing without the sprite or
// for an animation that lasts no time. The engine's sprites have no paint
// option of their own: `paintOption` is accepted for the callers and unused.
void PaintTimedSpriteAnim(std::uint64_t simulatedMs, float x, float y, int animation,
                          std::uint8_t paintOption, float scale);

// What the reward backdrops need of the game: the screen, the UI clock and
// the sparks particle system, drawn at a point (none: no sparks).
struct RaysBackdrop {
    float screenWidth = 0.0f;
    float screenHeight = 0.0f;
    std::uint64_t uiClockMs = 0;
    std::function<void(float x, float y)> drawSparks;
};
// Frame 131 of sprite 18 in the frame colour, scaled evenly to cover the
// screen and centred. Nothing without the sprite.
void DrawFullScreenBackdrop(float screenWidth, float screenHeight, std::uint32_t frameColor);
// A full-screen backdrop (frame 131 of sprite 18 in the frame colour) under a
// slowly turning fan of rays (sprite 17) and the sparks. Nothing is painted
// of a sprite that is not loaded.
void DrawRaysBackground(const RaysBackdrop& backdrop, std::uint32_t frameColor);
void DrawRewardRaysBackground(const RaysBackdrop& backdrop);
void DrawQuestUnlockedRaysBackground(const RaysBackdrop& backdrop);
void DrawMinigameRewardRaysBackground(const RaysBackdrop& backdrop);

}  // namespace game
