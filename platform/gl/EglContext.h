#pragma once
// OpenGL ES 2.0 contexts made through EGL on Mesa's surfaceless platform: no
// display server is needed. Each context draws into its own off-screen
// surface of a chosen size. Only this library includes the EGL headers.

#include <memory>
#include <string>

namespace platform {
namespace gl {

struct ContextOptions {
    int width = 1;  // size of the context's own surface, in pixels
    int height = 1;
    int depthBits = 16;
    int stencilBits = 0;
};

class EglContext {
public:
    // A context with its own surface. With `shareWith` the two share textures,
    // buffers, shaders and programs (the loader context of the shell). Null on
    // failure, with the reason in `error` when it is given.
    static std::unique_ptr<EglContext> CreateHeadless(const ContextOptions& options,
                                                      const EglContext* shareWith, std::string* error);

    // Releases the context first when it is current on the calling thread.
    ~EglContext();
    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;

    // Makes the context and its surface current on the calling thread.
    bool MakeCurrent();
    bool IsCurrent() const;
    // Leaves the calling thread without a current context.
    static bool ReleaseCurrent();

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    // The EGLContext handle.
    void* GetNativeContext() const { return m_context; }

private:
    EglContext() = default;

    void* m_display = nullptr;
    void* m_context = nullptr;
    void* m_surface = nullptr;
    int m_width = 0;
    int m_height = 0;
};

}  // namespace gl
}  // namespace platform
