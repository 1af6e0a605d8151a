/*
 * Builds shader programs in an off-screen OpenGL ES context and checks both outcomes: a program
 * whose attributes sit at the listed places and that really draws, and 0 for sources that fail to
 * compile or link. The fixture makes its own 8x8 context current before each test and releases it
 * afterwards, so the GL calls in a test body rely on SetUp having succeeded.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/gl/EglContext.h"
#include "platform/gl/ShaderProgram.h"

namespace {

using platform::gl::BuildProgram;

const char* const kVertex =
    "attribute vec2 a_position;\n"
    "attribute vec2 a_uv;\n"
    "varying vec2 v_uv;\n"
    "void main() { v_uv = a_uv; gl_Position = vec4(a_position, 0.0, 1.0); }\n";
// The uv goes straight into red and green, so a test can read the interpolated value back from a
// pixel.
const char* const kFragment =
    "precision mediump float;\n"
    "varying vec2 v_uv;\n"
    "void main() { gl_FragColor = vec4(v_uv, 0.0, 1.0); }\n";

class ShaderProgram : public testing::Test {
protected:
    void SetUp() override {
        platform::gl::ContextOptions options;
        options.width = 8;
        options.height = 8;
        std::string error;
        m_context = platform::gl::EglContext::CreateHeadless(options, nullptr, &error);
        ASSERT_NE(m_context, nullptr) << error;
        ASSERT_TRUE(m_context->MakeCurrent());
    }
    void TearDown() override { platform::gl::EglContext::ReleaseCurrent(); }

    std::unique_ptr<platform::gl::EglContext> m_context;
};

TEST_F(ShaderProgram, BindsEachAttributeToItsPlaceAndDraws) {
    // The list runs opposite to kVertex's declaration order: a_uv gets 0 and a_position 1 by their
    // place in the list.
    const GLuint program = BuildProgram(kVertex, kFragment, {"a_uv", "a_position"});
    ASSERT_NE(program, 0u);
    EXPECT_EQ(glGetAttribLocation(program, "a_uv"), 0);
    EXPECT_EQ(glGetAttribLocation(program, "a_position"), 1);

    // A full-frame strip whose uv is (1, 0) everywhere: red.
    const GLfloat uv[] = {1, 0, 1, 0, 1, 0, 1, 0};
    const GLfloat corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glUseProgram(program);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    // No buffer is bound, so GL reads these arrays from client memory at the draw; they must
    // outlive glDrawArrays.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, uv);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, corners);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    unsigned char pixel[4] = {};
    glReadPixels(4, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glDeleteProgram(program);
}

TEST_F(ShaderProgram, IsNoneWhenAStageDoesNotCompileOrTheStagesDoNotLink) {
    const struct {
        const char* what;
        const char* vertex;
        const char* fragment;
    } cases[] = {
        {"vertex stage", "void main() { gl_Position = nothing; }\n", kFragment},
        {"fragment stage", kVertex, "void main() { gl_FragColor = nothing; }\n"},
        // A varying the vertex stage never writes.
        {"link", kVertex,
         "precision mediump float;\nvarying vec3 v_other;\nvoid main() { gl_FragColor = vec4(v_other, 1.0); "
         "}\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BuildProgram(c.vertex, c.fragment, {"a_position"}), 0u) << c.what;
        // glGetError also clears the flag it returns, so an error reported here is not carried
        // into the next case.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.what;
    }
}

}  // namespace
