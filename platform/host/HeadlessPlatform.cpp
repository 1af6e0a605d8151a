/*
 * Makes EGL contexts that can share objects with an earlier one, and presents a frame by letting
 * KeepFrame copy it for a later screenshot, then marking the frame fence; no picture reaches a
 * display.
 */
#include "platform/host/HeadlessPlatform.h"

#include "platform/gl/EglContext.h"

namespace app {

HeadlessPlatform::HeadlessPlatform(const HostFolders& folders, int width, int height)
    : HostPlatform(folders, width, height) {}

std::unique_ptr<GraphicsContext> HeadlessPlatform::CreateContext(GraphicsContext* shareGroupOf,
                                                                 std::string* error) {
    // Frames go to the shell's framebuffer object: the context's own surface is a token.
    platform::gl::ContextOptions options;
    // The cast is unchecked: shareGroupOf must be an EglGraphicsContext, as the contexts made here
    // are.
    const platform::gl::EglContext* share =
        shareGroupOf != nullptr ? &static_cast<EglGraphicsContext*>(shareGroupOf)->Egl() : nullptr;
    std::unique_ptr<platform::gl::EglContext> context =
        platform::gl::EglContext::CreateHeadless(options, share, error);
    if (context == nullptr) return nullptr;
    return std::make_unique<EglGraphicsContext>(std::move(context));
}

bool HeadlessPlatform::PresentRenderbuffer(std::uint32_t framebuffer, int width, int height) {
    KeepFrame(framebuffer, width, height);
    m_frameFence.Mark();
    return true;
}

}  // namespace app
