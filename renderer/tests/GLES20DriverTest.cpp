/*
 * Checks the driver's own state and the GL calls it sends, without submitting anything to draw.
 * The geometric tests set an orientation and a viewport, in that order, and compare recorded calls
 * or matrices with tables of expected values, because projection and scissor depend on both. The
 * light table is also tested alone, with no driver or GL context. The last test brings GL and the
 * shared state cache into the condition of a used frame and checks that EndFrame returns both to
 * their resting values.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "renderer/GLES20Driver.h"
#include "renderer/GLES20Geometry.h"
#include "renderer/GLES20RenderJob.h"
#include "renderer/GLES20StateCache.h"
#include "renderer/Light.h"
#include "renderer/LightTable.h"
#include "renderer/gl/GLCalls.h"
#include "renderer/testing/GLES20DriverFixture.h"
#include "renderer/testing/GLRecorder.h"

namespace {

using namespace kesto::video;
using kesto::String;
using kesto::core::Matrix4;
using kesto::core::Recti;
using test::GLRecorder;
using Calls = std::vector<std::string>;

class GLES20DriverTest : public test::GLES20DriverFixture {
protected:
    void SetUp() override { StartDriver(32, 48); }

    // Asks GL itself and not the driver's cache, so it can show whether the two agree. There is
    // room for one value, so pass only states that have a single one; a query such as the viewport
    // writes four.
    static gl::GLint Integer(gl::GLenum what) {
        gl::GLint value = 0;
        gl::GetIntegerv(what, &value);
        return value;
    }
};

// Where the 2D projection puts a pixel, in clip space.
std::pair<float, float> Clip(const Matrix4& p, float x, float y) {
    // The matrix is stored by columns, with the translation in elements 12 and 13. z is taken as 0
    // and w as 1, so no division is needed. For a width of 320, x = 320 gives 320 x 2 / 320 - 1 =
    // 1.
    return {p.M[0] * x + p.M[4] * y + p.M[12], p.M[1] * x + p.M[5] * y + p.M[13]};
}

TEST_F(GLES20DriverTest, TheFactoryMakesAnInitialisedDriverForTheWholeFramebuffer) {
    EXPECT_EQ(m_driver->GetArchitectureString(), String("GLES2.0"));
    EXPECT_EQ(m_driver->GetViewport(), Recti(0, 0, 32, 48));
    EXPECT_EQ(m_driver->GetOrientation(), 0);
    // The define has to be present before at() is called, which throws on a missing key.
    ASSERT_EQ(m_driver->GetDefines().count(String("SYSTEM_IOS")), 1u);
    EXPECT_EQ(m_driver->GetDefines().at(String("SYSTEM_IOS")), String(""));
    EXPECT_EQ(m_driver->GetMaxTextureUnits(), 8);  // the device had 8, whatever GL reports
    EXPECT_EQ(m_driver->GetMaxLights(), 8);
    ASSERT_NE(m_driver->GetQuad(), nullptr);
    // 16 bytes of position (four floats) and 8 bytes of texture coordinates (two floats) per
    // vertex.
    EXPECT_EQ(m_driver->GetQuad()->GetStride(), 24);
    // Dithering is on in a new GL context, so the 0 shows that the driver switched it off.
    EXPECT_EQ(Integer(gl::DITHER), 0);

    // Every extension word is known, in any letter case.
    const std::string extensions = reinterpret_cast<const char*>(gl::GetString(gl::EXTENSIONS));
    // The names are separated by spaces. With a single name find() returns npos, and substr() then
    // takes the whole string.
    const std::string first = extensions.substr(0, extensions.find(' '));
    ASSERT_FALSE(first.empty());
    std::string upper = first;
    // toupper() is undefined for negative values, hence the step through unsigned char.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(m_driver->HasExtension(upper.c_str()));
    EXPECT_FALSE(m_driver->HasExtension("GL_LARK_no_such_extension"));
    // The two must agree both ways: a limit above 1 exactly when the extension is there.
    EXPECT_EQ(m_driver->GetMaxAnisotropy() > 1.0f,
              m_driver->HasExtension("GL_EXT_texture_filter_anisotropic"));

    // A job without geometry or material cannot be prepared. The id 7 is there to show that the
    // failure overwrites the old id with -1 and does not leave it standing.
    GLES20RenderJob job;
    job.SetId(7);
    EXPECT_EQ(m_driver->PrepareRenderJob(&job), -1);
    EXPECT_EQ(job.GetId(), -1);
}

TEST_F(GLES20DriverTest, TheViewportBuildsThe2DProjectionForEachOrientation) {
    struct Case {
        int orientation;
        Recti viewport;
        Calls viewportCall;
        // Pixels of the game and where they land in clip space.
        std::vector<std::pair<std::pair<float, float>, std::pair<float, float>>> points;
    };
    // Upright, x scales by 2 / 320 and y by -2 / 480, so the top left pixel lands at (-1, 1). In
    // orientation 1 the game's y drives clip x and its x drives clip y: (480, 0) gives (0 - 1, 2 -
    // 1) = (-1, 1). Orientation 3 negates both, giving (1, -1). In both landscape cases the GL
    // viewport has width and height exchanged.
    const Case cases[] = {
        {0,
         Recti(0, 0, 320, 480),
         {GLRecorder::Call("Viewport", 0, 0, 320, 480)},
         {{{0, 0}, {-1, 1}}, {{320, 480}, {1, -1}}, {{160, 240}, {0, 0}}}},
        // Landscape: the game's 480 x 320 pixels on a 320 x 480 framebuffer.
        {1,
         Recti(0, 0, 480, 320),
         {GLRecorder::Call("Viewport", 0, 0, 320, 480)},
         {{{0, 0}, {-1, -1}}, {{480, 320}, {1, 1}}, {{480, 0}, {-1, 1}}}},
        {3,
         Recti(0, 0, 480, 320),
         {GLRecorder::Call("Viewport", 0, 0, 320, 480)},
         {{{0, 0}, {1, 1}}, {{480, 320}, {-1, -1}}, {{480, 0}, {1, -1}}}},
        // Orientation 2 keeps the plain scale.
        {2, Recti(0, 0, 320, 480), {GLRecorder::Call("Viewport", 0, 0, 320, 480)}, {{{160, 240}, {1, 1}}}},
        // A viewport without area is stored but not sent.
        {0, Recti(0, 0, 0, 480), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        m_driver->SetOrientation(c.orientation);
        // Created after SetOrientation, so the list holds just the calls that SetViewport makes.
        GLRecorder recorder(false);
        m_driver->SetViewport(c.viewport);
        EXPECT_EQ(recorder.Calls(), c.viewportCall);
        EXPECT_EQ(m_driver->GetViewport(), c.viewport);
        const Matrix4& p = m_driver->GetProj2D();
        // The depth scale and the last element are the same in each case, whatever the
        // orientation.
        EXPECT_FLOAT_EQ(p.M[10], -0.001f);
        EXPECT_FLOAT_EQ(p.M[15], 1.0f);
        for (const auto& point : c.points) {
            const auto clip = Clip(p, point.first.first, point.first.second);
            EXPECT_NEAR(clip.first, point.second.first, 1e-5);
            EXPECT_NEAR(clip.second, point.second.second, 1e-5);
        }
    }
}

TEST_F(GLES20DriverTest, ScissorRectanglesAreFlippedAndRotatedIntoFramebufferPixels) {
    struct Case {
        int orientation;
        Recti viewport;
        Recti rect;
        std::string call;
    };
    // A rectangle is left, top, right, bottom, while GL wants the lower left corner and a size.
    // Upright, (10, 20, 110, 70) starts at y = 480 - 70 = 410 and measures 100 x 50. In
    // orientation 1, (100, 20, 150, 60) exchanges its axes and becomes (20, 100) with 40 x 50. In
    // orientation 3 both axes also count from the far side: 320 - 10 = 310 and 480 - 10 = 470.
    // Orientation 2 mirrors x and keeps y.
    const Case cases[] = {
        {0, Recti(0, 0, 320, 480), Recti(10, 20, 110, 70), GLRecorder::Call("Scissor", 10, 410, 100, 50)},
        {1, Recti(0, 0, 480, 320), Recti(0, 0, 10, 10), GLRecorder::Call("Scissor", 0, 0, 10, 10)},
        {1, Recti(0, 0, 480, 320), Recti(100, 20, 150, 60), GLRecorder::Call("Scissor", 20, 100, 40, 50)},
        {3, Recti(0, 0, 480, 320), Recti(0, 0, 10, 10), GLRecorder::Call("Scissor", 310, 470, 10, 10)},
        {2, Recti(0, 0, 320, 480), Recti(0, 0, 10, 10), GLRecorder::Call("Scissor", 310, 0, 10, 10)},
    };
    for (const Case& c : cases) {
        m_driver->SetOrientation(c.orientation);
        m_driver->SetViewport(c.viewport);
        GLRecorder recorder(false);
        m_driver->SetScissor(c.rect);
        // The scissor test is still on from the previous case, yet Enable is expected again:
        // SetScissor sends it each time.
        EXPECT_EQ(recorder.Calls(), (Calls{c.call, GLRecorder::Call("Enable", gl::SCISSOR_TEST)}));
    }
    m_driver->SetOrientation(0);
    m_driver->SetViewport(Recti(0, 0, 320, 480));
    GLRecorder recorder(false);
    // The float form truncates toward zero.
    m_driver->SetScissor(kesto::core::Rectf(10.9f, 20.2f, 110.7f, 70.5f));
    m_driver->DisableScissor();
    // 10.9, 20.2, 110.7 and 70.5 become 10, 20, 110 and 70, so the call equals the one of the
    // first case in the table. Rounding would have moved three of the four edges.
    EXPECT_EQ(recorder.Calls(), (Calls{GLRecorder::Call("Scissor", 10, 410, 100, 50),
                                       GLRecorder::Call("Enable", gl::SCISSOR_TEST),
                                       GLRecorder::Call("Disable", gl::SCISSOR_TEST)}));
}

TEST_F(GLES20DriverTest, OrientationTurnsTheQuadsCoordinatesAndProjections) {
    const float* initial = m_driver->GetQuad()->GetTexCoords(0);
    m_driver->SetOrientation(0);
    // This compares addresses: orientation 0 on a fresh driver leaves the quad with the array it
    // already had.
    EXPECT_EQ(m_driver->GetQuad()->GetTexCoords(0), initial);
    m_driver->SetOrientation(1);
    const float* turned = m_driver->GetQuad()->GetTexCoords(0);
    // Four corners as u, v pairs, in the order of the quad's vertices.
    EXPECT_EQ(std::vector<float>(turned, turned + 8), (std::vector<float>{0, 1, 1, 1, 1, 0, 0, 0}));
    // An orientation outside 0..3 is stored and leaves the coordinates.
    m_driver->SetOrientation(5);
    EXPECT_EQ(m_driver->GetOrientation(), 5);
    EXPECT_EQ(m_driver->GetQuad()->GetTexCoords(0), turned);

    // 2D projections: rows swapped for landscape, then negated.
    Matrix4 source;
    // Each element holds its own index plus one, so a value found later tells which slot it came
    // from.
    for (int i = 0; i < 16; ++i) source.M[i] = static_cast<float>(i + 1);
    struct Case {
        int orientation;
        float row0;         // element 0 afterwards (old row 0 is 1, old row 1 is 2)
        float row1;         // element 1 afterwards
        float translation;  // element 12 afterwards (old 13, and 14 below it)
    };
    // In orientation 1 the first row becomes the negated second one: element 0 is -2 and element
    // 12 is -14, while element 1 takes the old 1. Orientation 2 negates both rows in place, and
    // orientation 3 exchanges them and negates the new second row.
    for (const Case& c : {Case{0, 1, 2, 13}, Case{1, -2, 1, -14}, Case{2, -1, -2, -13}, Case{3, 2, -1, 14}}) {
        m_driver->SetOrientation(c.orientation);
        // ApplyOrientation changes its argument in place, so each call works on a fresh copy.
        Matrix4 m = source;
        m_driver->ApplyOrientation(1, m);
        EXPECT_EQ(m.M[0], c.row0);
        EXPECT_EQ(m.M[1], c.row1);
        EXPECT_EQ(m.M[12], c.translation);
        // Element 2 belongs to the third row, which the turn leaves alone.
        EXPECT_EQ(m.M[2], 3);
        Matrix4 other = source;
        m_driver->ApplyOrientation(0, other);
        // Kind 0 is neither the 2D nor the perspective case, and the matrix comes back unchanged
        // in each orientation.
        EXPECT_EQ(other, source);
    }
    // Perspective: in landscape both scales grow by height / width.
    Matrix4 perspective;
    perspective.M[0] = 1.0f;
    perspective.M[5] = 2.0f;
    m_driver->SetOrientation(1);
    m_driver->SetViewport(Recti(0, 0, 480, 320));
    m_driver->ApplyOrientation(2, perspective);
    // Both elements are multiplied by 320 / 480: 2 becomes 1.333 and 1 becomes 0.667.
    EXPECT_NEAR(perspective.M[5], 2.0f * 320 / 480, 1e-5);
    EXPECT_NEAR(perspective.M[0], 1.0f * 320 / 480, 1e-5);
    m_driver->SetOrientation(0);
    // Upright, the same call leaves the matrix as it is.
    const Matrix4 before = perspective;
    m_driver->ApplyOrientation(2, perspective);
    EXPECT_EQ(perspective, before);
}

TEST_F(GLES20DriverTest, LightsFogAndScenes) {
    Light light;
    light.type = Light::TYPE_DIRECTIONAL;
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(m_driver->AddLight(light));
    // The table holds eight lights. A ninth is refused and the count stays at 8, and ClearLights
    // makes room for eight again.
    EXPECT_FALSE(m_driver->AddLight(light));
    EXPECT_EQ(m_driver->GetLights().GetCount(), 8);
    m_driver->ClearLights();
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(m_driver->AddLight(light));

    // Start and end are both 10, so the range is 0. Its inverse is then set to 1 instead of
    // dividing by zero. From 10 to 30 the inverse is 1 / 20 = 0.05.
    m_driver->SetFogParams(Color(0xFF102030u), 0.0f, 10.0f, 10.0f);
    EXPECT_EQ(m_driver->GetFogRange(), 0.0f);
    EXPECT_EQ(m_driver->GetFogRangeInv(), 1.0f);
    m_driver->SetFogParams(Color(0xFF102030u), 0.0f, 10.0f, 30.0f);
    EXPECT_FLOAT_EQ(m_driver->GetFogRangeInv(), 0.05f);
    // Setting the parameters does not switch the fog on; that takes SetFog.
    EXPECT_FALSE(m_driver->GetFog());
    m_driver->SetFog(true);
    EXPECT_TRUE(m_driver->GetFog());

    // Scenes do not nest. The refused second BeginScene leaves the first one open, so a single
    // EndScene closes it and the next one fails.
    EXPECT_TRUE(m_driver->BeginScene());
    EXPECT_FALSE(m_driver->BeginScene());
    EXPECT_TRUE(m_driver->EndScene());
    EXPECT_FALSE(m_driver->EndScene());

    // 12.25 and 0.25 are exact in binary, so plain equality is enough.
    m_driver->SetTime(12.25f);
    EXPECT_EQ(m_driver->GetTime(), 12.25f);
    EXPECT_EQ(m_driver->GetFracTime(), 0.25f);
}

TEST(LightTableTest, PackingSortsByKindAndVersionsOnlyRealChanges) {
    LightTable table;
    Light directional;
    directional.type = Light::TYPE_DIRECTIONAL;
    directional.direction = kesto::core::Vector3f(0, -1, 0);
    // A directional light is packed by its direction. The position is filled with nines so that a
    // mix-up of the two would show in the vectors below.
    directional.position = kesto::core::Vector3f(9, 9, 9);
    directional.diffuse = kesto::core::Vector3f(0.5f, 0.5f, 0.5f);
    Light point;
    point.type = 1;
    point.position = kesto::core::Vector3f(1, 2, 3);
    table.Add(directional);
    table.Add(point);
    // The point light sits between directional ones, so the packed arrays come out right only if
    // the lights are sorted by kind.
    table.Add(directional);
    table.Add(directional);
    table.Pack();
    const PackedLights& d = table.GetDirectional();
    EXPECT_EQ(d.count, 3);
    EXPECT_EQ(table.GetPoint().count, 1);
    EXPECT_EQ(d.vectors[2], kesto::core::Vector3f(0, -1, 0));
    EXPECT_EQ(table.GetPoint().vectors[0], kesto::core::Vector3f(1, 2, 3));
    // Unused slots up to the eighth get a zero vector and a white diffuse colour.
    for (int i = 3; i < 8; ++i) {
        EXPECT_EQ(d.vectors[i], kesto::core::Vector3f(0, 0, 0));
        EXPECT_EQ(d.diffuse[i], kesto::core::Vector3f(1, 1, 1));
    }

    // A change within 0.0005 leaves the version; a larger one moves it.
    const auto repack = [&](float diffuse) {
        table.Clear();
        directional.diffuse = kesto::core::Vector3f(diffuse, 0.5f, 0.5f);
        table.Add(directional);
        table.Add(point);
        table.Add(directional);
        table.Add(directional);
        table.Pack();
        return table.GetDirectional().version;
    };
    // Taken by value: d refers to the table's own data and would show the new version after the
    // next Pack.
    const std::uint32_t version = d.version;
    // 0.5001 differs from 0.5 by 0.0001 and counts as unchanged, while 0.51 is clearly past the
    // tolerance.
    EXPECT_EQ(repack(0.5001f), version);
    const std::uint32_t moved = repack(0.51f);
    EXPECT_GT(moved, version);
    // Packing again without a change does nothing.
    table.Pack();
    EXPECT_EQ(table.GetDirectional().version, moved);
}

TEST_F(GLES20DriverTest, EndFrameLeavesTheResetOpenGLState) {
    // EndFrame fails outside a frame, and BeginFrame fails inside one.
    EXPECT_FALSE(m_driver->EndFrame());
    ASSERT_TRUE(m_driver->BeginFrame());
    EXPECT_FALSE(m_driver->BeginFrame());

    // Leave what a frame leaves: a program, buffers, a texture on unit 0,
    // another unit active, depth and culling on.
    GLES20StateBlock& applied = GetAppliedState();
    const gl::GLuint program = gl::CreateProgram();
    gl::GLuint buffers[2];
    gl::GenBuffers(2, buffers);
    gl::GLuint texture = 0;
    gl::GenTextures(1, &texture);
    gl::BindBuffer(gl::ARRAY_BUFFER, buffers[0]);
    gl::BindBuffer(gl::ELEMENT_ARRAY_BUFFER, buffers[1]);
    gl::ActiveTexture(gl::TEXTURE0);
    gl::BindTexture(gl::TEXTURE_2D, texture);
    applied.units[0].texture = texture;
    gl::ActiveTexture(gl::TEXTURE3);
    applied.activeUnit = 3;
    gl::Enable(gl::DEPTH_TEST);
    gl::Enable(gl::CULL_FACE);
    gl::DepthMask(1);

    const std::uint32_t frames = m_driver->GetFrameCount();
    EXPECT_TRUE(m_driver->EndFrame());
    // The refused EndFrame above came before the first reading, so this counts the one successful
    // call.
    EXPECT_EQ(m_driver->GetFrameCount(), frames + 1);
    EXPECT_EQ(Integer(gl::CURRENT_PROGRAM), 0);
    EXPECT_EQ(Integer(gl::ARRAY_BUFFER_BINDING), 0);
    EXPECT_EQ(Integer(gl::ELEMENT_ARRAY_BUFFER_BINDING), 0);
    EXPECT_EQ(Integer(gl::ACTIVE_TEXTURE), static_cast<gl::GLint>(gl::TEXTURE0));
    // GL answers for the active unit, so this speaks for unit 0 only because the line before found
    // that unit active.
    EXPECT_EQ(Integer(gl::TEXTURE_BINDING_2D), 0);
    EXPECT_EQ(Integer(gl::DEPTH_TEST), 0);
    EXPECT_EQ(Integer(gl::CULL_FACE), 0);
    // GL ignores a depth clear while the depth mask is off, so whoever clears depth next has to
    // turn the mask on first.
    EXPECT_EQ(Integer(gl::DEPTH_WRITEMASK), 0);
    // The cache knows it.
    EXPECT_EQ(applied.activeUnit, 0u);
    EXPECT_EQ(applied.units[0].texture, 0u);
    // The requested state must follow the applied one, or the next comparison of the two would
    // bind the old texture again.
    EXPECT_EQ(GetRequestedState().units[0].texture, 0u);
    EXPECT_EQ(applied.arrayBuffer, 0u);
    EXPECT_FALSE(m_driver->EndFrame());

    gl::DeleteProgram(program);
    gl::DeleteBuffers(2, buffers);
    gl::DeleteTextures(1, &texture);
}

}  // namespace
