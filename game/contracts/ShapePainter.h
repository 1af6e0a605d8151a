#pragma once
// What the town map's drawing asks of the game's painter: solid shapes (the
// expansion zone's diamond, the exploration reward's glow ring) and the size
// of the map's texts. The session holds the game's answer; the null form
// paints nothing and draws texts at half size.

#include <cstdint>

#include "master_libs/Kesto/core/Vector.h"

namespace game {

class IShapePainter {
public:
    virtual ~IShapePainter() = default;
    // A solid quad, its corners in order around it; the colour is ARGB.
    virtual void DrawSolidQuad(const kesto::core::Vector2f points[4], std::uint32_t colour) = 0;
    // A ring from the inner to the outer ellipse around `centre`, `middle`
    // on its middle line fading to `edge` on both borders.
    virtual void DrawSolidRing(const kesto::core::Vector2f& centre, float innerX, float innerY, float outerX,
                               float outerY, std::uint32_t middle, std::uint32_t edge) = 0;
    // Map texts at full size (a high-resolution screen), else at half size.
    virtual bool IsFullSizeText() const = 0;
};

// The null form.
IShapePainter& NullShapePainter();

}  // namespace game
