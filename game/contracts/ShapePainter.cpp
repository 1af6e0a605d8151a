/*
 * Supplies a painter with empty draw calls through one shared object, so drawing code can hold a
 * reference without testing for null.
 */
#include "game/contracts/ShapePainter.h"

namespace game {

namespace {

class NoShapes : public IShapePainter {
public:
    void DrawSolidQuad(const kesto::core::Vector2f[4], std::uint32_t) override {}
    void DrawSolidRing(const kesto::core::Vector2f&, float, float, float, float, std::uint32_t,
                       std::uint32_t) override {}
    bool IsFullSizeText() const override { return false; }
};

}  // namespace

IShapePainter& NullShapePainter() {
    // Built on the first call and shared by later ones; callers must not delete it.
    static NoShapes shapes;
    return shapes;
}

}  // namespace game
