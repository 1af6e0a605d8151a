#include "platform/host/HostPlatform.h"

#include <cstdio>

#include "platform/gl/EglContext.h"
#include "renderer/gl/GLCalls.h"

namespace app {

namespace gl = kesto::video::gl;

EglGraphicsContext::EglGraphicsContext(std::unique_ptr<platform::gl::EglContext> context)
    : m_context(std::move(context)) {}

EglGraphicsContext::~EglGraphicsContext() = default;

bool EglGraphicsContext::MakeCurrent() {
    return m_context->MakeCurrent();
}

HostPlatform::HostPlatform(const HostFolders& folders, int width, int height)
    : m_folders(folders), m_width(width), m_height(height) {}

bool HostPlatform::GetScreenBounds(float& width, float& height) {
    width = static_cast<float>(m_width);
    height = static_cast<float>(m_height);
    return true;
}

bool HostPlatform::ReleaseCurrentContext() {
    return platform::gl::EglContext::ReleaseCurrent();
}

void* HostPlatform::GetProcAddress(const char* name) {
    return platform::gl::EglContext::GetProcAddress(name);
}

bool HostPlatform::AllocateColorStorage(int width, int height) {
    gl::RenderbufferStorage(gl::RENDERBUFFER, gl::RGBA8_OES, width, height);
    return gl::GetError() == gl::NO_ERROR;
}

int HostPlatform::ShowAlert(const std::string& title, const std::string& message,
                            const std::string& cancelButton, const std::vector<std::string>& otherButtons) {
    std::string buttons = "[0] " + cancelButton;
    for (std::size_t i = 0; i < otherButtons.size(); ++i) {
        buttons += "  [" + std::to_string(i + 1) + "] " + otherButtons[i];
    }
    std::fprintf(stderr, "%s: %s  %s\n", title.c_str(), message.c_str(), buttons.c_str());
    return ++m_lastAlert;
}

void HostPlatform::RegisterForRemoteNotifications(int /*types*/) {
    // This device has no push service: the registration fails at once.
    platform::InputEvent failed;
    failed.type = platform::InputEventType::PushTokenFailed;
    failed.text = "no push notification service on this device";
    m_raised.push_back(failed);
}

void HostPlatform::PollEvents(std::vector<platform::InputEvent>& out) {
    for (platform::InputEvent& event : m_raised) out.push_back(std::move(event));
    m_raised.clear();
}

void HostPlatform::KeepFrame(unsigned framebuffer, int width, int height) {
    if (!m_keepFrames || width < 1 || height < 1) return;
    gl::GLint bound = 0;
    gl::GetIntegerv(gl::FRAMEBUFFER_BINDING, &bound);
    gl::BindFramebuffer(gl::FRAMEBUFFER, framebuffer);
    gl::GLint packAlignment = 4;
    gl::GetIntegerv(gl::PACK_ALIGNMENT, &packAlignment);
    gl::PixelStorei(gl::PACK_ALIGNMENT, 1);
    m_frame.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    gl::ReadPixels(0, 0, width, height, gl::RGBA, gl::UNSIGNED_BYTE, m_frame.data());
    gl::PixelStorei(gl::PACK_ALIGNMENT, packAlignment);
    gl::BindFramebuffer(gl::FRAMEBUFFER, static_cast<gl::GLuint>(bound));
    m_frameWidth = width;
    m_frameHeight = height;
}

bool HostPlatform::GetLastFrame(std::vector<unsigned char>& pixels, int& width, int& height) const {
    if (m_frame.empty()) return false;
    pixels = m_frame;
    width = m_frameWidth;
    height = m_frameHeight;
    return true;
}

}  // namespace app
