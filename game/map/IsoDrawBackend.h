#pragma once
// IIsoDrawBackend: where the iso draw layer and its objects send what they
// paint: sprites, the placement shade, the highlight marker and the
// terrain's batched diamonds. The graphics backend paints through the game's
// sprites and quad batch; tests put a recording one in its place and run the
// same drawing logic without GL.

#include "master_libs/Kesto/core/Vector.h"

namespace game {

class BatchQuad;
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
};

// Paints through SpritePlayer::Draw, QuadBatch and PaintTimedSpriteAnim.
IIsoDrawBackend& GetGraphicsDrawBackend();

}  // namespace game
