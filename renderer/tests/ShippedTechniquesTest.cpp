/*
 * Checks the techniques in the techniques data folder against a real OpenGL context: they must
 * load by name and link, three of them must match the documents built into the renderer, and one
 * must draw a known pixel. SetUp adds the folder to the stream manager, which has to happen before
 * the driver is asked for a technique. Base and Location then lead from a technique to its linked
 * program and uniform locations, so the drawing test can drive OpenGL directly.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "master_libs/Kesto/testing/TestData.h"
#include "renderer/BuiltinTechniques.h"
#include "renderer/RenderPass.h"
#include "renderer/RenderTechnique.h"
#include "renderer/testing/ResourceTestSupport.h"

namespace {

using namespace kesto::video;
using kesto::String;
using kesto::stream::StreamManager;
using test::GLResourceTest;

std::string TechniqueFolder() {
    return kesto_test::DataPath("techniques");
}

// Opens in binary mode so that line ends are not translated and the comparison is byte for byte. A
// file that cannot be opened yields an empty string, not an error.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ShippedTechniques : public GLResourceTest {
protected:
    void SetUp() override {
        GLResourceTest::SetUp();
        ASSERT_TRUE(
            StreamManager::GetInstance().AddFolder(StreamManager::GetMainGroup(), TechniqueFolder(), "xml"));
    }

    // The technique's single pass and its base variant, which must have linked.
    GLES20ShaderProgramFlavor* Base(RenderTechnique* technique) {
        // ASSERT macros need a void function, so the checks here are EXPECT: a failure is recorded
        // and the method still goes on to return the flavor.
        EXPECT_EQ(technique->GetPassCount(), 1u);
        auto* program = static_cast<GLES20ShaderProgram*>(technique->GetPass(0)->GetProgram());
        GLES20ShaderProgramFlavor* base = program->GetBaseFlavor();
        gl::GLint linked = 0;
        gl::GetProgramiv(base->program, gl::LINK_STATUS, &linked);
        EXPECT_NE(linked, 0) << technique->GetName().c_str();
        return base;
    }

    // The OpenGL location of a material uniform in the base variant.
    static gl::GLint Location(RenderTechnique* technique, GLES20ShaderProgramFlavor* base, const char* name) {
        const ShaderData& data = *technique->GetPass(0)->GetMaterialData();
        const int index = data.FindUniform(String(name));
        if (index < 0) return -1;
        // The location in the material data is an index into the flavor's uniform table, and the
        // OpenGL location is in that table's slot. Unknown or unused uniforms give -1, which
        // OpenGL silently ignores in glUniform calls.
        const ShaderUniform& slot = base->uniforms[static_cast<std::size_t>(data.GetUniform(index).location)];
        return slot.isUsed ? slot.location : -1;
    }
};

TEST_F(ShippedTechniques, EveryShippedTechniqueCompilesOnOpenGLES2) {
    for (const char* name : {"2dTexture", "2dSolid", "default3d", "solid_colour"}) {
        RenderTechnique* technique = driver->GetTechnique(String(name));
        ASSERT_NE(technique, nullptr) << name;
        EXPECT_EQ(technique->GetName(), String(name));
        GLES20ShaderProgramFlavor* base = Base(technique);
        for (const ShaderAttribute& attribute : base->attributes) EXPECT_TRUE(attribute.isUsed) << name;
    }
}

TEST_F(ShippedTechniques, TheBuiltInDocumentsAreTheShippedFiles) {
    // The odd spelling is deliberate input: "2DTEXTURE" here and "2dTexture" below must both find
    // the document, so the lookup ignores case.
    EXPECT_EQ(std::string(GetBuiltinTechniqueDocument("2DTEXTURE")),
              ReadFile(TechniqueFolder() + "/2dtexture.xml"));
    EXPECT_EQ(std::string(GetBuiltinTechniqueDocument("2dSolid")),
              ReadFile(TechniqueFolder() + "/2dsolid.xml"));
    EXPECT_EQ(std::string(GetBuiltinTechniqueDocument("default3d")),
              ReadFile(TechniqueFolder() + "/default3d.xml"));
    // This technique ships as a file only, and a name without a built-in document gives null.
    EXPECT_EQ(GetBuiltinTechniqueDocument("solid_colour"), nullptr);

    RenderTechnique technique;
    EXPECT_EQ(technique.LoadFromText(GetBuiltinTechniqueDocument("2dTexture")), 0);
    EXPECT_EQ(technique.GetPassCount(), 1u);
}

TEST_F(ShippedTechniques, TwoDimensionalTextureDrawsTheVertexColourTimesTheTexture) {
    RenderTechnique* technique = driver->GetTechnique(String("2dTexture"));
    ASSERT_NE(technique, nullptr);
    GLES20ShaderProgramFlavor* base = Base(technique);
    EXPECT_FALSE(technique->GetPass(0)->GetRenderState()->GetFlag(RenderState::FLAG_DEPTH_TEST));

    // A 1 x 1 orange texture, on the sampler's unit.
    gl::GLuint texture = 0;
    const std::uint8_t orange[4] = {255, 128, 0, 255};
    gl::GenTextures(1, &texture);
    gl::ActiveTexture(gl::TEXTURE0);
    gl::BindTexture(gl::TEXTURE_2D, texture);
    gl::TexParameteri(gl::TEXTURE_2D, gl::TEXTURE_MIN_FILTER, gl::NEAREST);
    gl::TexImage2D(gl::TEXTURE_2D, 0, gl::RGBA, 1, 1, 0, gl::RGBA, gl::UNSIGNED_BYTE, orange);

    // Pixels 0..64 to clip space through the two rows of the 2D projection.
    gl::UseProgram(base->program);
    // Each row is x scale, y scale, offset. For x = 64 the first row gives 64 * 2/64 - 1 = 1, and
    // for x = 0 it gives -1, so the quad spans clip space.
    const float rows[6] = {2.0f / 64, 0, -1, 0, 2.0f / 64, -1};
    gl::Uniform3fv(Location(technique, base, "inViewProjMatrix"), 2, rows);
    const float positions[] = {0, 0, 0.5f, 1, 64, 0, 0.5f, 1, 0, 64, 0.5f, 1, 64, 64, 0.5f, 1};
    const float uvs[] = {0, 0, 1, 0, 0, 1, 1, 1};
    const std::uint8_t colours[] = {0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255};
    // The draw uses raw calls and never applies the pass's render state, so the depth test is
    // switched off by hand.
    gl::Disable(gl::DEPTH_TEST);
    gl::EnableVertexAttribArray(ShaderAttribute::SEMANTIC_POSITIONS);
    gl::EnableVertexAttribArray(ShaderAttribute::SEMANTIC_UV0);
    gl::EnableVertexAttribArray(ShaderAttribute::SEMANTIC_COLORS);
    // These pointers refer to local arrays that are read when DrawArrays runs, so the arrays must
    // live until then. They are disabled afterwards so that no later draw reads them.
    gl::VertexAttribPointer(ShaderAttribute::SEMANTIC_POSITIONS, 4, gl::FLOAT, 0, 0, positions);
    gl::VertexAttribPointer(ShaderAttribute::SEMANTIC_UV0, 2, gl::FLOAT, 0, 0, uvs);
    // The fourth argument asks for normalised values: bytes 0, 255, 255, 255 reach the shader as
    // 0, 1, 1, 1.
    gl::VertexAttribPointer(ShaderAttribute::SEMANTIC_COLORS, 4, gl::UNSIGNED_BYTE, 1, 0, colours);
    gl::DrawArrays(gl::TRIANGLE_STRIP, 0, 4);
    gl::DisableVertexAttribArray(ShaderAttribute::SEMANTIC_POSITIONS);
    gl::DisableVertexAttribArray(ShaderAttribute::SEMANTIC_UV0);
    gl::DisableVertexAttribArray(ShaderAttribute::SEMANTIC_COLORS);
    // Orange (255, 128, 0) times cyan (0, 255, 255) leaves (0, 128, 0) with full alpha: 0xFF on
    // top and 0x80 for green.
    EXPECT_EQ(test::ReadPixel(32, 32), 0xFF008000u);
    gl::DeleteTextures(1, &texture);
}

}  // namespace
