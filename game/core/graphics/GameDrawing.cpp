/*
 * Draws solid and gradient shapes through a painter, and paints shared UI sprites for timed
 * animations and reward backdrops. The shape functions set the common material and then emit
 * quads. The backdrop functions layer a covering frame, a fan of rotated rays and optional sparks,
 * back to front. Because the sprites are shared through SpriteMgr, scale, colour and rotation are
 * set just before painting, and colour and rotation are put back afterwards.
 */
#include "game/core/graphics/GameDrawing.h"

#include <cmath>

#include "game/core/framework/Easing.h"
#include "game/core/graphics/PhysicsUtils.h"
#include "game/core/graphics/SpriteMgr.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/core/Rect.h"
#include "master_libs/Pellis/Sprite.h"
#include "renderer/Driver.h"
#include "renderer/Material.h"
#include "renderer/Painter.h"
#include "renderer/RenderState.h"

namespace game {

namespace {

using kesto::core::Vector2f;
using kesto::video::Painter;

constexpr float kShapeZ = 0.5f;
constexpr int kRingSteps = 100;
constexpr float kRingStep = 0.06283186f;  // 2 pi / 100
constexpr float kRayStep = 0.39269909f;   // pi / 8
constexpr float kInvPi = 0.31830987f;

// Hands the painter the solid-colour material, made again only when the
// driver gives another technique: every solid shape sets an equal material,
// so the painter draws neighbouring shapes in one draw.
void UseSolidMaterial(Painter& painter) {
    static const kesto::String kTechnique("solid_colour");
    static kesto::video::Material material;
    static bool made = false;
    kesto::video::Driver* driver = kesto::System::GetDriver();
    kesto::video::RenderTechnique* technique = driver != nullptr ? driver->GetTechnique(kTechnique) : nullptr;
    // The flag forces the first set-up even if the technique, perhaps null, equals what the new
    // material already holds.
    if (!made || technique != material.GetTechnique()) {
        material.SetTechnique(technique);
        material.Touch();
        // Only a material with a pass has a render state to change. With culling off, shapes show
        // whichever way round their points are given.
        if (material.GetPassCount() > 0) {
            kesto::video::RenderState* state = material.GetRenderState(0);
            state->NotifyChange();
            state->SetCulling(false);
        }
        made = true;
    }
    painter.SetMaterial(material);
}

Painter::QuadVertex Vertex(const Vector2f& p, std::uint32_t color) {
    Painter::QuadVertex v;
    v.x = p.x;
    v.y = p.y;
    v.z = kShapeZ;
    v.color = color;
    return v;
}

// Sets no material itself, so callers must run UseSolidMaterial first.
void Quad(Painter& painter, const Vector2f p[4], const std::uint32_t colors[4]) {
    painter.DrawQuad(Vertex(p[0], colors[0]), Vertex(p[1], colors[1]), Vertex(p[2], colors[2]),
                     Vertex(p[3], colors[3]));
}

}  // namespace

void DrawSolidRect(Painter& painter, const Vector2f& p0, const Vector2f& p1, std::uint32_t color) {
    const std::uint32_t colors[4] = {color, color, color, color};
    DrawGradientRect(painter, p0, p1, colors);
}

void DrawSolidQuad(Painter& painter, const Vector2f points[4], std::uint32_t color) {
    UseSolidMaterial(painter);
    const std::uint32_t colors[4] = {color, color, color, color};
    Quad(painter, points, colors);
}

void DrawGradientQuad(Painter& painter, const Vector2f points[4], const std::uint32_t colors[4]) {
    UseSolidMaterial(painter);
    Quad(painter, points, colors);
}

void DrawGradientRect(Painter& painter, const Vector2f& p0, const Vector2f& p1,
                      const std::uint32_t colors[4]) {
    UseSolidMaterial(painter);
    // The corners go round the outline, not row by row; swapping the last two would cross the quad
    // over itself.
    const Vector2f corners[4] = {p0, Vector2f(p1.x, p0.y), p1, Vector2f(p0.x, p1.y)};
    Quad(painter, corners, colors);
}

void DrawSolidRing(Painter& painter, const Vector2f& centre, float innerX, float innerY, float outerX,
                   float outerY, std::uint32_t middleColor, std::uint32_t edgeColor) {
    UseSolidMaterial(painter);
    Vector2f inner[kRingSteps];
    Vector2f outer[kRingSteps];
    Vector2f middle[kRingSteps];
    for (int k = 0; k < kRingSteps; ++k) {
        const float angle = static_cast<float>(k) * kRingStep;
        const float s = std::sin(angle);
        const float c = std::cos(angle);
        // Sine drives x and cosine y, so step 0 lies at +y from the centre and step 25 at +x.
        // Inner and outer points share the angle, which keeps the bands aligned.
        inner[k].Set(centre.x + innerX * s, centre.y + innerY * c);
        outer[k].Set(centre.x + outerX * s, centre.y + outerY * c);
        middle[k].Set((inner[k].x + outer[k].x) * 0.5f, (inner[k].y + outer[k].y) * 0.5f);
    }
    // The colours follow the point order of the bands below: the inner band starts on its edge
    // side, the outer band on the middle ellipse, hence the reversed lists.
    const std::uint32_t innerColors[4] = {edgeColor, edgeColor, middleColor, middleColor};
    const std::uint32_t outerColors[4] = {middleColor, middleColor, edgeColor, edgeColor};
    // Steps 1 to 99, then the pair that closes the ring from 99 back to 0.
    for (int k = 1; k <= kRingSteps; ++k) {
        const int a = k - 1;
        const int b = k % kRingSteps;
        const Vector2f innerBand[4] = {inner[a], inner[b], middle[b], middle[a]};
        const Vector2f outerBand[4] = {middle[a], middle[b], outer[b], outer[a]};
        Quad(painter, innerBand, innerColors);
        Quad(painter, outerBand, outerColors);
    }
}

void PaintTimedSpriteAnim(std::uint64_t simulatedMs, float x, float y, int animation,
                          std::uint8_t /*paintOption*/, float scale) {
    SpriteMgr* mgr = SpriteMgr::GetInstance();
    kesto::Pellis::Sprite* sprite = mgr != nullptr ? mgr->GetSprite(kTimedAnimSpriteId) : nullptr;
    if (sprite == nullptr) return;
    sprite->SetScale(scale);
    const int count = sprite->GetAFrameCount(animation);
    std::uint64_t units = 0;
    for (int i = 0; i < count; ++i) units += sprite->GetAFrameTime(animation, i);
    // A time unit counts as 33 ms here but as 1/30 s below, so the unit position stays under the
    // total and the loop finds a frame before running out.
    const auto duration = static_cast<std::uint64_t>(static_cast<float>(units) * 33.0f);
    // An animation of no time has no place in time: nothing is painted.
    if (duration == 0) return;
    // With frames of 10 and 20 units the animation lasts 990 ms. At 1500 ms the remainder is 510,
    // which makes 15 units; taking off 10 leaves 5, taking off 20 leaves -15, so frame 1 is
    // painted.
    auto t = static_cast<std::int64_t>((simulatedMs % duration) * 30 / 1000);
    for (int i = 0; i < count; ++i) {
        t -= sprite->GetAFrameTime(animation, i);
        if (t <= 0) {
            sprite->PaintAFrame(animation, i, x, y, 0, 0.0f, 0.0f);
            return;
        }
    }
}

void DrawFullScreenBackdrop(float width, float height, std::uint32_t frameColor) {
    SpriteMgr* mgr = SpriteMgr::GetInstance();
    if (mgr == nullptr) return;
    if (kesto::Pellis::Sprite* frame = mgr->GetSprite(kBackdropSpriteId)) {
        kesto::core::Rectf bounds;
        frame->GetFrameRect(bounds, kBackdropFrame, 0.0f, 0.0f, 0, 0.0f, 0.0f);
        CoverLayout layout;
        // The bounds need not start at the origin. With min.x -50, scale 2 and layout.x -10 the
        // frame is painted at 90, which puts its left edge back at -10.
        CoverScreenLayout(layout, bounds, width, height);
        frame->SetScale(layout.scale);
        const kesto::video::Color saved = frame->color;
        frame->color = kesto::video::Color(frameColor);
        // The layout places the frame's corner; the frame paints from its origin.
        frame->PaintFrame(kBackdropFrame, layout.x - bounds.min.x * layout.scale,
                          layout.y - bounds.min.y * layout.scale, 0);
        // The sprite is shared, so a tint left on it would colour whatever paints it next.
        frame->color = saved;
    }
}

void DrawRaysBackground(const RaysBackdrop& backdrop, std::uint32_t frameColor) {
    SpriteMgr* mgr = SpriteMgr::GetInstance();
    if (mgr == nullptr) return;
    const float width = backdrop.screenWidth;
    const float height = backdrop.screenHeight;
    DrawFullScreenBackdrop(width, height, frameColor);

    if (kesto::Pellis::Sprite* ray = mgr->GetSprite(kLightRaySpriteId)) {
        kesto::core::Rectf bounds;
        ray->GetFrameRect(bounds, 0, 0.0f, 0.0f, 0, 0.0f, 0.0f);
        const float rayHeight = bounds.max.y - bounds.min.y;
        // A ray of no height would divide by zero in the scale.
        if (rayHeight != 0.0f) {
            // The ray becomes about 0.8 of the screen diagonal high: on 800 x 600 the diagonal is
            // 1000, so a ray 400 high gets scale 2.
            const float scale = PhysicsUtils::FastSqrt(width * width + height * height) / rayHeight * 0.8f;
            ray->SetScale(scale);
            const float w = (bounds.max.x - bounds.min.x) * scale;
            const float q = rayHeight * 0.25f * scale;
            // The phase wraps after one ray spacing, about every 1571 ms. Each ray then stands
            // where its neighbour was, so the fan seems to turn without a jump.
            const float phase = std::fmod(static_cast<float>(backdrop.uiClockMs) * 0.00025f, kRayStep);
            // A phase of 0.1 gives ten rays, from about -3.43 to 0.1 radians.
            for (float a = phase - 9.0f * kRayStep; a <= kRayStep; a += kRayStep) {
                ray->SetTransform(kesto::core::Vector3f(0.0f, 0.0f, a));
                // Angle 0 paints at half the width and q past the height; an angle of -pi moves
                // that point by -w/2 in x and +w in y.
                ray->PaintFrame(0, (width + a * w * kInvPi) * 0.5f, height + q - a * w * kInvPi, 0);
            }
            // Without this reset the shared sprite would keep the last ray's rotation.
            ray->SetTransform(kesto::core::Vector3f(0.0f, 0.0f, 0.0f));
        }
    }

    // Sparks come last to lie over the rays. Calling an empty std::function would throw, hence the
    // test.
    if (backdrop.drawSparks) backdrop.drawSparks(width * 0.5f, 0.0f);
}

void DrawRewardRaysBackground(const RaysBackdrop& backdrop) {
    DrawRaysBackground(backdrop, 0xFFFFFFFFu);
}

void DrawQuestUnlockedRaysBackground(const RaysBackdrop& backdrop) {
    // The tint reaches only the backdrop frame; the rays keep their own colour.
    DrawRaysBackground(backdrop, 0xFFFF55FFu);
}

void DrawMinigameRewardRaysBackground(const RaysBackdrop& backdrop) {
    DrawRaysBackground(backdrop, 0xFF00FF00u);
}

}  // namespace game
