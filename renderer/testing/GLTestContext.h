#pragma once
// Test support: a headless OpenGL ES 2.0 context current on the test's thread.

#include <memory>
#include <string>

#include "platform/gl/EglContext.h"

namespace kesto {
namespace video {
namespace test {

class GLTestContext {
public:
    // Makes a context of the given size current; false with the reason in Error().
    bool Create(int width = 64, int height = 64) {
        platform::gl::ContextOptions options;
        options.width = width;
        options.height = height;
        options.stencilBits = 8;
        m_context = platform::gl::EglContext::CreateHeadless(options, nullptr, &m_error);
        if (m_context == nullptr) return false;
        if (!m_context->MakeCurrent()) {
            m_error = "the context could not be made current";
            return false;
        }
        return true;
    }
    const std::string& Error() const { return m_error; }

private:
    std::unique_ptr<platform::gl::EglContext> m_context;
    std::string m_error;
};

}  // namespace test
}  // namespace video
}  // namespace kesto
