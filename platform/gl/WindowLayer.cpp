/*
 * Carries a finished frame from the drawing context to a window through a texture both contexts
 * share. Create() prepares the program and fixed state once in the window's context; Present()
 * then copies under the drawing context, switches to the window's, draws and swaps, and switches
 * back. The window context keeps its state between calls, so Present() relies on what was set up
 * there.
 */
#include "platform/gl/WindowLayer.h"

#include <GLES2/gl2.h>

#include "platform/gl/EglContext.h"
#include "platform/gl/ShaderProgram.h"

namespace platform {
namespace gl {

namespace {

// Derives texture coordinates from the corner positions: -1 maps to 0 and 1 to 1, so the frame
// fills the window exactly.
const char* const kVertexShader =
    "attribute vec2 a_position;\n"
    "varying vec2 v_uv;\n"
    "void main() {\n"
    "    v_uv = a_position * 0.5 + 0.5;\n"
    "    gl_Position = vec4(a_position, 0.0, 1.0);\n"
    "}\n";

const char* const kFragmentShader =
    "precision mediump float;\n"
    "uniform sampler2D u_frame;\n"
    "varying vec2 v_uv;\n"
    "void main() { gl_FragColor = texture2D(u_frame, v_uv); }\n";

}  // namespace

std::unique_ptr<WindowLayer> WindowLayer::Create(EglContext& window, EglContext& drawing,
                                                 std::string* error) {
    std::unique_ptr<WindowLayer> layer(new WindowLayer(window, drawing));
    const bool drawingWasCurrent = drawing.IsCurrent();
    bool ok = window.MakeCurrent();
    if (ok) {
        window.SetSwapInterval(1);
        ok = layer->PrepareWindowProgram();
        if (!ok && error != nullptr) *error = "the window's drawing program does not compile";
    } else if (error != nullptr) {
        *error = "the window context cannot be made current";
    }
    // Runs on failure too, so the caller's drawing context is current again whatever happened.
    if (drawingWasCurrent) {
        drawing.MakeCurrent();
    } else {
        EglContext::ReleaseCurrent();
    }
    return ok ? std::move(layer) : nullptr;
}

WindowLayer::~WindowLayer() {
    // The objects belong to the share group and go with its contexts.
}

bool WindowLayer::PrepareWindowProgram() {
    m_program = BuildProgram(kVertexShader, kFragmentShader, {"a_position"});
    if (m_program == 0) return false;
    // BuildProgram binds the first attribute name to location 0.
    m_positionAttribute = 0;
    glUseProgram(m_program);
    glUniform1i(glGetUniformLocation(m_program, "u_frame"), 0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    return true;
}

bool WindowLayer::Present(unsigned framebuffer, int width, int height) {
    if (width < 1 || height < 1) return false;

    // Copy the frame into the shared texture, restoring what the copy touches.
    GLint oldFramebuffer = 0, oldTexture = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &oldFramebuffer);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &oldTexture);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    if (m_texture == 0) glGenTextures(1, &m_texture);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    // Storage is made anew only when the size changes. The stored size starts at 0 x 0 and smaller
    // frames than 1 x 1 are refused, so the first frame always allocates.
    if (m_textureWidth != width || m_textureHeight != height) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        m_textureWidth = width;
        m_textureHeight = height;
    }
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(oldTexture));
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(oldFramebuffer));
    // Submits the copy before the other context samples the texture.
    glFlush();

    // Draw it over the whole window from the window's own context.
    if (!m_window.MakeCurrent()) {
        m_drawing.MakeCurrent();
        return false;
    }
    // Corners in triangle strip order: bottom left, bottom right, top left, top right.
    static const float kCorners[8] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
    glViewport(0, 0, m_window.GetWidth(), m_window.GetHeight());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glUseProgram(m_program);
    // With a buffer bound, the kCorners pointer would be read as an offset into it.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(static_cast<GLuint>(m_positionAttribute));
    glVertexAttribPointer(static_cast<GLuint>(m_positionAttribute), 2, GL_FLOAT, GL_FALSE, 0, kCorners);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    const bool shown = m_window.SwapBuffers();
    // MakeCurrent() stands first so that a failed swap cannot skip it.
    return m_drawing.MakeCurrent() && shown;
}

}  // namespace gl
}  // namespace platform
