#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "platform/gl/EglContext.h"

namespace {

using platform::gl::ContextOptions;
using platform::gl::EglContext;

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

}  // namespace
