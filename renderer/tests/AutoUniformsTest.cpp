/*
 * Checks how engine-supplied shader values are named, derived and sent to GL. A semantic text is
 * resolved to an id and a type, the driver refreshes its pass values, and the upload step compares
 * them with what each table entry last sent. The tests therefore keep one table across several
 * draws and compare the recorded GL calls, so an extra upload fails as surely as a lost one. The
 * matrix cache is tested by itself through version numbers. The last test links a real program and
 * reads the uniforms back from GL.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "renderer/AutoUniforms.h"
#include "renderer/GLES20Driver.h"
#include "renderer/GLES20Geometry.h"
#include "renderer/GLES20RenderJob.h"
#include "renderer/Light.h"
#include "renderer/Material.h"
#include "renderer/MatrixCache.h"
#include "renderer/gl/GLCalls.h"
#include "renderer/testing/FakeDriver.h"
#include "renderer/testing/GLES20DriverFixture.h"
#include "renderer/testing/GLRecorder.h"

namespace {

using namespace kesto::video;
using kesto::String;
using kesto::core::Matrix4;
using kesto::core::Vector3f;
using test::GLRecorder;
using U = ShaderUniform;

Matrix4 Translation(float x, float y, float z) {
    Matrix4 m;
    m.SetTranslation(Vector3f(x, y, z));
    return m;
}

// Writes the diagonal only, so it counts on a default Matrix4 being the identity: the other
// elements, M[15] included, stay as the constructor left them.
Matrix4 Scale(float x, float y, float z) {
    Matrix4 m;
    m.M[0] = x;
    m.M[5] = y;
    m.M[10] = z;
    return m;
}

Vector3f Apply(const Matrix4& m, const Vector3f& v) {
    Vector3f r;
    m.TransformVect(r, v);
    return r;
}

class AutoUniforms : public test::GLES20DriverFixture {
protected:
    // The size feeds the 2D projection, so a test that later sets an 8 by 8 viewport gets a real
    // change from this 16 by 16 start.
    void SetUp() override { StartDriver(16, 16); }

    // An automatic uniform as a program variant's table holds it.
    static U Bound(GLES20Driver& driver, const char* semantic, int location) {
        U u;
        // Resolving fills in the id and the type. The used flag and the location belong to a
        // program, so they are set by hand below. A bad name is reported with its text, but the
        // entry is still returned.
        EXPECT_TRUE(driver.ResolveAutoUniform(u, semantic)) << semantic;
        u.isUsed = true;
        u.location = location;
        return u;
    }
};

TEST_F(AutoUniforms, SemanticsResolveToIdsAndTypesIgnoringCase) {
    struct Case {
        const char* semantic;
        int id;
        U::UniformDataTypeEnum type;
    };
    // The id picks the value and the suffix picks the form it is sent in: "matrix.world" and
    // "matrix.world.3vec4" share id 2 and differ in type alone. A plain number is compared here,
    // so renumbering the ids breaks this table.
    const Case cases[] = {
        {"matrix.worldviewproj", 18, U::TYPE_MATRIX},
        {"MATRIX.WORLDVIEWPROJ", 18, U::TYPE_MATRIX},
        {"matrix.world", 2, U::TYPE_MATRIX},
        {"matrix.world.3vec4", 2, U::TYPE_3VEC4},
        {"matrix.worldIT.3vec4", 14, U::TYPE_3VEC4},
        {"matrix.texture3.2vec3", 8, U::TYPE_2VEC3},
        {"matrix.texture7", 12, U::TYPE_MATRIX},
        {"camera.positionOS", 29, U::TYPE_VEC3},
        {"dlight.directionOS", 34, U::TYPE_VEC3},
        {"fog.rangeI", 51, U::TYPE_FLOAT},
        {"material.color", 55, U::TYPE_VEC4},
        {"shader.lod", 64, U::TYPE_INT},
        {"matrix.proj2d.2vec3", 68, U::TYPE_2VEC3},
        {"driver.fractime", 71, U::TYPE_FLOAT},
        {"$nobody", 1074, U::TYPE_FLOAT},  // an unknown global stands for entry 0
    };
    for (const Case& c : cases) {
        U u;
        ASSERT_TRUE(m_driver->ResolveAutoUniform(u, c.semantic)) << c.semantic;
        EXPECT_TRUE(u.isAuto);
        EXPECT_EQ(u.autoId, c.id) << c.semantic;
        EXPECT_EQ(u.GetType(), c.type) << c.semantic;
    }

    // Globals and render-target ratios take their indices.
    U wind;
    wind.SetType(U::TYPE_VEC3);
    // Both indices are taken from the driver instead of being assumed, because it may already hold
    // entries. The id is a fixed base plus the index: 1074 for globals, 73 for render-target
    // ratios. The type of a global comes from its registered record.
    const unsigned windIndex = m_driver->AddGlobalUniform(String("wind"), wind);
    m_driver->AddRenderTarget(new test::FakeRenderTarget(String("glow")));
    const int glowIndex = m_driver->GetRenderTargetIndex(String("glow"));
    U u;
    ASSERT_TRUE(m_driver->ResolveAutoUniform(u, "$WIND"));
    EXPECT_EQ(u.autoId, 1074 + static_cast<int>(windIndex));
    EXPECT_EQ(u.GetType(), U::TYPE_VEC3);
    U ratio;
    ASSERT_TRUE(m_driver->ResolveAutoUniform(ratio, "RenderTargetRatio.glow"));
    EXPECT_EQ(ratio.autoId, 73 + glowIndex);
    EXPECT_EQ(ratio.GetType(), U::TYPE_VEC2);

    // Not engine values: the uniform is left as it was.
    for (const char* text :
         {"", "matrix.nothing", "xrendertargetratio.glow", "rendertargetratio.nosuch", "world"}) {
        // The type is set to something other than the default, so a failed lookup that overwrote
        // it would show. An unknown render target fails here, unlike an unknown "$" name, which
        // falls back to global 0. The prefix must also stand at the very start of the text.
        U other;
        other.SetType(U::TYPE_INT);
        EXPECT_FALSE(m_driver->ResolveAutoUniform(other, text)) << text;
        EXPECT_FALSE(other.isAuto);
        EXPECT_EQ(other.autoId, 0);
        EXPECT_EQ(other.GetType(), U::TYPE_INT);
    }
}

TEST(MatrixCacheTest, DerivedMatricesAreRebuiltOnlyWhenASourceMoved) {
    MatrixCache cache;
    EXPECT_EQ(cache.Get(autouniform::WORLD).version, 1u);
    EXPECT_TRUE(cache.Get(autouniform::TEXTURE7).identity);

    const Matrix4 world = Translation(1, 2, 3);
    const Matrix4 view = Scale(2, 2, 2);
    const Matrix4 proj = Translation(0, 0, -5);
    // Slots 0, 1 and 2 take world, view and projection. These slot numbers are not the ids passed
    // to Get: the world matrix is slot 0 but id 2.
    cache.Set(0, &world);
    cache.Set(1, &view);
    cache.Set(2, &proj);
    EXPECT_FALSE(cache.Get(autouniform::WORLD).identity);
    EXPECT_EQ(*cache.GetSlot(0), world);
    EXPECT_EQ(cache.GetSlot(11), nullptr);

    // Column vectors: the world moves first, the projection last.
    const MatrixCacheEntry& wvp = cache.Get(autouniform::WORLD_VIEW_PROJ);
    // (1, 1, 1) is moved by the world to (2, 3, 4), doubled by the view to (4, 6, 8) and shifted
    // by the projection to (4, 6, 3). Any other order gives a different point.
    const Vector3f p = Apply(wvp.matrix, Vector3f(1, 1, 1));
    EXPECT_EQ(p, Vector3f(4, 6, 3));
    // The version is copied because wvp is a reference, and a later Get may rebuild the entry
    // behind it.
    const std::uint32_t version = wvp.version;
    EXPECT_EQ(cache.Get(autouniform::WORLD_VIEW_PROJ).version, version);
    // The same matrix again is no change; another one is.
    cache.Set(1, &view);
    EXPECT_EQ(cache.Get(autouniform::WORLD_VIEW_PROJ).version, version);
    const Matrix4 wider = Scale(2, 2, 2.5f);
    cache.Set(1, &wider);
    EXPECT_GT(cache.Get(autouniform::WORLD_VIEW_PROJ).version, version);
    // The first view is put back so that p, computed with it, is still the image of (1, 1, 1) when
    // the inverse is applied below.
    cache.Set(1, &view);

    // Inverses and their transposes.
    const Vector3f back = Apply(cache.Get(autouniform::WORLD_VIEW_PROJ_I).matrix, p);
    EXPECT_NEAR(back.x, 1, 1e-5);
    EXPECT_NEAR(back.y, 1, 1e-5);
    EXPECT_NEAR(back.z, 1, 1e-5);
    const Matrix4& worldI = cache.Get(autouniform::WORLD_I).matrix;
    // A translation sits in elements 12 to 14, so the inverse of a move by (1, 2, 3) has -1 in
    // M[12]. Transposing moves that element to M[3].
    EXPECT_EQ(worldI.M[12], -1.0f);
    EXPECT_EQ(cache.Get(autouniform::WORLD_IT).matrix.M[3], -1.0f);
    EXPECT_EQ(Apply(cache.Get(autouniform::WORLD_VIEW).matrix, Vector3f(0, 0, 0)), Vector3f(2, 4, 6));
    EXPECT_EQ(Apply(cache.Get(autouniform::VIEW_PROJ).matrix, Vector3f(1, 1, 1)), Vector3f(2, 2, -3));

    // A singular matrix has itself as its inverse.
    const Matrix4 flat = Scale(1, 0, 1);
    // A zero scale on y makes the determinant zero. Callers get the matrix back unchanged rather
    // than a division by zero.
    cache.Set(0, &flat);
    EXPECT_EQ(cache.Get(autouniform::WORLD_I).matrix, flat);
    // Ids without a matrix give entry 0.
    EXPECT_EQ(&cache.Get(40), &cache.Get(0));
}

// Follows one table through a series of draws. Each step changes one or two inputs and expects
// exactly the calls that depend on them, so the steps build on each other and cannot be reordered
// freely.
TEST_F(AutoUniforms, UnchangedValuesAreNotSentAgain) {
    GLES20RenderJob job;
    Material material;
    material.SetColor(Color(0x80FF0000u));
    job.SetMaterial(&material);
    std::vector<U> table = {
        Bound(*m_driver, "matrix.worldViewProj", 1),
        Bound(*m_driver, "matrix.texture2", 2),
        Bound(*m_driver, "mesh.center", 3),
        Bound(*m_driver, "material.textureCount", 4),
        Bound(*m_driver, "material.color", 5),
        Bound(*m_driver, "matrix.proj2d.2vec3", 6),
        Bound(*m_driver, "fog.start", 7),
    };
    // This copy has the same id and location as the first entry. If the used flag were ignored,
    // the matrix call for location 1 would turn up twice in the first draw.
    table.push_back(table[0]);
    table.back().isUsed = false;  // the program does not have it
    const std::vector<float> noLods;
    const auto upload = [&](int layers) {
        // Pass values such as the layer count must be refreshed before the upload reads them. The
        // recorder starts after that, so it sees the calls of the upload alone.
        m_driver->UpdatePassUniforms(job, layers, noLods);
        GLRecorder recorder(false);
        m_driver->UploadAutoUniforms(job, table.data(), static_cast<unsigned>(table.size()));
        return recorder.Calls();
    };
    // The job's address merely fills the pointer argument. The driver passes its own value arrays,
    // so the comparison can hold only if the recorded text leaves the address out.
    const std::string wvp = GLRecorder::Call("UniformMatrix4fv", 1, 1, 0, &job);
    const std::string texture2 = GLRecorder::Call("UniformMatrix4fv", 2, 1, 0, &job);

    // The first draw sends every value the program does not hold yet (the
    // mesh centre is at the origin, as is the program's initial value); the
    // texture matrix of unit 2 only comes with a third layer.
    std::vector<std::string> calls = upload(2);
    EXPECT_EQ(calls, (std::vector<std::string>{
                         wvp, GLRecorder::Call("Uniform1i", 4, 2), GLRecorder::Call("Uniform4fv", 5, 1, &job),
                         GLRecorder::Call("Uniform3fv", 6, 2, &job), GLRecorder::Call("Uniform1f", 7, 1)}));
    EXPECT_EQ(table[3].GetInt(), 2);
    // Colour bytes are scaled by 0.003922, close to 1/255. The alpha byte 0x80 is 128, which gives
    // about 0.502. The table entry holds the value that was sent, which is what the next draw
    // compares against.
    EXPECT_NEAR(table[4].GetValues()[3], 128 * 0.003922f, 1e-6);
    // A second draw with nothing changed sends nothing.
    EXPECT_TRUE(upload(2).empty());

    // A move within 0.0005 is not a change; a larger one is.
    job.SetPosition(Vector3f(0.0004f, 0, 0));
    EXPECT_TRUE(upload(2).empty());
    job.SetPosition(Vector3f(0.001f, 0, 0));
    EXPECT_EQ(upload(2), (std::vector<std::string>{GLRecorder::Call("Uniform3fv", 3, 1, &job)}));

    // A new view sends the product again; a third layer brings the texture matrix.
    const Matrix4 view = Translation(0, 0, -2);
    m_driver->SetMatrix(1, &view);
    // The world-view-projection matrix changes through the view. With three layers, unit 2 is in
    // use for the first time, so its matrix goes out although it was never set, and the texture
    // count goes from 2 to 3.
    EXPECT_EQ(upload(3), (std::vector<std::string>{wvp, texture2, GLRecorder::Call("Uniform1i", 4, 3)}));
    EXPECT_TRUE(upload(3).empty());

    // A new viewport changes the 2D projection; new fog sends the start.
    m_driver->SetViewport(kesto::core::Recti(0, 0, 8, 8));
    m_driver->SetFogParams(Color(0xFFFFFFFFu), 0, 5, 50);
    EXPECT_EQ(upload(3), (std::vector<std::string>{GLRecorder::Call("Uniform3fv", 6, 2, &job),
                                                   GLRecorder::Call("Uniform1f", 7, 5)}));
}

// These values skip the comparison with the last sent one: neither the time nor the viewport
// changes between the two draws, yet all three calls appear both times. No frame is run, so the
// frame number is 0.
TEST_F(AutoUniforms, PerFrameValuesAreSentAtEveryDraw) {
    GLES20RenderJob job;
    std::vector<U> table = {Bound(*m_driver, "driver.frame", 1), Bound(*m_driver, "driver.time", 2),
                            Bound(*m_driver, "driver.viewport", 3)};
    m_driver->SetTime(2.5f);
    for (int draw = 0; draw < 2; ++draw) {
        GLRecorder recorder(false);
        m_driver->UploadAutoUniforms(job, table.data(), static_cast<unsigned>(table.size()));
        EXPECT_EQ(recorder.Calls(), (std::vector<std::string>{GLRecorder::Call("Uniform1i", 1, 0),
                                                              GLRecorder::Call("Uniform1f", 2, 2.5f),
                                                              GLRecorder::Call("Uniform4fv", 3, 1, &job)}));
    }
}

TEST_F(AutoUniforms, LightArraysFollowTheirVersions) {
    Light sun;
    sun.type = Light::TYPE_DIRECTIONAL;
    sun.direction = Vector3f(0, -1, 0);
    for (int i = 0; i < 3; ++i) m_driver->AddLight(sun);
    // The type is left at its default, which the driver counts as a point light; the count of 1
    // below confirms it.
    Light lamp;
    lamp.position = Vector3f(1, 2, 3);
    m_driver->AddLight(lamp);

    GLES20RenderJob job;
    std::vector<U> table = {Bound(*m_driver, "dlight.count", 1), Bound(*m_driver, "dlight.direction", 2),
                            Bound(*m_driver, "dlight.diffuse", 3), Bound(*m_driver, "plight.position", 4),
                            Bound(*m_driver, "dlight.directionOS", 5)};
    const auto upload = [&] {
        m_driver->UpdatePassUniforms(job, 0, {});
        GLRecorder recorder(false);
        m_driver->UploadAutoUniforms(job, table.data(), static_cast<unsigned>(table.size()));
        return recorder.Calls();
    };
    // Adding lights does not touch the counts by itself. They are gathered in UpdatePassUniforms,
    // so this is 0 until the first upload helper call and 3 after it.
    EXPECT_EQ(m_driver->GetAutoUniform(autouniform::DLIGHT_COUNT).GetInt(), 0);
    EXPECT_EQ(upload(),
              (std::vector<std::string>{
                  GLRecorder::Call("Uniform1i", 1, 3), GLRecorder::Call("Uniform3fv", 2, 3, &job),
                  GLRecorder::Call("Uniform3fv", 3, 3, &job), GLRecorder::Call("Uniform3fv", 4, 1, &job),
                  GLRecorder::Call("Uniform3fv", 5, 3, &job)}));
    EXPECT_EQ(m_driver->GetAutoUniform(autouniform::DLIGHT_COUNT).GetInt(), 3);
    EXPECT_EQ(m_driver->GetAutoUniform(autouniform::PLIGHT_COUNT).GetInt(), 1);
    // Object-space directions depend on the world matrix: sent every time.
    EXPECT_EQ(upload(), (std::vector<std::string>{GLRecorder::Call("Uniform3fv", 5, 3, &job)}));

    // The same lights again: no version moves.
    m_driver->ClearLights();
    // Clearing and adding equal lights must compare as no change. The single call left is the
    // object-space direction, which is sent whatever the versions say.
    for (int i = 0; i < 3; ++i) m_driver->AddLight(sun);
    m_driver->AddLight(lamp);
    EXPECT_EQ(upload().size(), 1u);
    // Without directional lights nothing of them is sent.
    m_driver->ClearLights();
    m_driver->AddLight(lamp);
    // The count still goes out as 0, so a shader can stop reading the arrays. Arrays with no
    // elements are skipped, object-space directions included, and the lamp's position has not
    // changed.
    EXPECT_EQ(upload(), (std::vector<std::string>{GLRecorder::Call("Uniform1i", 1, 0)}));
}

TEST_F(AutoUniforms, MaterialAndGlobalValuesUploadWhenTheyDiffer) {
    struct Case {
        U::UniformDataTypeEnum type;
        int bytes;
        const char* call;
    };
    // The expected return is 4 bytes per component for scalars and vectors, such as 12 for three
    // floats, while a matrix reports 16. It is 0 when nothing is sent.
    for (const Case& c :
         {Case{U::TYPE_INT, 4, "Uniform1i"}, Case{U::TYPE_FLOAT, 4, "Uniform1f"},
          Case{U::TYPE_VEC2, 8, "Uniform2fv"}, Case{U::TYPE_VEC3, 12, "Uniform3fv"},
          Case{U::TYPE_VEC4, 16, "Uniform4fv"}, Case{U::TYPE_MATRIX, 16, "UniformMatrix4fv"}}) {
        SCOPED_TRACE(c.call);
        U cached;
        cached.SetType(c.type);
        cached.location = 3;
        U value;
        value.SetType(c.type);
        // The leading elements differ from the zeros a new uniform starts with, so even the
        // two-float case, which reads 0.25 and 0.5, counts as changed.
        const float values[16] = {0.25f, 0.5f, 0.75f, 1.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
        if (c.type == U::TYPE_INT) {
            value.SetInt(7);
        } else if (c.type == U::TYPE_FLOAT) {
            value.SetFloat(0.25f);
        } else {
            value.SetValues(values);
        }
        GLRecorder recorder(false);
        EXPECT_EQ(m_driver->UploadUniform(cached, value), c.bytes);
        EXPECT_EQ(recorder.Count(c.call), 1u);
        // The first call stored the value in the cached record, so the same value now sends
        // nothing and the recorder still holds a single call.
        EXPECT_EQ(m_driver->UploadUniform(cached, value), 0);
        EXPECT_EQ(recorder.Calls().size(), 1u);
    }
    // Stored values are clamped into the program record's limits.
    U cached;
    cached.SetType(U::TYPE_FLOAT);
    cached.ReadValue(nullptr, "0", "0", "1");
    U value;
    value.SetType(U::TYPE_FLOAT);
    value.SetFloat(3.5f);
    GLRecorder recorder(false);
    // The limits sit in the program's record, here 0 to 1, and not in the incoming value: 3.5 is
    // cut to 1 before it is stored.
    m_driver->UploadUniform(cached, value);
    EXPECT_EQ(cached.GetFloat(), 1.0f);
    // Untyped and mismatched pairs send nothing.
    U none;
    EXPECT_EQ(m_driver->UploadUniform(none, none), 0);
    EXPECT_EQ(m_driver->UploadUniform(cached, none), 0);

    // A global uniform uploads through the same rules.
    U wind;
    wind.SetType(U::TYPE_VEC3);
    const unsigned index = m_driver->AddGlobalUniform(String("wind"), wind);
    std::vector<U> table = {Bound(*m_driver, "$wind", 9)};
    GLES20RenderJob job;
    const float gust[3] = {1, 0, 0};
    // The value is set after the table was built. The entry finds it through its index at upload
    // time, so later changes to the global still reach the program.
    m_driver->GetGlobalUniform(index).SetValues(gust);
    // The recorder has been running since the clamping step, so its calls are dropped before the
    // global is counted.
    recorder.Clear();
    m_driver->UploadAutoUniforms(job, table.data(), 1);
    m_driver->UploadAutoUniforms(job, table.data(), 1);
    EXPECT_EQ(recorder.Calls(), (std::vector<std::string>{GLRecorder::Call("Uniform3fv", 9, 1, &job)}));
}

// Recorded calls show that something was sent, not that the numbers are right. Here GL holds the
// values and they are read back.
TEST_F(AutoUniforms, ValuesReachTheProgram) {
    // A program that uses each uniform, so the linker keeps them.
    const char* vertex =
        "uniform mat4 wvp;\n"
        "uniform vec3 rows[2];\n"
        "uniform vec3 dirOS[2];\n"
        "uniform vec4 color;\n"
        "attribute vec4 inPos;\n"
        "varying vec4 v;\n"
        "void main() { v = color + vec4(rows[0] + rows[1] + dirOS[0] + dirOS[1], 0.0);\n"
        "  gl_Position = wvp * inPos; }\n";
    const char* fragment = "precision mediump float; varying vec4 v; void main() { gl_FragColor = v; }\n";
    const gl::GLuint vs = m_driver->CompileVertexShader(vertex);
    const gl::GLuint fs = m_driver->CompileFragmentShader(fragment);
    ASSERT_NE(vs, 0u);
    ASSERT_NE(fs, 0u);
    const gl::GLuint program = gl::CreateProgram();
    gl::AttachShader(program, vs);
    gl::AttachShader(program, fs);
    gl::LinkProgram(program);
    // Uniform calls act on the current program, so it must be in use before the upload. Locations
    // exist only once the program is linked, which is why the table is built after this.
    gl::UseProgram(program);
    const auto location = [&](const char* name) { return gl::GetUniformLocation(program, name); };
    std::vector<U> table = {Bound(*m_driver, "matrix.worldViewProj", location("wvp")),
                            Bound(*m_driver, "matrix.proj2d.2vec3", location("rows")),
                            Bound(*m_driver, "dlight.directionOS", location("dirOS")),
                            Bound(*m_driver, "material.color", location("color"))};

    const Matrix4 world = Scale(2, 1, 1);  // the object is stretched along x
    const Matrix4 proj = Translation(0, 0, 1);
    m_driver->SetMatrix(0, &world);
    m_driver->SetMatrix(2, &proj);
    m_driver->SetViewport(kesto::core::Recti(0, 0, 200, 100));
    Light sun;
    sun.type = Light::TYPE_DIRECTIONAL;
    sun.direction = Vector3f(1, 1, 0);
    m_driver->AddLight(sun);
    sun.direction = Vector3f(0, 0, 3);
    m_driver->AddLight(sun);
    GLES20RenderJob job;
    Material material;
    material.SetColor(Color(0xFF00FF00u));
    job.SetMaterial(&material);
    m_driver->UpdatePassUniforms(job, 0, {});
    m_driver->UploadAutoUniforms(job, table.data(), static_cast<unsigned>(table.size()));

    float m[16];
    gl::GetUniformfv(program, location("wvp"), m);
    EXPECT_EQ(m[0], 2.0f);
    EXPECT_EQ(m[14], 1.0f);
    float rows[3];
    gl::GetUniformfv(program, location("rows[1]"), rows);
    // A pixel row y maps to 1 - 2y / 100 at this height: row 0 gives 1, row 50 gives 0 and row 100
    // gives -1.
    EXPECT_FLOAT_EQ(rows[1], -2.0f / 100);  // y flipped, scaled by the height
    EXPECT_FLOAT_EQ(rows[2], 1.0f);
    float dir[3];
    gl::GetUniformfv(program, location("dirOS[0]"), dir);
    // (1, 1, 0) in object space is (0.5, 1, 0): about unit length after one refinement.
    const float length = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    // The wide tolerance allows for the approximate length. The ratio below is checked more
    // tightly because scaling a vector leaves it unchanged. Using the world matrix instead of its
    // inverse would give (2, 1, 0) and a ratio of 0.5.
    EXPECT_NEAR(length, 1.0f, 0.01f);
    EXPECT_NEAR(dir[1] / dir[0], 2.0f, 1e-4);
    gl::GetUniformfv(program, location("dirOS[1]"), dir);
    EXPECT_NEAR(dir[2], 1.0f, 0.01f);
    float color[4];
    gl::GetUniformfv(program, location("color"), color);
    // A full channel is 255 * 0.003922, about 1.0001, so an exact comparison with 1 would fail.
    // Zero stays exact.
    EXPECT_NEAR(color[1], 1.0f, 0.001f);
    EXPECT_EQ(color[0], 0.0f);

    // GL puts off deleting a program that is current, so it is released first. With the program
    // gone, the shaders are no longer attached and can be freed at once.
    gl::UseProgram(0);
    gl::DeleteProgram(program);
    gl::DeleteShader(vs);
    gl::DeleteShader(fs);
}

}  // namespace
