/*
 * Serves the shell's device calls through EGL and OpenGL ES, prints alerts to stderr, and holds
 * events raised here until the next poll. Frame capture works in two stages: KeepFrame copies the
 * picture into a texture on the GPU, and GetLastFrame reads it into memory only when asked. A
 * non-zero m_keptTexture means a copy is still waiting to be read; afterwards m_frame holds its
 * bytes. The capture steps need a current GL context.
 */
#include "app/HostPlatform.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdio>

#include "platform/gl/EglContext.h"

namespace app {

// Takes ownership of the context, which must not be null: MakeCurrent dereferences it directly.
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

// Sizes whichever renderbuffer is bound, so the caller binds the colour buffer first. The result
// is true only if no GL error is pending, including one left from an earlier call.
bool HostPlatform::AllocateColorStorage(int width, int height) {
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, width, height);
    return glGetError() == GL_NO_ERROR;
}

// Prints the alert and returns a new number at once, without waiting for an answer. Button 0 is
// the cancel button and the others follow from 1: "No" with {"Yes"} prints "[0] No  [1] Yes".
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
    // Queued rather than reported from inside this call, so the failure arrives with the next
    // PollEvents.
    m_raised.push_back(failed);
}

// Appends to what the caller already has in out; clearing m_raised afterwards delivers each event
// once.
void HostPlatform::PollEvents(std::vector<platform::InputEvent>& out) {
    for (platform::InputEvent& event : m_raised) out.push_back(std::move(event));
    m_raised.clear();
}

void HostPlatform::SetKeepFrames(bool keep) {
    m_keepFrames = keep;
    m_keptTexture = 0;
    m_frame.clear();
}

void HostPlatform::KeepFrame(unsigned framebuffer, int width, int height) {
    if (!m_keepFrames || width < 1 || height < 1) return;
    // A copy on the GPU: reading every frame back would stall each one.
    GLint boundFramebuffer = 0, boundTexture = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &boundFramebuffer);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
    // Storage is allocated only for a new texture or a changed size; otherwise the copy overwrites
    // the old picture in place.
    if (m_keptTexture == 0 || width != m_frameWidth || height != m_frameHeight) {
        if (m_keptTexture == 0) glGenTextures(1, &m_keptTexture);
        glBindTexture(GL_TEXTURE_2D, m_keptTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    } else {
        glBindTexture(GL_TEXTURE_2D, m_keptTexture);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
    // The engine's state cache expects its bindings back.
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(boundTexture));
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(boundFramebuffer));
    m_frameWidth = width;
    m_frameHeight = height;
    // Bytes read from an earlier frame are now out of date; empty, they make GetLastFrame depend
    // on the new texture.
    m_frame.clear();
}

void HostPlatform::FetchKeptFrame() {
    if (m_keptTexture == 0) return;
    GLint boundFramebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &boundFramebuffer);
    GLuint reader = 0;
    glGenFramebuffers(1, &reader);
    glBindFramebuffer(GL_FRAMEBUFFER, reader);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_keptTexture, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        GLint packAlignment = 4;
        glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
        // Rows must be packed tightly to fit m_frame. With an alignment of 8, a 3 by 2 picture
        // would need 16 + 12 = 28 bytes, but the buffer has 3 * 2 * 4 = 24.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        m_frame.assign(static_cast<std::size_t>(m_frameWidth) * static_cast<std::size_t>(m_frameHeight) * 4, 0);
        glReadPixels(0, 0, m_frameWidth, m_frameHeight, GL_RGBA, GL_UNSIGNED_BYTE, m_frame.data());
        glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(boundFramebuffer));
    glDeleteFramebuffers(1, &reader);
    glDeleteTextures(1, &m_keptTexture);
    // Zero marks the copy as read: another GetLastFrame reuses m_frame, and the next KeepFrame
    // makes a new texture.
    m_keptTexture = 0;
}

// Returns false, leaving the outputs untouched, when no frame was kept or its texture could not be
// read. Rows come bottom first, as glReadPixels delivers them.
bool HostPlatform::GetLastFrame(std::vector<unsigned char>& pixels, int& width, int& height) {
    FetchKeptFrame();
    if (m_frame.empty()) return false;
    pixels = m_frame;
    width = m_frameWidth;
    height = m_frameHeight;
    return true;
}

}  // namespace app
