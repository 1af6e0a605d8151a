#include <gtest/gtest.h>

#include "game/application/Game.h"
#include "renderer/Painter.h"

namespace {

using kesto::core::Vector2f;

// The game's shape operations go to its one painter (no driver here: the
// quads wait in the painter; the shapes' one material gathers them).
TEST(GameDrawingOpsTest, ShapesCollectInTheGamesPainter) {
    Game* game = Game::CreateInstance();
    kesto::video::Painter& painter = game->GetPainter();
    EXPECT_EQ(&game->GetPainter(), &painter);

    game->DrawSolidRect(Vector2f(1, 2), Vector2f(5, 7), 0xFF102030u);
    ASSERT_EQ(painter.GetVertexCount(), 4u);
    const float expected[4][2] = {{1, 2}, {5, 2}, {5, 7}, {1, 7}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(painter.GetPositions()[i * 4], expected[i][0]) << i;
        EXPECT_EQ(painter.GetPositions()[i * 4 + 1], expected[i][1]) << i;
    }
    const uint32_t colors[4] = {1, 2, 3, 4};
    game->DrawGradientRect(Vector2f(0, 0), Vector2f(1, 1), colors);
    EXPECT_EQ(painter.GetVertexCount(), 8u);
    const Vector2f points[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    game->DrawSolidQuad(points, 0xFFFFFFFFu);
    EXPECT_EQ(painter.GetVertexCount(), 12u);
    game->DrawSolidRing(Vector2f(0, 0), 1, 1, 2, 2, 0xFFFFFFFFu, 0u);
    EXPECT_EQ(painter.GetVertexCount(), 812u);  // and 200 quads of the ring
    Game::DestroyInstance();
}

}  // namespace
