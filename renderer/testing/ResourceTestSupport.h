#pragma once
// Test support for the renderer's resources: a driver whose factories make
// the real OpenGL ES 2.0 textures, render targets and shader programs, a
// fixture that puts it behind the system on a headless context, and helpers
// that draw and read pixels back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/IStreamFactory.h"
#include "master_libs/Kesto/stream/MemLinkStream.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "renderer/GLES20RenderTarget.h"
#include "renderer/GLES20ShaderProgram.h"
#include "renderer/GLES20StateCache.h"
#include "renderer/GLES20Texture.h"
#include "renderer/Material.h"
#include "renderer/TechniqueCache.h"
#include "renderer/TextureLoader.h"
#include "renderer/gl/GLCalls.h"
#include "renderer/testing/FakeDriver.h"
#include "renderer/testing/GLTestContext.h"

namespace kesto {
namespace video {
namespace test {

class ResourceTestDriver : public FakeDriver {
public:
    bool HasExtension(const ci_string& name) const override {
        return extensions.count(std::string(name.c_str())) != 0;
    }
    float GetMaxAnisotropy() const override { return maxAnisotropy; }
    ShaderProgram* CreateShaderProgram(RenderTechnique* technique) override {
        return new GLES20ShaderProgram(technique);
    }
    RenderTarget* CreateRenderTarget() override { return new GLES20RenderTarget(); }
    Texture* CreateTexture(RawImageInfo* image) override { return new GLES20Texture(image); }
    // Knows "matrix.world" (a matrix, id 2, as the fake driver does) and
    // "test.mode" (an int, id 7).
    bool ResolveAutoUniform(ShaderUniform& uniform, const ci_string& semantic) override {
        if (semantic == "test.mode") {
            uniform.isAuto = true;
            uniform.autoId = 7;
            uniform.SetType(ShaderUniform::TYPE_INT);
            return true;
        }
        return FakeDriver::ResolveAutoUniform(uniform, semantic);
    }

    std::set<std::string> extensions;
    float maxAnisotropy = 1.0f;
};

// Files held in memory, served to the stream manager; counts the opens and
// knows which streams are still out.
class MemoryFiles : public stream::IStreamFactory {
public:
    void Put(const std::string& name, const std::string& bytes) { m_files[String(name)] = bytes; }
    void Put(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        m_files[String(name)] = std::string(bytes.begin(), bytes.end());
    }
    void Remove(const std::string& name) { m_files.erase(String(name)); }

    stream::IStream* Open(const String& name) override {
        ++opens;
        const auto it = m_files.find(name);
        if (it == m_files.end()) return nullptr;
        auto* s = new stream::MemLinkStream(static_cast<const void*>(it->second.data()),
                                            static_cast<std::uint32_t>(it->second.size()), name);
        m_open.push_back(s);
        return s;
    }
    bool Close(stream::IStream* s) override {
        const auto it = std::find(m_open.begin(), m_open.end(), s);
        if (it == m_open.end()) return false;
        m_open.erase(it);
        delete s;
        return true;
    }
    void Refresh() override {}
    void GetFileList(std::vector<ci_string>&, const ci_string&) override {}
    std::uint32_t GetFileCount() override { return static_cast<std::uint32_t>(m_files.size()); }
    ci_string GetPath() const override { return "memory"; }
    ci_string GetExtension() const override { return "*"; }
    bool HasFile(const String& name) override { return m_files.count(name) != 0; }
    std::size_t OpenStreams() const { return m_open.size(); }

    int opens = 0;

private:
    std::map<String, std::string> m_files;
    std::vector<stream::IStream*> m_open;
};

// Registers `files` in the main group (and so the current group, by default).
inline std::shared_ptr<MemoryFiles> AddMemoryFiles() {
    auto files = std::make_shared<MemoryFiles>();
    stream::StreamManager::GetInstance().AddFactory(stream::StreamManager::GetMainGroup(), files);
    return files;
}

class ResourceDriverFactory : public DriverFactory {
public:
    Driver* CreateDriver(const String&, int, int) override { return new ResourceTestDriver(); }
    void ReleaseFrameResources(Driver*) override {}
    void DestroyDriver(Driver* driver) override { delete driver; }
};

// A 64 x 64 headless context with the state cache ready, and a driver behind
// the system whose default target is the context's own surface.
class GLResourceTest : public ::testing::Test {
protected:
    static constexpr int kSize = 64;

    void SetUp() override {
        ASSERT_TRUE(m_context.Create(kSize, kSize)) << m_context.Error();
        InitStateCache(QueryMaxTextureUnits());
        System::SetES2(true);
        System::SetDriverFactory(&m_factory);
        ASSERT_TRUE(System::Create(false, 0));
        driver = static_cast<ResourceTestDriver*>(System::GetDriver());
        ASSERT_NE(driver, nullptr);
        driver->SetViewport(core::Recti(0, 0, kSize, kSize));
        driver->InstallDefaultTarget(new GLES20RenderTarget());
    }

    void TearDown() override {
        Material::ResetForTests();
        TextureLoader::ResetForTests();
        TechniqueCache::ResetForTests();
        Driver::SetTechniqueLoader(nullptr);
        stream::StreamManager::ResetForTests();
        System::ResetForTests();
        FreeStateCache();
        gl::ResetForTests();
    }

    // A frame of the driver, as the game brackets its drawing.
    void NextFrame() {
        driver->BeginFrame();
        driver->EndFrame();
    }

    ResourceTestDriver* driver = nullptr;

private:
    GLTestContext m_context;
    ResourceDriverFactory m_factory;
};

// ARGB of the pixel at (x, y) of the bound framebuffer, y counted from the bottom.
inline std::uint32_t ReadPixel(int x, int y) {
    std::uint8_t rgba[4] = {0, 0, 0, 0};
    gl::ReadPixels(x, y, 1, 1, gl::RGBA, gl::UNSIGNED_BYTE, rgba);
    return static_cast<std::uint32_t>(rgba[3]) << 24 | static_cast<std::uint32_t>(rgba[0]) << 16 |
           static_cast<std::uint32_t>(rgba[1]) << 8 | rgba[2];
}

// A linked program from two sources, positions at attribute 0; 0 on failure.
inline std::uint32_t BuildProgram(const char* vertex, const char* fragment) {
    const auto compile = [](gl::GLenum stage, const char* text) {
        const gl::GLuint shader = gl::CreateShader(stage);
        gl::ShaderSource(shader, 1, &text, nullptr);
        gl::CompileShader(shader);
        return shader;
    };
    const gl::GLuint program = gl::CreateProgram();
    const gl::GLuint vs = compile(gl::VERTEX_SHADER, vertex);
    const gl::GLuint fs = compile(gl::FRAGMENT_SHADER, fragment);
    gl::AttachShader(program, vs);
    gl::AttachShader(program, fs);
    gl::BindAttribLocation(program, 0, "inPos");
    gl::LinkProgram(program);
    gl::DeleteShader(vs);
    gl::DeleteShader(fs);
    gl::GLint linked = 0;
    gl::GetProgramiv(program, gl::LINK_STATUS, &linked);
    if (linked == 0) {
        gl::DeleteProgram(program);
        return 0;
    }
    return program;
}

// Two triangles over the whole viewport with the program current; positions
// (-1..1) at attribute 0.
inline void DrawFullScreen(std::uint32_t program) {
    static const float kCorners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    gl::UseProgram(program);
    GetAppliedState().program = program;
    gl::BindBuffer(gl::ARRAY_BUFFER, 0);
    GetAppliedState().arrayBuffer = 0;
    gl::Disable(gl::DEPTH_TEST);
    gl::Disable(gl::CULL_FACE);
    gl::Disable(gl::BLEND);
    GetAppliedState().depthTest = 0;
    GetAppliedState().cullFace = 0;
    GetAppliedState().blend = 0;
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 2, gl::FLOAT, 0, 0, kCorners);
    gl::DrawArrays(gl::TRIANGLE_STRIP, 0, 4);
    gl::DisableVertexAttribArray(0);
}

// Draws the texture bound on unit 0 over the viewport (texture coordinates 0
// to 1, t = 0 at the bottom row of pixels) with nearest sampling as set on it.
class TextureSampler {
public:
    TextureSampler() {
        m_program2d = BuildProgram(
            "attribute vec2 inPos; varying mediump vec2 uv;"
            "void main() { uv = inPos * 0.5 + 0.5; gl_Position = vec4(inPos, 0.0, 1.0); }",
            "uniform sampler2D tex; varying mediump vec2 uv;"
            "void main() { gl_FragColor = texture2D(tex, uv); }");
        // The cube map is looked up along one axis, chosen by `face`.
        m_programCube =
            BuildProgram("attribute vec2 inPos; void main() { gl_Position = vec4(inPos, 0.0, 1.0); }",
                         "uniform samplerCube tex; uniform mediump vec3 dir;"
                         "void main() { gl_FragColor = textureCube(tex, dir); }");
    }
    ~TextureSampler() {
        gl::DeleteProgram(m_program2d);
        gl::DeleteProgram(m_programCube);
        GetAppliedState().program = 0;
    }
    bool IsValid() const { return m_program2d != 0 && m_programCube != 0; }

    // ARGB of texel (i, j) of a w x h texture bound on unit 0; j = 0 is the first row in the file.
    std::uint32_t Texel(int i, int j, int w, int h) {
        gl::UseProgram(m_program2d);
        gl::Uniform1i(gl::GetUniformLocation(m_program2d, "tex"), 0);
        DrawFullScreen(m_program2d);
        const int x = static_cast<int>((i + 0.5) * kViewport / w);
        const int y = static_cast<int>((j + 0.5) * kViewport / h);
        return ReadPixel(x, y);
    }

    // ARGB seen along the axis of cube face `face` (+x, -x, +y, -y, +z, -z) of the cube map on unit 0.
    std::uint32_t CubeFace(int face) {
        static const float kAxes[6][3] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                          {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
        gl::UseProgram(m_programCube);
        gl::Uniform1i(gl::GetUniformLocation(m_programCube, "tex"), 0);
        gl::Uniform3fv(gl::GetUniformLocation(m_programCube, "dir"), 1, kAxes[face]);
        DrawFullScreen(m_programCube);
        return ReadPixel(kViewport / 2, kViewport / 2);
    }

private:
    static constexpr int kViewport = 64;
    std::uint32_t m_program2d = 0;
    std::uint32_t m_programCube = 0;
};

}  // namespace test
}  // namespace video
}  // namespace kesto
