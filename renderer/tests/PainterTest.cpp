#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "master_libs/Kesto/System.h"
#include "renderer/GLES20Geometry.h"
#include "renderer/Painter.h"
#include "renderer/RenderJob.h"
#include "renderer/testing/FakeDriver.h"

namespace {

using namespace kesto::video;
using Vertex = Painter::QuadVertex;

// Records what painters hand to the queue: the index count of every draw.
class RecordingDriver : public test::FakeDriver {
public:
    Geometry* CreateGeometry(int p, int n, int c, int t, int i) override {
        return new GLES20Geometry(p, n, c, t, i, 8);
    }
    // As the GL ES 2.0 driver: a painter's settled quads go first.
    void SubmitRenderJob(RenderJob* job) override {
        Painter::BeforeOtherDraw(job);
        draws.push_back(job->GetGeometry()->GetIndexCount());
        materials.push_back(job->GetMaterial());
    }
    void FlushRenderJobs() override { ++flushes; }

    std::vector<std::uint32_t> draws;
    std::vector<const Material*> materials;
    int flushes = 0;
};

class Factory : public kesto::DriverFactory {
public:
    Driver* CreateDriver(const kesto::String&, int, int) override { return new RecordingDriver(); }
    void ReleaseFrameResources(Driver*) override {}
    void DestroyDriver(Driver* driver) override { delete driver; }
};

int g_batchFlushes = 0;
void CountBatchFlush() {
    ++g_batchFlushes;
}

class PainterTest : public ::testing::Test {
protected:
    void SetUp() override {
        kesto::System::SetES2(true);
        kesto::System::SetDriverFactory(&m_factory);
        ASSERT_TRUE(kesto::System::Create(false, 0));
        m_driver = static_cast<RecordingDriver*>(kesto::System::GetDriver());
        g_batchFlushes = 0;
        Painter::SetSpriteBatchFlush(&CountBatchFlush);
    }
    void TearDown() override {
        Painter::SetSpriteBatchFlush(nullptr);
        kesto::System::ResetForTests();
    }

    static void Quad(Painter& painter, float x, std::uint32_t color = 0xFFFFFFFFu) {
        painter.DrawQuad(Vertex{x, 0, 0, 0, 0, color}, Vertex{x, 1, 0, 0, 1, color},
                         Vertex{x + 1, 1, 0, 1, 1, color}, Vertex{x + 1, 0, 0, 1, 0, color});
    }

    Factory m_factory;
    RecordingDriver* m_driver = nullptr;
};

TEST_F(PainterTest, QuadsAppendVerticesIndicesAndSwappedColours) {
    Painter painter;
    painter.DrawQuad(Vertex{10, 20, 0.5f, 0.25f, 0.75f, 0xFF0000AAu}, Vertex{}, Vertex{}, Vertex{});
    Quad(painter, 5);
    EXPECT_EQ(painter.GetVertexCount(), 8u);
    EXPECT_EQ(painter.GetIndices(), (std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    EXPECT_EQ(std::vector<float>(painter.GetPositions().begin(), painter.GetPositions().begin() + 4),
              (std::vector<float>{10, 20, 0.5f, 0}));
    EXPECT_EQ(painter.GetTexCoords()[0], 0.25f);
    EXPECT_EQ(painter.GetTexCoords()[1], 0.75f);
    EXPECT_EQ(painter.GetColors()[0], 0xFFAA0000u);  // opaque blue, ABGR
    EXPECT_EQ(Painter::GetLastPainterUsed(), &painter);
    EXPECT_TRUE(m_driver->draws.empty());

    painter.Flush();
    EXPECT_EQ(m_driver->draws, (std::vector<std::uint32_t>{12}));
    EXPECT_EQ(m_driver->materials, (std::vector<const Material*>{&painter.GetMaterial()}));
    EXPECT_EQ(m_driver->flushes, 1);
    EXPECT_EQ(painter.GetVertexCount(), 0u);
    EXPECT_EQ(Painter::GetLastPainterUsed(), nullptr);
    EXPECT_TRUE(painter.IsInitialised());
}

TEST_F(PainterTest, PaintingOrderIsDrawingOrder) {
    Painter first;
    Painter second;
    Quad(first, 0);
    Quad(first, 1);
    // Another painter's quads are drawn before this one appends.
    Quad(second, 2);
    EXPECT_EQ(m_driver->draws, (std::vector<std::uint32_t>{12}));
    EXPECT_EQ(first.GetVertexCount(), 0u);
    EXPECT_EQ(Painter::GetLastPainterUsed(), &second);
    // Every flush draws the sprite batch first.
    EXPECT_EQ(g_batchFlushes, 1);

    // A new material draws what was painted with the old one.
    Material red;
    red.SetColor(Color(0xFFFF0000u));
    second.SetMaterial(red);
    EXPECT_EQ(m_driver->draws, (std::vector<std::uint32_t>{12, 6}));
    EXPECT_EQ(second.GetMaterial().GetColor(), Color(0xFFFF0000u));
    // Without quads it still draws the sprite batch, and nothing of its own.
    const int batches = g_batchFlushes;
    first.SetMaterial(red);
    EXPECT_EQ(g_batchFlushes, batches + 1);
    EXPECT_EQ(m_driver->draws.size(), 2u);

    // A painter that goes away stops being the last one used.
    {
        Painter gone;
        Quad(gone, 3);
        EXPECT_EQ(Painter::GetLastPainterUsed(), &gone);
    }
    EXPECT_EQ(Painter::GetLastPainterUsed(), nullptr);
}

TEST_F(PainterTest, QuadsOfOneMaterialShareADrawThatOtherDrawsSplitAsEachSettingWould) {
    Painter painter;
    Material red;
    red.SetColor(Color(0xFFFF0000u));
    painter.SetMaterial(red);
    Quad(painter, 0);
    const int batches = g_batchFlushes;
    // An equal material keeps the quads: the sprite batch is drawn, not they.
    for (float x : {1.0f, 2.0f}) {
        Material same;
        same.SetColor(Color(0xFFFF0000u));
        painter.SetMaterial(same);
        Quad(painter, x);
    }
    EXPECT_TRUE(m_driver->draws.empty());
    EXPECT_EQ(g_batchFlushes, batches + 2);
    EXPECT_EQ(painter.GetVertexCount(), 12u);

    // Another draw comes after the quads of the settings before the last;
    // the last one's quad stays, its indices from 0.
    std::unique_ptr<Geometry> geometry(m_driver->CreateGeometry(0, 0, 0, 0, 0));
    geometry->SetIndexCount(3);
    std::unique_ptr<RenderJob> other(m_driver->CreateRenderJob());
    other->SetGeometry(geometry.get());
    m_driver->SubmitRenderJob(other.get());
    EXPECT_EQ(m_driver->draws, (std::vector<std::uint32_t>{12, 3}));
    EXPECT_EQ(painter.GetIndices(), (std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(painter.GetPositions()[0], 2.0f);
    EXPECT_EQ(Painter::GetLastPainterUsed(), &painter);
    // Nothing settled is left for the next one.
    m_driver->SubmitRenderJob(other.get());
    EXPECT_EQ(m_driver->draws, (std::vector<std::uint32_t>{12, 3, 3}));

    // Another material draws what is pending.
    painter.SetMaterial(Material());
    EXPECT_EQ(m_driver->draws, (std::vector<std::uint32_t>{12, 3, 3, 6}));
    EXPECT_EQ(painter.GetVertexCount(), 0u);
}

TEST_F(PainterTest, APainterDrawsBeforeItsSixteenBitIndicesWrap) {
    Painter painter;
    const std::uint32_t fullQuads = Painter::kMaxVertices / 4;
    for (std::uint32_t i = 0; i < fullQuads; ++i) Quad(painter, 0);
    EXPECT_TRUE(m_driver->draws.empty());
    EXPECT_EQ(painter.GetIndices().back(), 65535);
    Quad(painter, 0);
    EXPECT_EQ(m_driver->draws, (std::vector<std::uint32_t>{fullQuads * 6}));
    EXPECT_EQ(painter.GetVertexCount(), 4u);
    EXPECT_EQ(painter.GetIndices().front(), 0);
    EXPECT_EQ(Painter::GetLastPainterUsed(), &painter);
}

TEST(PainterWithoutDriver, DrawsNothingAndTriesItsSetUpAgainLater) {
    Painter painter;
    painter.DrawQuad(Vertex{}, Vertex{}, Vertex{}, Vertex{});
    painter.Flush();
    EXPECT_FALSE(painter.IsInitialised());
    EXPECT_EQ(painter.GetVertexCount(), 0u);  // dropped: there was nothing to draw them with
    EXPECT_EQ(Painter::GetLastPainterUsed(), nullptr);
}

}  // namespace
