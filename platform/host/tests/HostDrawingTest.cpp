// Frames drawn through the engine's driver inside the headless host, read
// back from the host's screenshot.

#include <gtest/gtest.h>
#include <stb_image.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/testing/ShellFakes.h"
#include "master_libs/Kesto/stream/MemoryStream.h"
#include "platform/host/ShellHost.h"
#include "renderer/Driver.h"
#include "renderer/GLES20DriverFactory.h"
#include "renderer/Material.h"
#include "renderer/Painter.h"
#include "renderer/TechniqueCache.h"
#include "renderer/Texture.h"
#include "renderer/TextureLayer.h"
#include "renderer/TextureLoader.h"

namespace shell_test {
namespace {

using kesto::String;
using kesto::core::Recti;
using kesto::video::Color;
using kesto::video::Material;
using kesto::video::Painter;
using Pixel = std::array<int, 4>;

constexpr int kWidth = 32;  // the framebuffer, portrait
constexpr int kHeight = 48;

// Draws, every frame, a red rectangle and a 2 x 2 texture (red, green over
// blue, white) through the quad painter in the given screen orientation.
class PainterApp : public RecordingApp {
public:
    PainterApp(std::shared_ptr<Log> log, int orientation)
        : RecordingApp(std::move(log)), m_orientation(orientation) {}
    // Everything that holds the texture goes before it.
    ~PainterApp() override {
        // Members are destroyed after this body has run, so without these resets the painter and
        // the materials would still exist when the loader drops its textures. The painter goes
        // first because the materials were handed to it.
        m_painter.reset();
        m_solid.reset();
        m_textured.reset();
        kesto::video::TextureLoader::ResetForTests();
        kesto::video::TechniqueCache::ResetForTests();
    }

    void Init() override {
        kesto::video::Driver* driver = kesto::System::GetDriver();
        ASSERT_NE(driver, nullptr);
        // Four RGBA bytes a pixel: 2 x 2 x 4 = 16 bytes, the length given to the stream. Being
        // static, they stay in place after Init returns, whatever the stream keeps of them.
        static const std::uint8_t pixels[16] = {255, 0, 0,   255, 0,   255, 0,   255,
                                                0,   0, 255, 255, 255, 255, 255, 255};
        auto* image = new kesto::video::RawImageInfo();
        image->width = 2;
        image->height = 2;
        image->pixelType = 18;
        m_pixels = std::make_unique<kesto::stream::MemoryStream>(pixels, 16, String("checker"));
        kesto::video::Texture* texture = kesto::video::TextureLoader::GetInstance()->CreateTexture(
            m_pixels.get(), String("main"), String("checker"), image, false);
        m_solid = std::make_unique<Material>();
        m_solid->SetTechnique(driver->GetSolidTechnique());
        m_textured = std::make_unique<Material>();
        m_textured->SetTechnique(driver->GetDefaultTechnique());
        kesto::video::TextureLayer& layer = m_textured->GetTextureLayer(0, 0);
        layer.SetTexture(texture);
        layer.filter = 0;
        m_painter = std::make_unique<Painter>();
    }

    // Present comes before the drawing, so a call shows what the call before it drew. A single
    // frame would leave the quads out of the screenshot.
    void Frame() override {
        kesto::System::GetImpl()->Present();
        kesto::video::Driver* driver = kesto::System::GetDriver();
        driver->SetOrientation(m_orientation);
        // The game draws in the turned picture's own coordinates, so orientations 1 and 3 swap the
        // sides: 48 x 32 instead of 32 x 48.
        driver->SetViewport(m_orientation == 0 ? Recti(0, 0, kWidth, kHeight) : Recti(0, 0, kHeight, kWidth));
        driver->BeginFrame();
        m_painter->SetMaterial(*m_solid);
        Quad(2, 3, 10, 9, 0xFFFF0000u);
        m_painter->SetMaterial(*m_textured);
        // Each of the 2 x 2 texels fills a 4 x 4 block of this 8 x 8 quad. The white vertex colour
        // leaves their colours unchanged.
        Quad(16, 16, 24, 24, 0xFFFFFFFFu);
        driver->EndFrame();
    }

private:
    // The corners go from (x0, y0) to (x0, y1), then across and back. The two numbers before the
    // colour are the texture coordinates, 0,0 at (x0, y0) and 1,1 at (x1, y1), so the texture's
    // first row lands at the smaller y.
    void Quad(float x0, float y0, float x1, float y1, std::uint32_t color) {
        using V = Painter::QuadVertex;
        m_painter->DrawQuad(V{x0, y0, 0, 0, 0, color}, V{x0, y1, 0, 0, 1, color}, V{x1, y1, 0, 1, 1, color},
                            V{x1, y0, 0, 1, 0, color});
    }

    int m_orientation;
    std::unique_ptr<Material> m_solid;
    std::unique_ptr<Material> m_textured;
    std::unique_ptr<Painter> m_painter;
    std::unique_ptr<kesto::stream::MemoryStream> m_pixels;
};

class HostDrawing : public ::testing::TestWithParam<int>, protected HostSandbox {
protected:
    void SetUp() override {
        StartSandbox();
        // As the program does before it runs the shell.
        kesto::System::SetDriverFactory(&kesto::video::GLES20DriverFactory::Instance());
    }
    void TearDown() override { StopSandbox(); }

    std::shared_ptr<Log> log = std::make_shared<Log>();
    app::ShellServices services;
};

TEST_P(HostDrawing, PainterQuadsLandWhereTheGamePutThem) {
    const int orientation = GetParam();
    app::HeadlessPlatform platform(folders, kWidth, kHeight);
    app::HostOptions options;
    options.frames = 2;  // the second frame shows what the first drew
    options.screenshotPath = scratch / "painted.png";
    app::ShellHost host(platform, services, options,
                        [this, orientation] { return std::make_unique<PainterApp>(log, orientation); });
    host.SetFramePacing(false);
    std::string message;
    ASSERT_EQ(host.Run(message), 0) << message;

    int width = 0, height = 0, channels = 0;
    unsigned char* data = stbi_load(options.screenshotPath.c_str(), &width, &height, &channels, 4);
    ASSERT_NE(data, nullptr);
    std::vector<unsigned char> pixels(data, data + width * height * 4);
    stbi_image_free(data);
    ASSERT_EQ(width, kWidth);
    ASSERT_EQ(height, kHeight);
    // The screenshot pixel (top row first) that shows the game's pixel (x, y).
    const auto at = [&](int x, int y) {
        // For (2, 3), orientation 1 gives px 3 and py 48 - 1 - 2 = 45, near the bottom left;
        // orientation 3 gives px 32 - 1 - 3 = 28 and py 2, near the top right.
        int px = x;
        int py = y;
        if (orientation == 1) {
            px = y;
            py = kHeight - 1 - x;
        } else if (orientation == 3) {
            px = kWidth - 1 - y;
            py = x;
        }
        const unsigned char* p = &pixels[(static_cast<std::size_t>(py) * kWidth + px) * 4];
        return Pixel{p[0], p[1], p[2], p[3]};
    };
    const Pixel red = {255, 0, 0, 255};
    EXPECT_EQ(at(2, 3), red);
    EXPECT_EQ(at(9, 8), red);
    // The rectangle spans x 2 to 9, so these points are one pixel outside it on either side. Only
    // red is checked, which leaves the rest of the background colour open.
    EXPECT_EQ(at(10, 8)[0], 0);
    EXPECT_EQ(at(1, 3)[0], 0);
    // Each point lies inside one texel's block, off its edges. A texture flipped or turned on its
    // quad would swap the colours.
    EXPECT_EQ(at(17, 17), red);
    EXPECT_EQ(at(22, 17), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(at(17, 22), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(at(22, 22), (Pixel{255, 255, 255, 255}));
}

// The mapping in the test handles just these three values; any other would be read as upright.
INSTANTIATE_TEST_SUITE_P(Orientations, HostDrawing, ::testing::Values(0, 1, 3));

}  // namespace
}  // namespace shell_test
