/*
 * Checks how quads are gathered into one vertex batch and when that batch is drawn. Quads with the
 * same texture pile up until the texture changes, the 16-bit index range is used up or Flush is
 * called. One recorder counts draw calls, the batch's own arrays show the placed vertices, and a
 * headless frame shows the final pixels. The batch is static state, so the fixture starts and
 * resets it around each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/core/graphics/BatchQuad.h"
#include "game/core/graphics/QuadBatch.h"
#include "game/core/graphics/testing/GraphicsTestSupport.h"
#include "renderer/Texture.h"
#include "renderer/testing/GLRecorder.h"

namespace {

using game::BatchQuad;
using game::QuadBatch;
using gametest::Pixel;
using kesto::String;
using kesto::core::Vector2f;
using kesto::core::Vector4f;

// The value of a pixel that nothing painted: alpha is 0 too, unlike opaque black.
const Pixel kBlack = {0, 0, 0, 0};
const Pixel kRed = {255, 0, 0, 255};
const Pixel kBlue = {0, 0, 255, 255};

// Same corner order as the positions: top left, top right, bottom right, bottom left.
const Vector2f kUnitUV[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

class QuadBatchTest : public gametest::GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        PutSolidTexture("red.tga", 8, kRed);
        PutSolidTexture("blue.tga", 8, kBlue);
        // Comes after the base set-up, and its counterpart below runs before the base tear-down,
        // so the batch is reset while the graphics fixture is still there.
        ASSERT_TRUE(QuadBatch::Init());
    }
    void TearDown() override {
        QuadBatch::ResetForTests();
        GraphicsTest::TearDown();
    }

    // A side x side square with its top-left corner at the origin.
    static std::unique_ptr<BatchQuad> Square(const char* texture, float side,
                                             std::uint32_t color = 0xFFFFFFFFu) {
        const Vector4f corners[4] = {{0, 0, 0, 1}, {side, 0, 0, 1}, {side, side, 0, 1}, {0, side, 0, 1}};
        return std::make_unique<BatchQuad>(corners, kUnitUV, String(texture), Vector4f(0, 0, 0, 0), color);
    }
};

TEST_F(QuadBatchTest, OneDrawCallPerRunOfQuadsWithOneTexture) {
    auto a = Square("red.tga", 16);
    auto b = Square("blue.tga", 16);
    ASSERT_NE(a->GetTexture(), nullptr);
    ASSERT_NE(b->GetTexture(), nullptr);
    // The count before batching. It is compared again after the last flush to show that the batch
    // kept no reference.
    EXPECT_EQ(a->GetTexture()->GetRefCount(), 1);

    kesto::video::test::GLRecorder gl;
    QuadBatch::AddQuad(*a, 0, 0, 1, nullptr, 0);
    QuadBatch::AddQuad(*a, 16, 0, 1, nullptr, 0);
    EXPECT_EQ(gl.Count("DrawElements"), 0u);
    // A new texture closes the open run: the two red quads go out in one call before the blue one
    // is stored.
    QuadBatch::AddQuad(*b, 32, 0, 1, nullptr, 0);
    EXPECT_EQ(gl.Count("DrawElements"), 1u);
    QuadBatch::AddQuad(*a, 48, 0, 1, nullptr, 0);
    EXPECT_EQ(gl.Count("DrawElements"), 2u);
    // Only the last red quad is waiting. Red does not join its earlier run, because the order of
    // drawing is kept.
    EXPECT_EQ(QuadBatch::GetVertexCount(), 4);
    QuadBatch::Flush();
    EXPECT_EQ(gl.Count("DrawElements"), 3u);
    EXPECT_EQ(QuadBatch::GetVertexCount(), 0);
    EXPECT_EQ(QuadBatch::GetTexture(), nullptr);
    QuadBatch::Flush();  // empty: nothing
    EXPECT_EQ(gl.Count("DrawElements"), 3u);
    // The material gave its layer's reference back.
    EXPECT_EQ(a->GetTexture()->GetRefCount(), 1);

    // A quad whose texture did not load draws nothing and holds nothing.
    auto missing = Square("missing.tga", 16);
    EXPECT_EQ(missing->GetTexture(), nullptr);
    QuadBatch::AddQuad(*missing, 0, 0, 1, nullptr, 0);
    EXPECT_EQ(QuadBatch::GetVertexCount(), 0);
}

TEST_F(QuadBatchTest, PlacementTextureTurnsAndTheOtherDiagonal) {
    const Vector4f corners[4] = {{1, 1, 0, 1}, {3, 1, 0, 1}, {3, 3, 0, 1}, {1, 3, 0, 1}};
    BatchQuad quad(corners, kUnitUV, String("red.tga"), Vector4f(0, 0, 0, 0), 0x80FF0000u);
    // Corners are scaled, then moved: 1 * 2 + 10 = 12 and 1 * 2 + 20 = 22. The scale multiplies w
    // as well, so it becomes 2.
    QuadBatch::AddQuad(quad, 10, 20, 2, nullptr, 0);
    const Vector4f& first = QuadBatch::GetPositions()[0];
    EXPECT_EQ(first.x, 12.0f);
    EXPECT_EQ(first.y, 22.0f);
    EXPECT_EQ(first.z, 0.0f);
    EXPECT_EQ(first.w, 2.0f);
    // The quad's colour is ARGB, so red and blue change places: 0x80FF0000 becomes 0x800000FF.
    EXPECT_EQ(QuadBatch::GetColors()[0], 0x800000FFu);  // ABGR

    // Pivot and offset.
    quad.pivot = Vector4f(1, 1, 0, 0);
    quad.SetOffset(5, 0);
    // The pivot is taken off and the offset added: 1 - 1 + 5 = 5 for the first corner, 3 - 1 + 5 =
    // 7 for the opposite one. Nothing was flushed, so this second quad starts at vertex 4.
    QuadBatch::AddQuad(quad, 0, 0, 1, nullptr, 0);
    EXPECT_EQ(QuadBatch::GetPositions()[4].x, 5.0f);
    EXPECT_EQ(QuadBatch::GetPositions()[4].y, 0.0f);
    EXPECT_EQ(QuadBatch::GetPositions()[6].x, 7.0f);

    // Flags 3 turn the texture by half a turn; given coordinates replace the quad's.
    QuadBatch::AddQuad(quad, 0, 0, 1, nullptr, 3);
    const Vector2f turned[4] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(QuadBatch::GetTexCoords()[8 + i], turned[i]) << i;
    const Vector2f given[4] = {{0.5f, 0}, {1, 0}, {1, 0.5f}, {0.5f, 0.5f}};
    // Flag 1 alone swaps the coordinates of corners 1 and 3 and leaves corner 0 in place. As the
    // fourth quad, it starts at vertex 12.
    QuadBatch::AddQuad(quad, 0, 0, 1, given, 1);
    EXPECT_EQ(QuadBatch::GetTexCoords()[12], given[0]);
    EXPECT_EQ(QuadBatch::GetTexCoords()[13], given[3]);
    EXPECT_EQ(QuadBatch::GetTexCoords()[15], given[1]);

    // The swap keeps corners and colours but splits along the other diagonal.
    quad.colors[0] = 0xFF000001u;
    quad.swapDiagonal = true;
    // The index pattern is fixed, so the diagonal changes through the vertex order 1, 0, 3, 2. The
    // shared edge between vertices 1 and 3 then joins corners 0 and 2. Colours and texture
    // coordinates have to move with their corners: corner 0's colour turns up at vertex 17.
    QuadBatch::AddQuad(quad, 0, 0, 1, nullptr, 0);
    EXPECT_EQ(QuadBatch::GetPositions()[16], QuadBatch::GetPositions()[5]);
    EXPECT_EQ(QuadBatch::GetPositions()[17], QuadBatch::GetPositions()[4]);
    EXPECT_EQ(QuadBatch::GetPositions()[18], QuadBatch::GetPositions()[7]);
    EXPECT_EQ(QuadBatch::GetColors()[17], 0xFF010000u);
    EXPECT_EQ(QuadBatch::GetTexCoords()[17], kUnitUV[0]);
    QuadBatch::Flush();
}

TEST_F(QuadBatchTest, IndicesAndTheFlushBeforeTheyRepeat) {
    const auto& indices = QuadBatch::GetIndices();
    ASSERT_EQ(indices.size(), static_cast<std::size_t>(QuadBatch::kIndexCount));
    // Two triangles, 0-3-1 and 1-3-2, share the edge from vertex 1 to vertex 3.
    const std::uint16_t first[6] = {0, 3, 1, 1, 3, 2};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(indices[k], first[k]);
        EXPECT_EQ(indices[6 + k], first[k] + 4);
        EXPECT_EQ(indices[16384 * 6 + k], first[k]);  // quad 16,384 repeats quad 0
    }

    auto a = Square("red.tga", 1);
    kesto::video::test::GLRecorder gl(false);
    // 16,384 quads of 4 vertices are 65,536, exactly what a 16-bit index can address. The batch
    // may fill up to that without drawing; one quad more forces the flush.
    for (int q = 0; q < 16384; ++q) QuadBatch::AddQuad(*a, 0, 0, 1, nullptr, 0);
    EXPECT_EQ(gl.Count("DrawElements"), 0u);
    EXPECT_EQ(QuadBatch::GetVertexCount(), 65536);
    QuadBatch::AddQuad(*a, 0, 0, 1, nullptr, 0);
    EXPECT_EQ(gl.Count("DrawElements"), 1u);
    EXPECT_EQ(QuadBatch::GetVertexCount(), 4);
    // The forced flush must not lose the texture, since the quad that caused it is already stored
    // for the next run.
    EXPECT_EQ(QuadBatch::GetTexture(), a->GetTexture());
    QuadBatch::Flush();
    EXPECT_EQ(gl.Count("DrawElements"), 2u);
}

TEST_F(QuadBatchTest, AHeadlessFrameShowsTheBatch) {
    auto red = Square("red.tga", 16);
    auto blue = Square("blue.tga", 16, 0xFFFFFFFFu);
    ASSERT_TRUE(m_driver->BeginFrame());
    QuadBatch::AddQuad(*red, 4, 4, 1, nullptr, 0);
    QuadBatch::AddQuad(*blue, 24, 4, 1, nullptr, 0);
    QuadBatch::AddQuad(*red, 44, 4, 1, nullptr, 0);
    // The last red quad is still waiting, as no change of texture follows it, so the flush has to
    // come before the frame ends.
    QuadBatch::Flush();
    ASSERT_TRUE(m_driver->EndFrame());
    EXPECT_EQ(At(10, 10), kRed);
    EXPECT_EQ(At(30, 10), kBlue);
    EXPECT_EQ(At(50, 10), kRed);
    // The squares cover x from 4 to 20, 24 to 40 and 44 to 60, and y from 4 to 20. So x = 22 falls
    // in a gap and y = 30 lies below them.
    EXPECT_EQ(At(22, 10), kBlack);
    EXPECT_EQ(At(10, 30), kBlack);
}

}  // namespace
