#pragma once
// OpenGL ES 2.0 contexts made through EGL. Headless contexts use Mesa's
// surfaceless platform (no display server needed) and draw into their own
// off-screen surface of a chosen size; window contexts draw into an X11
// window. Only this library includes the EGL headers.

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
    // A context with its own off-screen surface. With `shareWith` the two share
    // textures, buffers, shaders and programs (the loader context of the shell)
    // and the new one lives on the display of `shareWith`; without it, on the
    // surfaceless display. Null on failure, with the reason in `error` when it
    // is given.
    static std::unique_ptr<EglContext> CreateHeadless(const ContextOptions& options,
                                                      const EglContext* shareWith, std::string* error);
    // A context drawing into the X11 window `nativeWindow` of the X display
    // `nativeDisplay` (an Xlib Display*). Contexts made later with this one as
    // `shareWith` live on the same display.
    static std::unique_ptr<EglContext> CreateForWindow(void* nativeDisplay, unsigned long nativeWindow,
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
    // The entry point of an OpenGL ES or EGL function by name; null when unknown.
    static void* GetProcAddress(const char* name);

    // Shows the window surface's back buffer; false for off-screen surfaces.
    bool SwapBuffers();
    // Minimum number of display refreshes per swap (1: wait for vertical sync).
    bool SetSwapInterval(int interval);

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    // The EGLContext handle.
    void* GetNativeContext() const { return m_context; }

private:
    EglContext() = default;

    void* m_display = nullptr;
    void* m_context = nullptr;
    void* m_config = nullptr;
    void* m_surface = nullptr;
    bool m_window = false;
    int m_width = 0;
    int m_height = 0;
};

// Keeps at most one frame in flight on the calling thread's current context,
// as a display's swap chain does where nothing is shown: Mark() after a
// frame's commands puts a fence behind them, flushes, and waits until the
// frame before is done. Unbounded frames in flight let the driver hold the
// work of each, and the textures that work reads after they are deleted.
// Without fence syncs (EGL_KHR_fence_sync) it waits for the frame itself.
class FrameFence {
public:
    FrameFence() = default;
    ~FrameFence();
    FrameFence(const FrameFence&) = delete;
    FrameFence& operator=(const FrameFence&) = delete;

    void Mark();

private:
    void* m_display = nullptr;
    void* m_previous = nullptr;  // the fence behind the frame before
};

}  // namespace gl
}  // namespace platform
