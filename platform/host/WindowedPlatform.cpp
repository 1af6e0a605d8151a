/*
 * Shows the shell's frames in an SDL window. Create makes the window first and builds the platform
 * around it; the first CreateContext call then makes the window's own EGL context and the layer,
 * and later calls add only an off-screen context. Each presented frame goes to the base class and
 * then through the layer. Until a context exists there is no layer, so presenting reports false.
 */
#include "platform/host/WindowedPlatform.h"

#include "platform/gl/EglContext.h"
#include "platform/gl/WindowLayer.h"
#include "platform/sdl/SdlWindow.h"

namespace app {

std::unique_ptr<WindowedPlatform> WindowedPlatform::Create(const HostFolders& folders, int width, int height,
                                                           std::string* error) {
    std::unique_ptr<platform::SdlWindow> window =
        platform::SdlWindow::Create("Larkhollow", width, height, error);
    if (window == nullptr) return nullptr;
    return std::unique_ptr<WindowedPlatform>(new WindowedPlatform(folders, std::move(window)));
}

// The base class is built before m_window, so the size is read while `window` still holds the
// window; the move comes after.
WindowedPlatform::WindowedPlatform(const HostFolders& folders, std::unique_ptr<platform::SdlWindow> window)
    : HostPlatform(folders, window->GetWidth(), window->GetHeight()), m_window(std::move(window)) {}

WindowedPlatform::~WindowedPlatform() {
    // The layer and the window's context go before the window they draw into.
    m_layer.reset();
    m_windowContext.reset();
}

bool WindowedPlatform::GetScreenBounds(float& width, float& height) {
    width = static_cast<float>(m_window->GetWidth());
    height = static_cast<float>(m_window->GetHeight());
    return true;
}

std::unique_ptr<GraphicsContext> WindowedPlatform::CreateContext(GraphicsContext* shareGroupOf,
                                                                 std::string* error) {
    // Made once and kept even if a later step fails, so another call after a failure reuses it.
    if (m_windowContext == nullptr) {
        m_windowContext = platform::gl::EglContext::CreateForWindow(
            m_window->GetNativeDisplay(), m_window->GetNativeWindow(), nullptr, error);
        if (m_windowContext == nullptr) return nullptr;
    }
    // Every context joins the window context's share group, so the window
    // layer can draw what they drew.
    const platform::gl::EglContext* share = shareGroupOf != nullptr
                                                ? &static_cast<EglGraphicsContext*>(shareGroupOf)->Egl()
                                                : m_windowContext.get();
    platform::gl::ContextOptions options;
    std::unique_ptr<platform::gl::EglContext> context =
        platform::gl::EglContext::CreateHeadless(options, share, error);
    if (context == nullptr) return nullptr;
    // The layer needs an off-screen context beside the window's, so the first one serves. If this
    // fails, the new context is dropped and the next call tries again.
    if (m_layer == nullptr) {
        m_layer = platform::gl::WindowLayer::Create(*m_windowContext, *context, error);
        if (m_layer == nullptr) return nullptr;
    }
    return std::make_unique<EglGraphicsContext>(std::move(context));
}

bool WindowedPlatform::PresentRenderbuffer(std::uint32_t framebuffer, int width, int height) {
    // Kept before the layer is tried, so the frame is recorded even when the window cannot show
    // it.
    KeepFrame(framebuffer, width, height);
    return m_layer != nullptr && m_layer->Present(framebuffer, width, height);
}

void WindowedPlatform::SetIdleTimerDisabled(bool disabled) {
    m_window->SetScreenSaverEnabled(!disabled);
}

void WindowedPlatform::PollEvents(std::vector<platform::InputEvent>& out) {
    m_window->PollEvents(out);
    HostPlatform::PollEvents(out);
}

}  // namespace app
