#pragma once
// The headless host's platform: OpenGL ES 2.0 through EGL on Mesa's
// surfaceless platform, no display server; frames are drawn into an
// off-screen framebuffer of the chosen size and shown nowhere.

#include "platform/gl/EglContext.h"
#include "platform/host/HostPlatform.h"

namespace app {

class HeadlessPlatform : public HostPlatform {
public:
    HeadlessPlatform(const HostFolders& folders, int width, int height);

    std::unique_ptr<GraphicsContext> CreateContext(GraphicsContext* shareGroupOf,
                                                   std::string* error) override;
    bool PresentRenderbuffer(std::uint32_t framebuffer, int width, int height) override;
    void SetIdleTimerDisabled(bool /*disabled*/) override {}

private:
    // Shown frames wait for the one before, as on a display.
    platform::gl::FrameFence m_frameFence;
};

}  // namespace app
