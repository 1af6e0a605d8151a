// The least a program must do to show a frame headless, the yardstick of the
// program's start-up: an OpenGL ES 2.0 context on an off-screen surface of
// the size given (960x640 unless argv[1] says), one cleared frame finished,
// then "first frame" on standard output.
//
// With "picture WxH" after the size, the least a program must do to show a
// picture: the frame also shows a texture of WxH RGBA 4444 texels (the splash
// page's texel format), its 480 x 320 corner scaled to cover the frame,
// drawn blended with the game's 2D texture program, before the line.
// With "frames N" after that, N frames in all: the picture, uploaded once,
// drawn again as the one quad of each later frame and flushed, as a program
// showing a still picture frame after frame must do at the least.

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/gl/ShaderProgram.h"

namespace {

// The game's 2D texture program (data/techniques/2dtexture.xml), positions
// already in clip space.
const char* const kVertexShader =
    "attribute highp vec4 inPos;\n"
    "attribute mediump vec2 inUV0;\n"
    "attribute lowp vec4 inVtxColor;\n"
    "varying mediump vec2 vUV0;\n"
    "varying lowp vec4 vColor;\n"
    "void main() { gl_Position = vec4(inPos.xy, 0.0, 1.0); vUV0 = inUV0; vColor = inVtxColor; }\n";
const char* const kFragmentShader =
    "uniform lowp sampler2D texture0;\n"
    "varying mediump vec2 vUV0;\n"
    "varying lowp vec4 vColor;\n"
    "void main() { gl_FragColor = vColor * texture2D(texture0, vUV0); }\n";

// Uploads a width x height picture and draws its 480 x 320 corner over the
// whole frame, `frames` times, each frame flushed; false when the program
// does not build.
bool DrawPicture(int width, int height, int frames) {
    std::vector<GLushort> texels(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < texels.size(); ++i)
        texels[i] = static_cast<GLushort>(((i * 2654435761u) >> 16) | 0xf);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4,
                 texels.data());
    const GLuint program =
        platform::gl::BuildProgram(kVertexShader, kFragmentShader, {"inPos", "inUV0", "inVtxColor"});
    if (program == 0) return false;
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "texture0"), 0);
    const float u = 480.0f / static_cast<float>(width), v = 320.0f / static_cast<float>(height);
    // x, y, u, v, then the colour, per corner of a strip.
    const GLfloat corners[] = {-1, -1, 0, v, 1, 1, 1, 1, 1, -1, u, v, 1, 1, 1, 1,
                               -1, 1,  0, 0, 1, 1, 1, 1, 1, 1,  u, 0, 1, 1, 1, 1};
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8 * sizeof(GLfloat), corners);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 8 * sizeof(GLfloat), corners + 2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(GLfloat), corners + 4);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    for (int frame = 1; frame < frames; ++frame) {
        glFlush();
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    return glGetError() == GL_NO_ERROR;
}

}  // namespace

int main(int argc, char** argv) {
    int width = 960, height = 640;
    if (argc > 1 && std::sscanf(argv[1], "%dx%d", &width, &height) != 2) return 2;
    int pictureWidth = 0, pictureHeight = 0, frames = 1;
    if (argc > 2 && ((argc != 4 && argc != 6) || std::strcmp(argv[2], "picture") != 0 ||
                     std::sscanf(argv[3], "%dx%d", &pictureWidth, &pictureHeight) != 2 ||
                     pictureWidth < 480 || pictureHeight < 320)) {
        return 2;
    }
    if (argc == 6 &&
        (std::strcmp(argv[4], "frames") != 0 || std::sscanf(argv[5], "%d", &frames) != 1 || frames < 1)) {
        return 2;
    }
    auto platformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (platformDisplay == nullptr) return 1;
    EGLDisplay display = platformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) return 1;
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return 1;
    const EGLint attributes[] = {EGL_SURFACE_TYPE,
                                 EGL_PBUFFER_BIT,
                                 EGL_RENDERABLE_TYPE,
                                 EGL_OPENGL_ES2_BIT,
                                 EGL_RED_SIZE,
                                 8,
                                 EGL_GREEN_SIZE,
                                 8,
                                 EGL_BLUE_SIZE,
                                 8,
                                 EGL_ALPHA_SIZE,
                                 8,
                                 EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, attributes, &config, 1, &count) || count < 1) return 1;
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    if (context == EGL_NO_CONTEXT || surface == EGL_NO_SURFACE) return 1;
    if (!eglMakeCurrent(display, surface, surface, context)) return 1;
    glViewport(0, 0, width, height);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (pictureWidth > 0 && !DrawPicture(pictureWidth, pictureHeight, frames)) return 1;
    glFinish();
    std::printf("first frame\n");
    std::fflush(stdout);
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroySurface(display, surface);
    eglDestroyContext(display, context);
    return 0;
}
