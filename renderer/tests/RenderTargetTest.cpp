/*
 * Checks the life of a GLES20RenderTarget: reading it from XML, creating its textures and buffers,
 * clearing on bind, sampling the result, and surviving suspend and resume. ReadTarget yields a
 * target that is already created but unknown to the driver; the suspend test registers its own.
 * The fixture supplies the driver, whose viewport, extensions and frame counter decide sizes,
 * depth storage and clearing. GLRecorder lets tests count the OpenGL calls a bind makes.
 */
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <string>

#include "renderer/testing/GLRecorder.h"
#include "renderer/testing/ResourceTestSupport.h"

namespace {

using namespace kesto::video;
using kesto::String;
using test::GLRecorder;
using test::GLResourceTest;
using test::TextureSampler;

// A target read from one "target" element, not registered with the driver.
std::unique_ptr<GLES20RenderTarget> ReadTarget(const std::string& xml, bool* ok = nullptr) {
    // LoadXml both reads the element and creates the target, so the result can be bound without a
    // further step. The caller owns it.
    TiXmlDocument document;
    document.Parse(xml.c_str());
    auto target = std::make_unique<GLES20RenderTarget>();
    const bool read = target->LoadXml(document.FirstChildElement("target"));
    if (ok != nullptr) *ok = read;
    return target;
}

// The texture sides are the target sides rounded up to powers of two: 300 by 200 needs 512 by 256,
// and 20 by 5 needs 32 by 8. Format and clear letters match in any case, the unknown format word
// "x" is ignored, and without a clear attribute both colour and depth are cleared.
TEST_F(GLResourceTest, TargetsReadTheirSizeFormatAndClearing) {
    const struct {
        const char* xml;
        int width, height, textureWidth, textureHeight;
        bool color, depth, clearColor, clearDepth;
    } cases[] = {
        {R"(<target name="a" format="t8888 d16" width="300" height="200"/>)", 300, 200, 512, 256, true, true,
         true, true},
        // Height is read only with a width; a side of 0 takes the viewport's.
        {R"(<target name="b" format="T8888" height="10"/>)", 64, 64, 64, 64, true, false, true, true},
        {R"(<target name="c" format="" clear="c"/>)", 64, 64, 64, 64, true, true, true, false},
        {R"(<target name="d" format="t565 D16 x" clear="" width="20" height="5"/>)", 20, 5, 32, 8, true, true,
         false, false},
        {R"(<target name="e" format="t4444" clear="CD" screenRatio="0.5"/>)", 32, 32, 32, 32, true, false,
         true, true},
    };
    for (const auto& c : cases) {
        bool ok = false;
        auto target = ReadTarget(c.xml, &ok);
        ASSERT_TRUE(ok) << c.xml;
        EXPECT_TRUE(target->IsCreated()) << c.xml;
        EXPECT_EQ(target->GetWidth(), c.width) << c.xml;
        EXPECT_EQ(target->GetHeight(), c.height) << c.xml;
        EXPECT_EQ(target->GetTextureWidth(), c.textureWidth) << c.xml;
        EXPECT_EQ(target->GetTextureHeight(), c.textureHeight) << c.xml;
        // The inverse belongs to the padded texture, not the target: for a width of 300 it is
        // 1/512.
        EXPECT_FLOAT_EQ(target->GetInvTextureWidth(), 1.0f / c.textureWidth) << c.xml;
        EXPECT_EQ(target->HasColor(), c.color) << c.xml;
        EXPECT_EQ(target->HasDepth(), c.depth) << c.xml;
        EXPECT_EQ(target->GetClearColorFlag(), c.clearColor) << c.xml;
        EXPECT_EQ(target->GetClearDepthFlag(), c.clearDepth) << c.xml;
        // ASSERT stops the test here, because the next lines dereference the texture.
        ASSERT_NE(target->GetColorTexture(), nullptr);
        EXPECT_EQ(target->GetColorTexture()->GetSize()[0], static_cast<std::uint32_t>(c.textureWidth));
        EXPECT_FALSE(target->GetColorTexture()->IsHeaderValid());
        EXPECT_NE(target->GetFramebuffer(), 0u);
    }
}

// A screen ratio overrides the explicit size, so the 7 by 7 is ignored. Half of 1024 by 768 is 512
// by 384, and only the height needs padding, from 384 to 512.
TEST_F(GLResourceTest, ScreenRatioScalesTheViewport) {
    driver->SetViewport(kesto::core::Recti(0, 0, 1024, 768));
    auto target =
        ReadTarget(R"(<target name="half" format="t8888" screenRatio="0.5" width="7" height="7"/>)");
    EXPECT_EQ(target->GetWidth(), 512);
    EXPECT_EQ(target->GetHeight(), 384);
    EXPECT_EQ(target->GetTextureWidth(), 512);
    EXPECT_EQ(target->GetTextureHeight(), 512);
}

TEST_F(GLResourceTest, TargetElementsWithoutNameOrFormatAreRefused) {
    bool ok = true;
    ReadTarget(R"(<target format="t8888"/>)", &ok);
    EXPECT_FALSE(ok);
    ReadTarget(R"(<target name="x"/>)", &ok);
    EXPECT_FALSE(ok);
    // Another version is skipped: the target stays the screen-like object it was made as.
    auto skipped = ReadTarget(R"(<target version="7" name="x" format="t8888"/>)", &ok);
    // A skipped version still returns true, unlike a render state, which reports false. Callers
    // have to ask IsCreated to learn whether anything was made.
    EXPECT_TRUE(ok);
    EXPECT_FALSE(skipped->IsCreated());
    EXPECT_EQ(skipped->GetName(), String("default"));
    EXPECT_EQ(skipped->GetFormat(), "565_D16");
}

TEST_F(GLResourceTest, DepthIsATextureWhenTheDeviceHasDepthTextures) {
    auto withoutExtension = ReadTarget(R"(<target name="a" format="t8888 d16" width="16" height="16"/>)");
    EXPECT_EQ(withoutExtension->GetDepthTexture(), nullptr);
    EXPECT_NE(withoutExtension->GetDepthRenderbuffer(), 0u);

    // The extension is looked up when a target is created, so it must be inserted before the
    // second read. Depth then lives in a texture instead of a renderbuffer, never in both.
    driver->extensions.insert("GL_OES_depth_texture");
    auto withExtension = ReadTarget(R"(<target name="b" format="t8888 d16" width="16" height="16"/>)");
    ASSERT_NE(withExtension->GetDepthTexture(), nullptr);
    EXPECT_EQ(withExtension->GetDepthRenderbuffer(), 0u);
    EXPECT_EQ(withExtension->GetDepthTexture()->filter, TEXTURE_FILTER_POINT);
}

TEST_F(GLResourceTest, TargetsClearOncePerFrameWhileBound) {
    auto a = ReadTarget(R"(<target name="a" format="t8888" width="16" height="16" color="FF00FF00"/>)");
    auto b = ReadTarget(R"(<target name="b" format="t8888" width="16" height="16"/>)");
    // Created after both targets, so the calls made while loading them are not counted.
    GLRecorder recorder;
    EXPECT_TRUE(a->Bind(false));
    // Binding the bound target again in the same frame succeeds but makes no further clear,
    // viewport or framebuffer call.
    EXPECT_TRUE(a->Bind(false));
    EXPECT_EQ(recorder.Count("Clear"), 1u);
    EXPECT_EQ(recorder.Count("Viewport"), 1u);
    EXPECT_EQ(recorder.Count("BindFramebuffer"), 1u);
    // Binding A, B, then A again clears A twice.
    b->Bind(false);
    a->Bind(false);
    EXPECT_EQ(recorder.Count("Clear"), 3u);
    // A new frame clears again; forcing clears at once.
    NextFrame();
    a->Bind(false);
    a->Bind(true);
    // Three clears so far, one for the new frame and one forced, make five. The framebuffer count
    // stays at three because A remained bound across the frame change.
    EXPECT_EQ(recorder.Count("Clear"), 5u);
    EXPECT_EQ(recorder.Count("BindFramebuffer"), 3u);
    EXPECT_EQ(a->GetLastClearedFrame(), static_cast<std::int32_t>(driver->GetFrameCount()));
}

TEST_F(GLResourceTest, WhatATargetHoldsIsSampledFromItsColourTexture) {
    auto target =
        ReadTarget(R"(<target name="rt" format="t8888" width="8" height="8" color="FFFF8000" clear="c"/>)");
    GLRecorder recorder;
    target->Bind(false);
    // With clear "c" the mask holds the colour bit alone, and the clear is the last call the bind
    // makes.
    EXPECT_EQ(recorder.Calls().back(), GLRecorder::Call("Clear", gl::COLOR_BUFFER_BIT));
    EXPECT_EQ(test::ReadPixel(3, 3), 0xFFFF8000u);

    // Back on the screen, a pass samples the target's texture.
    driver->GetDefaultRenderTarget()->Bind(false);
    TextureSampler sampler;
    Texture* colour = target->GetColorTexture();
    colour->filter = TEXTURE_FILTER_POINT;
    colour->Bind(0);
    EXPECT_EQ(sampler.Texel(0, 0, 8, 8), 0xFFFF8000u);
}

TEST_F(GLResourceTest, SuspendReleasesTargetsAndResumeMakesThemAgain) {
    // The unique_ptr gives up ownership because this test deletes the target itself at the end.
    auto* target = ReadTarget(R"(<target name="rt" format="t565 d16" width="8" height="8"/>)").release();
    driver->AddRenderTarget(target);
    const std::uint32_t screen =
        static_cast<GLES20RenderTarget*>(driver->GetDefaultRenderTarget())->GetFramebuffer();

    EXPECT_TRUE(driver->Suspend());
    EXPECT_EQ(target->GetFramebuffer(), 0u);
    EXPECT_EQ(target->GetDepthRenderbuffer(), 0u);
    EXPECT_FALSE(target->GetColorTexture()->IsLoaded());
    // Suspending drops the OpenGL objects but keeps the target marked as created, which goes with
    // Resume building them again at the same size.
    EXPECT_TRUE(target->IsCreated());

    EXPECT_TRUE(driver->Resume());
    EXPECT_NE(target->GetFramebuffer(), 0u);
    EXPECT_NE(target->GetDepthRenderbuffer(), 0u);
    EXPECT_TRUE(target->GetColorTexture()->IsLoaded());
    EXPECT_EQ(target->GetWidth(), 8);
    // The screen's framebuffer is not the target's to delete.
    EXPECT_EQ(static_cast<GLES20RenderTarget*>(driver->GetDefaultRenderTarget())->GetFramebuffer(), screen);

    // Destroy, unlike Suspend, also ends the created state and drops the colour texture, so
    // texture pointers obtained earlier must not be used afterwards.
    target->Destroy();
    EXPECT_FALSE(target->IsCreated());
    EXPECT_EQ(target->GetColorTexture(), nullptr);
    delete target;
    // The driver must not keep a pointer to the deleted target, so a lookup by name finds nothing.
    EXPECT_EQ(driver->FindRenderTarget(String("rt")), nullptr);
}

}  // namespace
