#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/gl/EglContext.h"
#include "platform/gl/ShaderProgram.h"

namespace {

using platform::gl::ContextOptions;
using platform::gl::EglContext;
using platform::gl::FrameFence;

std::unique_ptr<EglContext> MakeContext(int width, int height, const EglContext* shareWith = nullptr) {
    ContextOptions options;
    options.width = width;
    options.height = height;
    std::string error;
    std::unique_ptr<EglContext> context = EglContext::CreateHeadless(options, shareWith, &error);
    EXPECT_NE(context, nullptr) << error;
    return context;
}

TEST(EglContext, IsAStrictES2ContextThatDrawsIntoItsSurface) {
    std::unique_ptr<EglContext> context = MakeContext(32, 16);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(context->MakeCurrent());
    EXPECT_TRUE(context->IsCurrent());

    // The tests run with MESA_GLES_VERSION_OVERRIDE=2.0: nothing past ES 2.0.
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(std::strncmp(version, "OpenGL ES 2.0", 13), 0) << version;

    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 32);
    EXPECT_EQ(viewport[3], 16);
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    EXPECT_GE(depthBits, 16);

    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {};
    glReadPixels(31, 15, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[3], 255);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    EXPECT_TRUE(EglContext::ReleaseCurrent());
    EXPECT_FALSE(context->IsCurrent());
}

TEST(EglContext, SharedContextSeesObjectsFromAnotherThread) {
    std::unique_ptr<EglContext> main = MakeContext(4, 4);
    ASSERT_NE(main, nullptr);
    std::unique_ptr<EglContext> loader = MakeContext(1, 1, main.get());
    ASSERT_NE(loader, nullptr);

    // The loader context makes a texture on its own thread ...
    GLuint texture = 0;
    bool loaderCurrent = false;
    std::thread worker([&] {
        loaderCurrent = loader->MakeCurrent();
        if (!loaderCurrent) return;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        const unsigned char green[4] = {0, 255, 0, 255};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, green);
        glFinish();
        EglContext::ReleaseCurrent();
    });
    worker.join();
    ASSERT_TRUE(loaderCurrent);
    ASSERT_NE(texture, 0u);

    // ... which the main context knows.
    ASSERT_TRUE(main->MakeCurrent());
    EXPECT_EQ(glIsTexture(texture), GL_TRUE);
    glDeleteTextures(1, &texture);
}

TEST(EglContext, RefusesAnEmptySurface) {
    ContextOptions options;
    options.width = 0;
    std::string error;
    EXPECT_EQ(EglContext::CreateHeadless(options, nullptr, &error), nullptr);
    EXPECT_FALSE(error.empty());
}

// Two frames marked: a heavy one behind a fence of the test's own, then an
// empty one. 0 when the test's fence is signalled once the second Mark()
// returns, 1 when not, 2 when the frame could not be drawn.
int MarkTwoFrames() {
    // The rasterizer on threads of its own, as outside the tests: on the
    // calling thread (the tests' setting) every flush finishes its work.
    setenv("LP_NUM_THREADS", "2", 1);
    std::unique_ptr<EglContext> context = MakeContext(256, 256);
    if (context == nullptr || !context->MakeCurrent()) return 2;
    auto createSync = reinterpret_cast<PFNEGLCREATESYNCKHRPROC>(eglGetProcAddress("eglCreateSyncKHR"));
    auto syncAttribute =
        reinterpret_cast<PFNEGLGETSYNCATTRIBKHRPROC>(eglGetProcAddress("eglGetSyncAttribKHR"));
    if (createSync == nullptr || syncAttribute == nullptr) return 2;
    // Some hundred million steps of a fragment loop: far longer than the calls between the marks.
    const GLuint program =
        platform::gl::BuildProgram("attribute vec4 inPos;\nvoid main() { gl_Position = inPos; }\n",
                                   "precision highp float;\n"
                                   "void main() {\n"
                                   "  vec2 c = gl_FragCoord.xy;\n"
                                   "  for (int i = 0; i < 2000; ++i) c = fract(c * 1.618 + vec2(0.1, 0.3));\n"
                                   "  gl_FragColor = vec4(c, 0.0, 1.0);\n"
                                   "}\n",
                                   {"inPos"});
    if (program == 0) return 2;
    glUseProgram(program);
    const GLfloat corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, corners);
    FrameFence frames;
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    EGLDisplay display = eglGetCurrentDisplay();
    EGLSyncKHR heavyDone = createSync(display, EGL_SYNC_FENCE_KHR, nullptr);
    if (heavyDone == EGL_NO_SYNC_KHR) return 2;
    frames.Mark();
    glClear(GL_COLOR_BUFFER_BIT);
    frames.Mark();
    EGLint status = 0;
    if (!syncAttribute(display, heavyDone, EGL_SYNC_STATUS_KHR, &status)) return 2;
    std::fprintf(stderr, "the heavy frame %s\n", status == EGL_SIGNALED_KHR ? "is done" : "still runs");
    return status == EGL_SIGNALED_KHR ? 0 : 1;
}

// A frame marked waits until the frame before is done, so no more than one
// frame's work is in flight (the driver holds what that work reads).
TEST(FrameFence, AMarkedFrameReturnsOnceTheFrameBeforeIsDone) {
    // A process of its own, whose driver has not read its settings yet; it
    // ends without the leak check, which the rasterizer's threads upset.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(_exit(MarkTwoFrames()), ::testing::ExitedWithCode(0), "the heavy frame is done");
}

}  // namespace
