/*
 * Runs the GL ES 2.0 driver on a 16 by 16 framebuffer and checks what it draws, by reading pixels
 * back and counting GL calls, and what it sets up or resolves by name. Most tests build a
 * technique from XML text, put it in a material, wrap that with the fixture's quad in a job and
 * submit it; flushing the queue then makes the draw calls. The fixture owns the geometry,
 * techniques and streams handed out as raw pointers, and its TearDown releases them and the shared
 * caches in a set order around the driver's end.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "master_libs/Kesto/core/Quaternion.h"
#include "master_libs/Kesto/scene/Node.h"
#include "master_libs/Kesto/stream/MemoryStream.h"
#include "renderer/EffectNode.h"
#include "renderer/GLES20Driver.h"
#include "renderer/GLES20RenderJob.h"
#include "renderer/Geometry.h"
#include "renderer/Material.h"
#include "renderer/Painter.h"
#include "renderer/RenderState.h"
#include "renderer/RenderTarget.h"
#include "renderer/RenderTechnique.h"
#include "renderer/ShaderData.h"
#include "renderer/TechniqueCache.h"
#include "renderer/Texture.h"
#include "renderer/TextureLayer.h"
#include "renderer/TextureLoader.h"
#include "renderer/gl/GLCalls.h"
#include "renderer/testing/FakeDriver.h"
#include "renderer/testing/GLES20DriverFixture.h"
#include "renderer/testing/GLRecorder.h"

namespace {

using namespace kesto::video;
using kesto::String;
using kesto::core::Recti;
using kesto::core::Vector3f;
using test::GLRecorder;
using Pixel = std::array<int, 4>;

// Width and height alike; the quad's corners and the expected pixels are derived from it.
constexpr int kSize = 16;

// A 2D pass drawing the material colour: `attributes` go into the pass
// element, `state` into its render state, `extra` after its uniforms.
std::string Pass(const std::string& name, const std::string& attributes = "", const std::string& state = "",
                 const std::string& extra = "") {
    // The vertex shader takes proj as the two rows of a 2D transform: each dot product with (x, y,
    // 1) gives one clip coordinate, with z fixed at 0 and w at 1. The caller's state comes after
    // the three defaults, so a pass is opaque, unculled and without depth unless it adds
    // something.
    return "<pass name=\"" + name + "\" " + attributes +
           ">"
           "<uniforms><var name=\"proj\" val=\"matrix.proj2d.2vec3\"/>"
           "<var name=\"color\" val=\"material.color\"/></uniforms>"
           "<attributes><var name=\"inPos\" val=\"mesh.positions\"/></attributes>" +
           extra +
           "<renderstate><culling val=\"false\"/><depthTest val=\"false\"/><depthWrite val=\"false\"/>" +
           state +
           "</renderstate>"
           "<shader><vshader>uniform highp vec3 proj[2]; attribute highp vec4 inPos;"
           "void main() { highp vec3 p = vec3(inPos.xy, 1.0);"
           " gl_Position = vec4(dot(proj[0], p), dot(proj[1], p), 0.0, 1.0); }</vshader>"
           "<fshader>uniform lowp vec4 color; void main() { gl_FragColor = color; "
           "}</fshader></shader></pass>";
}

const char* const kBlend = "<blending val=\"true\" src=\"srcAlpha\" dst=\"invSrcAlpha\"/>";

// The pass with a fixed colour instead of the material's.
std::string Painting(std::string pass, const std::string& color) {
    // The text must match the shader in Pass to the letter. If it did not, find would return npos
    // and replace would throw std::out_of_range.
    const std::string from = "gl_FragColor = color;";
    return pass.replace(pass.find(from), from.size(), "gl_FragColor = " + color + ";");
}

// Tests get raw pointers to what this fixture owns, so nothing they are handed may be used after
// TearDown.
class RenderQueue : public test::GLES20DriverFixture {
protected:
    void SetUp() override {
        // Comes first because the geometry is created by the driver.
        StartDriver(kSize, kSize);
        // The whole framebuffer as one quad.
        m_geometry.reset(m_driver->CreateGeometry(1, 1, 1, 1, 1));
        m_geometry->SetArrays(Geometry::ARRAY_POSITIONS);
        m_geometry->SetVertexCount(4);
        // Four floats for each of the four vertices, 16 in all.
        m_geometry->SetPositions(m_positions);
        m_geometry->SetIndexCount(6);
        m_geometry->SetIndices(m_indices);
        m_geometry->Commit();
    }
    void TearDown() override {
        // Techniques and geometry go while the driver still exists; the shared loader and caches
        // are reset only after it has ended.
        m_techniques.clear();
        m_geometry.reset();
        // The driver lets go of the textures it sampled before they go.
        test::GLES20DriverFixture::TearDown();
        TextureLoader::ResetForTests();
        TechniqueCache::ResetForTests();
        Material::ResetForTests();
    }

    // The returned pointer stays good when more techniques are added, since the vector moves only
    // the owning pointers and not the techniques.
    RenderTechnique* Technique(const std::string& passes) {
        m_techniques.push_back(std::make_unique<RenderTechnique>());
        EXPECT_EQ(m_techniques.back()->LoadFromText("<technique name=\"t\">" + passes + "</technique>"), 0);
        return m_techniques.back().get();
    }

    // A job drawing the full quad with `material`.
    std::unique_ptr<GLES20RenderJob> Job(const Material& material) {
        // The job is given the material's address, so tests declare the material before the job
        // and it is destroyed after it.
        auto job = std::make_unique<GLES20RenderJob>();
        job->SetGeometry(m_geometry.get());
        job->SetMaterial(&material);
        return job;
    }

    // Draws the jobs in one flush inside a frame; the draw calls made.
    std::size_t Frame(const std::vector<GLES20RenderJob*>& jobs) {
        // Counting starts before BeginFrame, so a draw made by the frame calls themselves would
        // show up too. With no jobs this only moves the driver on by one frame.
        GLRecorder recorder;
        m_driver->BeginFrame();
        for (GLES20RenderJob* job : jobs) m_driver->SubmitRenderJob(job);
        m_driver->FlushRenderJobs();
        m_driver->EndFrame();
        return recorder.Count("DrawElements");
    }

    static Pixel Read(int x, int y) {
        // GL counts y from the bottom row. The tests read areas filled with one colour, so the
        // direction does not affect them.
        std::uint8_t rgba[4] = {};
        gl::ReadPixels(x, y, 1, 1, gl::RGBA, gl::UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }

    Texture* MakeTexture(const std::string& name) {
        // Static, so the bytes remain valid for as long as a stream may refer to them.
        static const std::uint8_t pixel[4] = {255, 255, 255, 255};
        auto* image = new RawImageInfo();
        image->width = 1;
        image->height = 1;
        image->pixelType = 18;
        // The fixture keeps the stream, so it outlives this call and is destroyed only after
        // TearDown has reset the loader.
        m_streams.push_back(std::make_unique<kesto::stream::MemoryStream>(pixel, 4, String(name.c_str())));
        return TextureLoader::GetInstance()->CreateTexture(m_streams.back().get(), String("main"),
                                                           String(name.c_str()), image, false);
    }

    // Corners in pixels, as x, y and two zeros: (0,0), (0,16), (16,16), (16,0).
    const float m_positions[16] = {0, 0, 0, 0, 0, kSize, 0, 0, kSize, kSize, 0, 0, kSize, 0, 0, 0};
    // Two triangles that share the diagonal from corner 0 to corner 2.
    const std::uint16_t m_indices[6] = {0, 1, 2, 0, 2, 3};
    std::unique_ptr<Geometry> m_geometry;
    std::vector<std::unique_ptr<RenderTechnique>> m_techniques;
    std::vector<std::unique_ptr<kesto::stream::MemoryStream>> m_streams;
};

TEST_F(RenderQueue, EachPassGoesToTheQueueOfItsSortMode) {
    // The blended pass comes first in the file but is drawn after the opaque one.
    Material material;
    // Drawn in file order, the opaque blue would cover the red and leave 0, 0, 255.
    material.SetTechnique(Technique(Painting(Pass("half", "", kBlend), "vec4(1.0, 0.0, 0.0, 0.5)") +
                                    Painting(Pass("full"), "vec4(0.0, 0.0, 1.0, 1.0)")));
    ASSERT_EQ(material.GetPassCount(), 2u);
    auto job = Job(material);
    // One job, but a draw call for each of its two passes.
    EXPECT_EQ(Frame({job.get()}), 2u);
    EXPECT_TRUE(job->IsQueued());
    // Half red over blue.
    const Pixel p = Read(4, 4);
    // Red is 255 * 0.5 and blue 255 * (1 - 0.5), both 127.5, so the tolerance of 1 allows rounding
    // either way.
    EXPECT_NEAR(p[0], 128, 1);
    EXPECT_NEAR(p[2], 127, 1);
}

TEST_F(RenderQueue, JobsWithTheSameWorldMatrixShareOneUpload) {
    Material material;
    material.SetTechnique(String("default3d"));
    ASSERT_EQ(material.GetPassCount(), 1u);
    // The quad must show whichever way its winding faces.
    material.GetRenderState(0)->SetCulling(false);
    // With a texture layer the technique shows the texture.
    material.GetTextureLayer(0, 0).SetTexture(MakeTexture("white"));
    // Pixels of the quad to clip space.
    kesto::core::Matrix4 toClip;
    // With a scale of 2 / 16 and a shift of -1, pixel 0 lands on -1 and pixel 16 on 16 * 0.125 - 1
    // = 1.
    toClip.M[0] = toClip.M[5] = 2.0f / kSize;
    toClip.SetTranslation(Vector3f(-1, -1, 0));
    kesto::core::Matrix4 moved = toClip;
    // Differs from toClip in the x shift alone, which puts the quad at clip x 0 to 2, so its
    // visible part is the right half of the target.
    moved.M[12] = 0;
    auto a = Job(material);
    auto b = Job(material);
    auto c = Job(material);
    a->SetTransform(&toClip);
    b->SetTransform(&toClip);
    c->SetTransform(&moved);

    GLRecorder recorder;
    m_driver->BeginFrame();
    m_driver->SubmitRenderJob(a.get());
    m_driver->SubmitRenderJob(b.get());
    m_driver->FlushRenderJobs();
    EXPECT_EQ(recorder.Count("DrawElements"), 2u);
    // Two draws but one upload: b finds the matrix that a has just set.
    EXPECT_EQ(recorder.Count("UniformMatrix4fv"), 1u);
    m_driver->SubmitRenderJob(c.get());
    m_driver->FlushRenderJobs();
    // The recorder keeps counting across flushes, so this is one upload for toClip and one for
    // moved.
    EXPECT_EQ(recorder.Count("UniformMatrix4fv"), 2u);
    m_driver->EndFrame();
    // Column 2 lies left of c's quad, which begins at column 8, so the white here was drawn by a
    // and b.
    EXPECT_EQ(Read(2, 8), (Pixel{255, 255, 255, 255}));
}

TEST_F(RenderQueue, PassesOfLayersThatAreOffAreNeitherQueuedNorDrawn) {
    Material material;
    // The tag ties the pass to the layer of that name, which is off until the mask below includes
    // it.
    material.SetTechnique(Technique(Pass("overlay", "tag=\"overlay\"")));
    auto job = Job(material);
    EXPECT_EQ(Frame({job.get()}), 0u);
    // A job with no pass to draw must not stay marked as queued.
    EXPECT_FALSE(job->IsQueued());
    // The mask is set as a whole, so bit 0 is given again next to the overlay's bit.
    m_driver->SetEnabledLayers(1u | (1u << m_driver->GetLayerId(String("overlay"))));
    EXPECT_EQ(Frame({job.get()}), 1u);
}

TEST_F(RenderQueue, JobsAreMeasuredFromTheCameraAndGetTheirLevelOfDetail) {
    Material material;
    // Two distances split the range into three levels, 0 to 2.
    material.SetTechnique(
        Technique(Pass("lod", "", "", "<lods><lod distance=\"10\"/><lod distance=\"20\"/></lods>")));
    auto job = Job(material);
    struct Case {
        Vector3f position;
        float distance;
        int level;
    };
    // Without a camera, from the origin.
    for (const Case& c : {Case{Vector3f(3, 4, 0), 5, 0}, Case{Vector3f(0, 0, 15), 15, 1},
                          Case{Vector3f(0, -25, 0), 25, 2}, Case{Vector3f(0, 0, 10), 10, 0}}) {
        job->SetPosition(c.position);
        // Distance and level are worked out at submission, so they can be checked without a flush.
        // A distance of 15 lies between 10 and 20 and gives level 1, while exactly 10 still gives
        // level 0: a bound belongs to the nearer level.
        m_driver->SubmitRenderJob(job.get());
        EXPECT_FLOAT_EQ(job->GetCameraDistance(), c.distance);
        EXPECT_EQ(m_driver->GetAutoUniform(autouniform::SHADER_LOD).GetInt(), c.level);
    }
    kesto::scene::Node camera(nullptr, nullptr, Vector3f(0, 0, 10), kesto::core::Quaternion::Identity,
                              Vector3f(1, 1, 1));
    camera.UpdateAbsoluteTransform();
    m_driver->SetCamera(&camera);
    // The job is now at the origin and the camera 10 away along z, so a distance still taken from
    // the origin would be 0.
    job->SetPosition(Vector3f(0, 0, 0));
    m_driver->SubmitRenderJob(job.get());
    EXPECT_FLOAT_EQ(job->GetCameraDistance(), 10);
    // Draws the queued jobs while job and material, both locals, still exist.
    m_driver->FlushRenderJobs();
    // The camera is a local too, so the driver must not keep its address past this test.
    m_driver->SetCamera(nullptr);
}

TEST_F(RenderQueue, NoMoreTexturesAreBoundThanTheDeviceHasUnits) {
    // Six samplers the driver supplies and four material layers: ten in all.
    std::string samplers = "<samplers>";
    std::string shader;
    std::vector<Texture*> globals;
    // The material's samplers are listed ahead of the driver's, so the order in the pass alone
    // cannot explain which ones get a unit.
    for (int i = 0; i < 4; ++i) samplers += "<var name=\"m" + std::to_string(i) + "\"/>";
    for (int i = 0; i < 6; ++i) {
        const std::string name = "g" + std::to_string(i);
        globals.push_back(MakeTexture(name));
        m_driver->AddGlobalSampler(String(name.c_str()), globals.back());
        samplers += "<var name=\"" + name + "\" val=\"$" + name + "\"/>";
    }
    samplers += "</samplers>";
    std::string fragment = "<fshader>";
    std::string sum = "vec4(0.0)";
    for (const char* prefix : {"m", "g"}) {
        for (int i = 0; i < (prefix[0] == 'm' ? 4 : 6); ++i) {
            const std::string name = prefix + std::to_string(i);
            fragment += "uniform lowp sampler2D " + name + ";";
            // Sampling every texture in the sum keeps each sampler active in the linked program.
            sum += " + texture2D(" + name + ", vec2(0.5))";
        }
    }
    fragment += "void main() { gl_FragColor = " + sum + "; }</fshader>";
    std::string pass = Pass("many", "", "", samplers);
    // The 10 is the length of the closing tag, so the whole fragment shader element is replaced,
    // tags included.
    pass.replace(pass.find("<fshader>"), pass.find("</fshader>") + 10 - pass.find("<fshader>"), fragment);

    Material material;
    material.SetTechnique(Technique(pass));
    // Only the four samplers without a val become layers of the material; the six with a $ name
    // are filled by the driver.
    ASSERT_EQ(material.GetTextureLayerCount(0), 4u);
    std::vector<Texture*> layers;
    for (int i = 0; i < 4; ++i) {
        layers.push_back(MakeTexture("layer" + std::to_string(i)));
        material.GetTextureLayer(0, i).SetTexture(layers.back());
    }
    auto job = Job(material);
    Frame({});  // frame 1 starts: textures bound now record it
    Frame({job.get()});
    int bound = 0;
    for (Texture* t : globals) bound += t->GetLastUsedFrame() == 1 ? 1 : 0;
    // The driver's six textures are all bound, although the pass lists them last.
    EXPECT_EQ(bound, 6);
    for (Texture* t : layers) bound += t->GetLastUsedFrame() == 1 ? 1 : 0;
    // Eight units less six leaves two for the material, so its first two layers are bound and the
    // other two are not.
    EXPECT_EQ(bound, 8);
    EXPECT_EQ(layers[1]->GetLastUsedFrame(), 1u);
    // The first layer left out; its frame number never moved from 0.
    EXPECT_EQ(layers[2]->GetLastUsedFrame(), 0u);
}

TEST_F(RenderQueue, SamplerNamesResolveToTheDriversTextureSources) {
    struct Case {
        const char* name;
        int id;  // 0: not resolved
    };
    Texture* shadow = MakeTexture("shadow");
    // The same texture goes in under three names, so the last, shadow, has list index 2, the low
    // digits of the 0x30002 expected below.
    m_driver->AddGlobalSampler(String("a"), shadow);
    m_driver->AddGlobalSampler(String("b"), shadow);
    m_driver->AddGlobalSampler(String("shadow"), shadow);
    m_driver->AddRenderTarget(new test::FakeRenderTarget(String("glow")));  // list index 4
    MakeTexture("bricks");
    // The upper digits tell the kind of source and the low ones its place in that list. "glow" and
    // "#glow" reach the same target, with 0x5000 added for the '#'. Case does not matter: $SHADOW
    // finds shadow and BRICKS finds bricks.
    const Case cases[] = {
        {"previous", 0x10001}, {"#glow", 0x15004},
        {"glow", 0x10004},     {"$SHADOW", 0x30002},
        {"$none", 0},          {"", 0},
        {"bricks", 0x20000},   {"BRICKS", 0x20000},
        {"#bricks", 0},  // a name with '#' is a texture name as given: none has it
    };
    for (const Case& c : cases) {
        // A new sampler for each case, so a name that fails cannot pass on the result of the one
        // before.
        ShaderSampler sampler;
        EXPECT_EQ(m_driver->ResolveSampler(sampler, c.name), c.id != 0) << c.name;
        EXPECT_EQ(sampler.isAuto, c.id != 0) << c.name;
        EXPECT_EQ(sampler.sourceId, c.id) << c.name;
    }
    // The texture is kept with one more use, and sampled without filtering.
    Texture* bricks = TextureLoader::GetInstance()->GetTexture(String("main"), String("bricks"), -1);
    ASSERT_NE(bricks, nullptr);
    // Two of the names above resolved to this texture, yet it counts one use.
    EXPECT_EQ(bricks->GetRefCount(), 1);
    EXPECT_EQ(bricks->filter, 0);
}

TEST_F(RenderQueue, TheDriverBuildsItsOwnTargetsTechniquesAndMaterial) {
    // The order is the list index, so previous is 1 and the first target a test adds becomes 4.
    const char* names[] = {"default", "previous", "_effect0", "_effect1"};
    for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(m_driver->GetRenderTarget(i)->GetName(), String(names[i]));
    EXPECT_EQ(m_driver->GetDefaultRenderTarget(), m_driver->GetRenderTarget(0));
    // With no effects running, both names stand for the same target.
    EXPECT_EQ(m_driver->GetCrtRenderTarget(), m_driver->GetDefaultRenderTarget());
    EXPECT_EQ(m_driver->GetDefaultRenderTarget()->GetWidth(), kSize);
    ShaderUniform ratio;
    ASSERT_TRUE(m_driver->ResolveAutoUniform(ratio, "rendertargetratio.previous"));
    EXPECT_EQ(ratio.autoId, 74);

    EXPECT_EQ(m_driver->GetCrtTechnique(), m_driver->GetDefaultTechnique());
    EXPECT_EQ(m_driver->GetDefaultTechnique()->GetName(), String("2dTexture"));
    EXPECT_EQ(m_driver->GetSolidTechnique()->GetName(), String("2dSolid"));
    EXPECT_EQ(m_driver->GetSolidTechnique()->GetPassCount(), 1u);
    // The technique is called default3d elsewhere, so the lookup ignores case.
    RenderTechnique* plain = m_driver->GetTechnique(String("DEFAULT3D"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetPassCount(), 1u);

    const Material* material = m_driver->GetDefaultMaterial();
    EXPECT_EQ(material->GetTechnique(), m_driver->GetDefaultTechnique());
    const RenderState* state = material->GetRenderState(0);
    EXPECT_FALSE(state->GetFlag(RenderState::FLAG_BLENDING | RenderState::FLAG_CULLING |
                                RenderState::FLAG_DEPTH_TEST | RenderState::FLAG_DEPTH_WRITE));
}

TEST_F(RenderQueue, ASingleEffectDrawsStraightIntoTheTargetOfTheScene) {
    // A pass of the full-screen kind, its positions already in clip space.
    std::string pass = Pass("fill", "type=\"auto\"");
    const std::string from = "gl_Position = vec4(dot(proj[0], p), dot(proj[1], p), 0.0, 1.0);";
    // The added term is zero and moves nothing; it only keeps proj in use in the shader.
    pass.replace(pass.find(from), from.size(),
                 "gl_Position = vec4(inPos.xy, 0.0, 1.0) + 0.0 * vec4(proj[0], 0.0);");
    Material fill;
    fill.SetTechnique(Technique(pass));
    fill.SetColor(Color(0xFF00FF00u));
    // Declared outside the frame, so the node is still there when EndEffects runs.
    EffectNode only{&fill, "t8888", nullptr};
    m_driver->BeginFrame();
    m_driver->BeginEffects(&only, Recti(0, 0, kSize, kSize));
    m_driver->EndEffects();
    m_driver->EndFrame();
    // A lone effect needs no picture in between, so this effect target never got a colour texture.
    EXPECT_EQ(m_driver->GetEffectTarget(1)->GetColorTexture(), nullptr);
    EXPECT_EQ(m_driver->GetCrtRenderTarget(), m_driver->GetDefaultRenderTarget());
    // The full-screen pass covers the target whatever its geometry.
    EXPECT_EQ(Read(0, 0), (Pixel{0, 255, 0, 255}));
    // Opposite corners together show that the pass reached the whole target.
    EXPECT_EQ(Read(kSize - 1, kSize - 1), (Pixel{0, 255, 0, 255}));
}

TEST_F(RenderQueue, AResumedDriverDrawsAgain) {
    Material material;
    // Set before the driver is suspended and used after it resumes, so the technique object must
    // survive both steps.
    material.SetTechnique(m_driver->GetSolidTechnique());
    material.SetColor(Color(0xFFFF0000u));
    ASSERT_TRUE(m_driver->Suspend());
    ASSERT_TRUE(m_driver->Resume());
    // A driver that is already running has nothing to resume and reports false.
    EXPECT_FALSE(m_driver->Resume());
    EXPECT_EQ(m_driver->GetSolidTechnique()->GetPassCount(), 1u);
    Painter painter;
    painter.SetMaterial(material);
    m_driver->BeginFrame();
    using V = Painter::QuadVertex;
    painter.DrawQuad(V{0, 0, 0, 0, 0, 0xFFFFFFFFu}, V{0, kSize, 0, 0, 0, 0xFFFFFFFFu},
                     V{kSize, kSize, 0, 0, 0, 0xFFFFFFFFu}, V{kSize, 0, 0, 0, 0, 0xFFFFFFFFu});
    // The painter is not flushed by hand: its quad has to reach the framebuffer by the end of the
    // frame.
    m_driver->EndFrame();
    // The vertices are white, so the red comes from the material's colour, 0xFFFF0000 with alpha
    // in the top byte.
    EXPECT_EQ(Read(8, 8), (Pixel{255, 0, 0, 255}));
}

}  // namespace
