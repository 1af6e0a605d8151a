#pragma once
// The windowed host's platform: an SDL2 window on X11 with OpenGL ES 2.0
// through EGL. Frames are drawn off-screen and shown in the window by a
// window layer with vertical sync; mouse and touch arrive as touches, window
// focus and minimising as the application's life cycle.

#include <memory>
#include <string>

#include "platform/host/HostPlatform.h"

namespace platform {
class SdlWindow;
namespace gl {
class WindowLayer;
}
}  // namespace platform

namespace app {

class WindowedPlatform : public HostPlatform {
public:
    // The window is made here; null with the reason in `error` when it cannot be.
    static std::unique_ptr<WindowedPlatform> Create(const HostFolders& folders, int width, int height,
                                                    std::string* error);
    ~WindowedPlatform() override;

    bool GetScreenBounds(float& width, float& height) override;
    std::unique_ptr<GraphicsContext> CreateContext(GraphicsContext* shareGroupOf,
                                                   std::string* error) override;
    bool PresentRenderbuffer(std::uint32_t framebuffer, int width, int height) override;
    void SetIdleTimerDisabled(bool disabled) override;
    void PollEvents(std::vector<platform::InputEvent>& out) override;

private:
    WindowedPlatform(const HostFolders& folders, std::unique_ptr<platform::SdlWindow> window);

    std::unique_ptr<platform::SdlWindow> m_window;
    // Draws into the window; made with the first context, in its share group.
    std::unique_ptr<platform::gl::EglContext> m_windowContext;
    std::unique_ptr<platform::gl::WindowLayer> m_layer;
};

}  // namespace app
