/*
 * Draws small frames through a real driver and judges them mainly by pixels read back from a 32 x
 * 48 framebuffer. The fixture starts the driver, owns the painter and remembers the orientation,
 * so that a pixel lookup can undo the turn the driver applied. Quads go in through the painter or
 * as render jobs that the driver sorts into queues, and pixels are read after EndFrame. One test
 * also counts GL calls to see which uniforms are sent again, and the last sends the painter's
 * image through two offscreen effect steps.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "master_libs/Kesto/stream/MemoryStream.h"
#include "renderer/EffectNode.h"
#include "renderer/GLES20Driver.h"
#include "renderer/GLES20Geometry.h"
#include "renderer/GLES20RenderJob.h"
#include "renderer/Material.h"
#include "renderer/Painter.h"
#include "renderer/RenderState.h"
#include "renderer/RenderTarget.h"
#include "renderer/RenderTechnique.h"
#include "renderer/TechniqueCache.h"
#include "renderer/Texture.h"
#include "renderer/TextureLayer.h"
#include "renderer/TextureLoader.h"
#include "renderer/gl/GLCalls.h"
#include "renderer/testing/GLES20DriverFixture.h"
#include "renderer/testing/GLRecorder.h"

namespace {

using namespace kesto::video;
using kesto::String;
using kesto::core::Recti;
using test::GLRecorder;
using Vertex = Painter::QuadVertex;
using Pixel = std::array<int, 4>;

constexpr int kWidth = 32;  // the framebuffer, portrait
constexpr int kHeight = 48;

const Pixel kBlack = {0, 0, 0, 0};  // the default target's clear colour
const Pixel kRed = {255, 0, 0, 255};
const Pixel kGreen = {0, 255, 0, 255};
const Pixel kBlue = {0, 0, 255, 255};
const Pixel kWhite = {255, 255, 255, 255};

class FirstFrame : public test::GLES20DriverFixture {
protected:
    void SetUp() override { StartDriver(kWidth, kHeight); }
    // The painter is dropped before the base class's teardown; left to its own destructor it would
    // go only with the test object, after the whole of TearDown. The loader, technique cache and
    // material state are shared by the process, so they are reset for the next test.
    void TearDown() override {
        m_painter.reset();
        test::GLES20DriverFixture::TearDown();
        TextureLoader::ResetForTests();
        TechniqueCache::ResetForTests();
        Material::ResetForTests();
    }

    // Orientation and the game's viewport: 0 portrait, 1 and 3 landscape.
    void Orient(int orientation) {
        // The orientation goes in before the viewport, because SetViewport builds the projection
        // for the orientation then in force. In landscape the game sees 48 x 32 pixels, so width
        // and height change places.
        m_orientation = orientation;
        m_driver->SetOrientation(orientation);
        m_driver->SetViewport(orientation == 0 ? Recti(0, 0, kWidth, kHeight) : Recti(0, 0, kHeight, kWidth));
    }

    // The framebuffer pixel that shows the game's pixel (x, y), y down.
    Pixel At(int x, int y) const {
        // glReadPixels counts rows from the bottom, so in portrait y is flipped: the game's (2, 3)
        // is framebuffer pixel (2, 44). In orientation 1 the game's x runs up the framebuffer and
        // y runs right, giving (3, 2). In orientation 3 both run the other way, giving (28, 45).
        int fx = x;
        int fy = kHeight - 1 - y;
        if (m_orientation == 1) {
            fx = y;
            fy = x;
        } else if (m_orientation == 3) {
            fx = kWidth - 1 - y;
            fy = kHeight - 1 - x;
        }
        std::uint8_t rgba[4] = {};
        gl::ReadPixels(fx, fy, 1, 1, gl::RGBA, gl::UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }

    // The corners go from top left to bottom left, bottom right and top right, with v growing
    // downward, so a texture's first row lands on the y0 edge. The x1 and y1 edges are exclusive:
    // 2 to 10 covers pixels 2 to 9. The colour is read as 0xAARRGGBB.
    static void Rect(Painter& painter, float x0, float y0, float x1, float y1, std::uint32_t color) {
        painter.DrawQuad(Vertex{x0, y0, 0, 0, 0, color}, Vertex{x0, y1, 0, 0, 1, color},
                         Vertex{x1, y1, 0, 1, 1, color}, Vertex{x1, y0, 0, 1, 0, color});
    }

    // A 2 x 2 texture: red, green on the first row; blue, white on the second.
    Texture* Checker() {
        // Four bytes per texel, in the order red, green, blue, alpha. Static, so the bytes stay
        // valid for the stream, which lives on after this call.
        static const std::uint8_t pixels[16] = {255, 0, 0,   255, 0,   255, 0,   255,
                                                0,   0, 255, 255, 255, 255, 255, 255};
        auto* image = new RawImageInfo();
        image->width = 2;
        image->height = 2;
        image->pixelType = 18;
        // Held in a member because the loader is given a raw pointer. The stream then lives until
        // the test object is destroyed, after TearDown has reset the loader.
        m_pixels = std::make_unique<kesto::stream::MemoryStream>(pixels, 16, String("checker"));
        return TextureLoader::GetInstance()->CreateTexture(m_pixels.get(), String("main"), String("checker"),
                                                           image, false);
    }

    // The material's colour and the vertex colour both act on the result, so the tests keep one of
    // them white and let the other show.
    Material Solid(std::uint32_t color) {
        Material m;
        m.SetTechnique(m_driver->GetSolidTechnique());
        m.SetColor(Color(color));
        return m;
    }

    // Made while the test object is constructed, before SetUp starts the driver, so the Painter
    // constructor must not need one.
    std::unique_ptr<Painter> m_painter = std::make_unique<Painter>();
    std::unique_ptr<kesto::stream::MemoryStream> m_pixels;
    int m_orientation = 0;
};

TEST_F(FirstFrame, SolidAndTexturedQuadsLandWhereTheGamePutThemInEveryOrientation) {
    Texture* checker = Checker();
    ASSERT_NE(checker, nullptr);
    Material textured;
    textured.SetTechnique(m_driver->GetDefaultTechnique());
    // Layer (0, 0) is taken by reference below, so the test stops here if the technique did not
    // bring exactly one layer.
    ASSERT_EQ(textured.GetTextureLayerCount(0), 1u);
    TextureLayer& layer = textured.GetTextureLayer(0, 0);
    layer.SetTexture(checker);
    layer.filter = 0;
    layer.wrapS = layer.wrapT = 1;

    for (int orientation : {0, 1, 3}) {
        SCOPED_TRACE(orientation);
        Orient(orientation);
        ASSERT_TRUE(m_driver->BeginFrame());
        // The test calls no Flush: quads still pending at the change of material or at the end of
        // the frame must have been drawn when EndFrame returns.
        m_painter->SetMaterial(Solid(0xFFFFFFFFu));
        Rect(*m_painter, 2, 3, 10, 9, 0xFFFF0000u);
        Rect(*m_painter, 12, 3, 14, 5, 0xFF0000FFu);
        m_painter->SetMaterial(textured);
        Rect(*m_painter, 16, 16, 24, 24, 0xFFFFFFFFu);
        ASSERT_TRUE(m_driver->EndFrame());

        // The quad from (2, 3) to (10, 9) is probed at its first and last pixel and just outside
        // its left and right edges, so a shift by one pixel in any direction fails.
        EXPECT_EQ(At(2, 3), kRed);
        EXPECT_EQ(At(9, 8), kRed);
        EXPECT_EQ(At(10, 8), kBlack);
        EXPECT_EQ(At(1, 3), kBlack);
        EXPECT_EQ(At(13, 4), kBlue);
        // The texture upright: its first row on top, its first texel on the left.
        EXPECT_EQ(At(17, 17), kRed);
        // Each texel covers 4 x 4 pixels of the 8 x 8 quad. The pixel centre 17.5 falls at (17.5 -
        // 16) / 8 = 0.19, in the first texel, and 22.5 falls at 0.81, in the second.
        EXPECT_EQ(At(22, 17), kGreen);
        EXPECT_EQ(At(17, 22), kBlue);
        EXPECT_EQ(At(22, 22), kWhite);
        EXPECT_EQ(At(25, 20), kBlack);
    }
}

TEST_F(FirstFrame, QueuesDrawBackgroundOpaqueThenTransparentFarToNear) {
    Orient(0);
    // Geometry and job are handed addresses, so what they refer to sits beside them in one heap
    // object. The vector of pointers can then grow without moving any of it.
    struct Job {
        std::unique_ptr<Geometry> geometry;
        GLES20RenderJob job;
        Material material;
        float positions[16];
        std::uint32_t colors[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
        std::uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    };
    std::vector<std::unique_ptr<Job>> jobs;
    // A quad over the pixels (x0, y0) to (x1, y1), `distance` from the camera.
    const auto add = [&](float x0, float y0, float x1, float y1, Material material, float distance) {
        auto j = std::make_unique<Job>();
        const float p[16] = {x0, y0, 0, 0, x0, y1, 0, 0, x1, y1, 0, 0, x1, y0, 0, 0};
        std::copy(p, p + 16, j->positions);
        j->geometry.reset(m_driver->CreateGeometry(1, 1, 1, 1, 1));
        Geometry& g = *j->geometry;
        g.SetArrays(Geometry::ARRAY_POSITIONS | Geometry::ARRAY_COLORS);
        g.SetVertexCount(4);
        g.SetPositions(j->positions);
        g.SetColors(j->colors);
        g.SetIndexCount(6);
        g.SetIndices(j->indices);
        g.Commit();
        // Copied into the heap object first, since SetMaterial takes an address and the parameter
        // is gone when the lambda returns.
        j->material = material;
        j->job.SetGeometry(&g);
        j->job.SetMaterial(&j->material);
        j->job.SetPosition(kesto::core::Vector3f(0, 0, distance));
        jobs.push_back(std::move(j));
        // This points into the heap object and not into the vector, so it stays valid when later
        // jobs are added.
        return &jobs.back()->job;
    };
    const auto blended = [&](std::uint32_t color, bool background) {
        Material m = Solid(color);
        // The factors give source x alpha + destination x (1 - alpha). The flag moves the job into
        // the blended queue that is drawn before the opaque one, where the background belongs.
        RenderState* state = m.GetRenderState(0);
        state->SetBlending(true);
        state->SetBlendFactors(BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA);
        if (background) state->SetFlag(RenderState::FLAG_SECOND_BLEND_QUEUE);
        return m;
    };

    ASSERT_TRUE(m_driver->BeginFrame());
    // Submitted in the reverse of their drawing order.
    RenderJob* halfRed = add(0, 0, 16, 16, blended(0x80FF0000u, false), 5);
    RenderJob* halfGreen = add(0, 0, 16, 8, blended(0x8000FF00u, false), 10);
    RenderJob* blue = add(8, 0, 16, 24, Solid(0xFF0000FFu), 0);
    RenderJob* background = add(8, 16, 24, 24, blended(0x80FFFFFFu, true), 0);
    // Submitted as red, green, blue, background, these must come out as background, blue, green
    // (distance 10), red (distance 5). The driver is given plain pointers, so the jobs vector has
    // to outlive the flush.
    for (RenderJob* job : {halfRed, halfGreen, blue, background}) m_driver->SubmitRenderJob(job);
    m_driver->FlushRenderJobs();
    ASSERT_TRUE(m_driver->EndFrame());

    // Red alone, over the cleared target (alpha blends by the same factors).
    EXPECT_EQ(At(2, 12), (Pixel{128, 0, 0, 64}));
    // Green (farther) first, red over it.
    const Pixel redOverGreen = At(2, 2);
    // Alpha 0x80 is 128 / 255 = 0.502. Green leaves 128, and red drawn over it lets 0.498 of that
    // through, about 64. The other order would give 64 for red and 128 for green.
    EXPECT_NEAR(redOverGreen[0], 128, 1);
    EXPECT_NEAR(redOverGreen[1], 64, 1);
    // Opaque blue before the transparent ones.
    const Pixel redOverBlue = At(12, 12);
    // Red adds 128 and lets 0.498 of the blue through, which is 127. An opaque quad drawn after
    // the red one would have covered it.
    EXPECT_NEAR(redOverBlue[0], 128, 1);
    EXPECT_NEAR(redOverBlue[2], 127, 1);
    EXPECT_EQ(At(12, 20), kBlue);  // over the background quad, drawn first
    EXPECT_NEAR(At(20, 20)[0], 128, 1);
}

TEST_F(FirstFrame, AFrameThatRepeatsSendsNoUniformAgain) {
    Orient(0);
    Material red = Solid(0xFFFF0000u);
    const auto frame = [&](const Material& material) {
        m_driver->BeginFrame();
        m_painter->SetMaterial(material);
        Rect(*m_painter, 0, 0, 8, 8, 0xFFFFFFFFu);
        m_driver->EndFrame();
    };
    // The first frame sends the uniforms once. The recorder is created after it and so counts the
    // second frame alone.
    frame(red);
    GLRecorder recorder;
    frame(red);
    EXPECT_EQ(recorder.Count("DrawElements"), 1u);
    EXPECT_EQ(recorder.Count("UseProgram"), 2u);  // the frame's first draw, and the reset at its end
    for (const char* upload : {"Uniform1i", "Uniform1f", "Uniform3fv", "Uniform4fv", "UniformMatrix4fv"}) {
        EXPECT_EQ(recorder.Count(upload), 0u) << upload;
    }
    // Uniform values belong to the program object and survive while no program is in use, so the
    // colour is right without a new upload.
    EXPECT_EQ(At(4, 4), kRed);

    // What changes is sent: the projection rows, the material colour.
    recorder.Clear();
    // Halving the viewport doubles the projection's x scale from 2 / 32 to 2 / 16. With the new
    // colour that makes two changes, and one upload for each.
    m_driver->SetViewport(Recti(0, 0, kWidth / 2, kHeight / 2));
    frame(Solid(0xFF00FF00u));
    EXPECT_EQ(recorder.Count("Uniform3fv"), 1u);
    EXPECT_EQ(recorder.Count("Uniform4fv"), 1u);
}

// A full-screen pass reading the previous step's image; its texture is larger
// than the image (a power of two), hence the ratio.
std::string EffectTechnique(const char* name, const char* expression) {
    // The expression becomes the value of gl_FragColor and may use c, the texel read from the
    // previous image. Positions pass through as clip coordinates, so the mesh itself has to span
    // -1 to 1 to fill the target. A 32 x 48 image in a power-of-two texture needs 32 x 64, a ratio
    // of (1, 0.75): uv.y = 1 then samples at 0.75, where the image ends.
    return std::string("<technique name=\"") + name +
           "\"><pass name=\"p\" type=\"auto\">"
           "<attributes><var name=\"inPos\" val=\"mesh.positions\"/><var name=\"inUV0\" "
           "val=\"mesh.uv0\"/></attributes>"
           "<uniforms><var name=\"ratio\" val=\"rendertargetratio.previous\"/></uniforms>"
           "<samplers><var name=\"source\" val=\"previous\"/></samplers>"
           "<renderstate><culling val=\"false\"/><depthTest val=\"false\"/><depthWrite "
           "val=\"false\"/></renderstate>"
           "<shader><vshader>attribute vec4 inPos; attribute vec2 inUV0; varying mediump vec2 uv;"
           "void main() { uv = inUV0; gl_Position = vec4(inPos.xy, 0.0, 1.0); }</vshader>"
           "<fshader>uniform lowp sampler2D source; uniform mediump vec2 ratio; varying mediump vec2 uv;"
           "void main() { lowp vec4 c = texture2D(source, uv * ratio); gl_FragColor = " +
           expression + "; }</fshader></shader></pass></technique>";
}

TEST_F(FirstFrame, ATwoStepEffectChainPassesItsImageThroughTheOffscreenTargets) {
    Orient(0);
    RenderTechnique invert;
    ASSERT_EQ(invert.LoadFromText(EffectTechnique("invert", "vec4(1.0 - c.rgb, 1.0)")), 0);
    RenderTechnique swap;
    ASSERT_EQ(swap.LoadFromText(EffectTechnique("swap", "vec4(c.b, c.g, c.r, 1.0)")), 0);
    Material first;
    first.SetTechnique(&invert);
    Material second;
    second.SetTechnique(&swap);
    // The nodes are linked by address, so the last one has to exist before the head, and nodes,
    // materials and techniques must live until EndEffects.
    EffectNode last{&second, "t8888", nullptr};
    EffectNode head{&first, "t8888", &last};

    ASSERT_TRUE(m_driver->BeginFrame());
    m_driver->BeginEffects(&head, Recti(0, 0, kWidth, kHeight));
    // While the chain is open, the current target is the first offscreen one and no longer the
    // default target.
    EXPECT_EQ(m_driver->GetCrtRenderTarget(), m_driver->GetEffectTarget(0));
    m_painter->SetMaterial(Solid(0xFFFFFFFFu));
    Rect(*m_painter, 0, 0, 16, 48, 0xFFFF0000u);
    // The pending quad has to reach the offscreen target before EndEffects runs the steps and
    // makes the default target current again.
    m_painter->Flush();
    m_driver->EndEffects();
    EXPECT_EQ(m_driver->GetCrtRenderTarget(), m_driver->GetDefaultRenderTarget());
    ASSERT_TRUE(m_driver->EndFrame());

    // Red, inverted to cyan, swapped to yellow; black, inverted to white, stays white.
    EXPECT_EQ(At(4, 20), (Pixel{255, 255, 0, 255}));
    // Either step missing would show in the left pixel: without the swap it would stay cyan, and
    // without the inversion red would turn blue.
    EXPECT_EQ(At(24, 20), kWhite);
    // Both steps drew into a target of its own.
    ASSERT_NE(m_driver->GetEffectTarget(0)->GetColorTexture(), nullptr);
    ASSERT_NE(m_driver->GetEffectTarget(1)->GetColorTexture(), nullptr);
    EXPECT_TRUE(m_driver->IsSortingByProgram());
}

}  // namespace
