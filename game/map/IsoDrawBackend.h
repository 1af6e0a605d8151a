#pragma once
// IIsoDrawBackend: where the iso draw layer and its objects send what they
// paint: sprites, the placement shade, the highlight marker, the terrain's
// batched diamonds, and the solid shapes and texts of the map effects. The graphics backend paints through
// the game's sprites and quad batch; tests put a recording one in its place and run the same drawing logic
// without GL.

#include <cstdint>
#include <memory>
#include <string>

#include "master_libs/Kesto/core/Vector.h"

namespace game {

class BatchQuad;
class IFontText;
class IGameHost;
class IShapePainter;
class SpritePlayer;

class IIsoDrawBackend {
public:
    virtual ~IIsoDrawBackend() = default;
    // The player is already placed and scaled.
    virtual void DrawSprite(SpritePlayer& sprite) = 0;
    // One quad at (x, y) scaled by `zoom`, flushed at once.
    virtual void DrawShade(const BatchQuad& quad, float x, float y, float zoom) = 0;
    // The animated highlight marker at screen point (x, y).
    virtual void DrawHighlight(float x, float y) = 0;
    // Collects the quad (as it is now) at (x, y) scaled by `zoom`, with the
    // four texture points and QuadBatch's corner flags; drawn by Flush.
    virtual void AddQuad(const BatchQuad& quad, float x, float y, float zoom,
                         const kesto::core::Vector2f texCoords[4], int flags) = 0;
    // Draws what was collected.
    virtual void Flush() = 0;
    // The quad of the four screen points in order, in one ARGB colour.
    virtual void DrawSolidQuad(const kesto::core::Vector2f points[4], std::uint32_t colour) = 0;
    // A translated text in the language's first font at screen point (x, y),
    // placed by the text flags (FontText.h), at the map's text scale.
    virtual void DrawText(const std::string& text, float x, float y, std::uint32_t flags,
                          std::uint32_t colour) = 0;
    // The width and line height DrawText gives `text`; 0 where nothing is measured.
    virtual void MeasureText(const std::string& /*text*/, float& width, float& height) {
        width = 0.0f;
        height = 0.0f;
    }
    // An elliptic ring around `centre` in 100 steps: from the outer ellipse
    // (edge colour) to the middle line (middle colour) and in to the inner
    // ellipse (edge colour).
    virtual void DrawGlowRing(const kesto::core::Vector2f& /*centre*/, float /*outerX*/, float /*outerY*/,
                              float /*innerX*/, float /*innerY*/, std::uint32_t /*middle*/,
                              std::uint32_t /*edge*/) {}
};

// Paints through SpritePlayer::Draw, QuadBatch and PaintTimedSpriteAnim (by
// the game's animation time), solid shapes through `shapes` and texts with
// `fonts`, at scale 1 when `shapes` says full size, else 0.5 (a map's: its
// session's).
std::unique_ptr<IIsoDrawBackend> MakeGraphicsDrawBackend(IFontText& fonts, const IGameHost& game,
                                                         IShapePainter& shapes);
// The graphics backend of objects on no map: it draws no text and no solid
// shape, and its highlight stands at animation time 0.
IIsoDrawBackend& GetGraphicsDrawBackend();

}  // namespace game
