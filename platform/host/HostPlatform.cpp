/*
 * Supplies the parts of the shell's platform that do not depend on how a frame is shown: screen
 * size, EGL calls, alerts, device events and the kept frame. A shown frame is copied into a
 * texture by KeepFrame, read into memory by FetchKeptFrame and handed out by GetLastFrame; the
 * texture's context must be current for the copy and the read-back. Events raised here wait in
 * m_raised until PollEvents hands them over.
 */
#include "platform/host/HostPlatform.h"

#include <cstdio>

#include "platform/gl/EglContext.h"
#include "platform/host/CameraStandIn.h"
#include "platform/host/PhotoAlbum.h"
#include "renderer/gl/GLCalls.h"

namespace app {

namespace gl = kesto::video::gl;

EglGraphicsContext::EglGraphicsContext(std::unique_ptr<platform::gl::EglContext> context)
    : m_context(std::move(context)) {}

// Defined here because the header only declares EglContext, and unique_ptr needs the full type to
// delete it.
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

// Works on the renderbuffer the caller has bound; GetError decides, so an error flag still pending
// from an earlier call also gives false.
bool HostPlatform::AllocateColorStorage(int width, int height) {
    gl::RenderbufferStorage(gl::RENDERBUFFER, gl::RGBA8_OES, width, height);
    return gl::GetError() == gl::NO_ERROR;
}

platform::ICameraSource* HostPlatform::Cameras() {
    return &CameraStandIn();
}

bool HostPlatform::WriteToPhotoAlbum(const platform::RgbaImage& picture, std::string& error) {
    if (!m_folders.album.empty() && !SaveToPhotoAlbum(picture, m_folders.album).empty()) return true;
    error = "The photo could not be written to the album.";
    return false;
}

// Does not wait for an answer. Cancel is button 0 and the others count from 1, so "OK" with
// {"Retry"} prints "[0] OK  [1] Retry"; the returned ids start at 1, which leaves 0 for no alert
// yet.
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

void HostPlatform::SetKeepFrames(bool keep) {
    m_keepFrames = keep;
    // Dropped without a delete: texture names belong to a context, and the one now current may use
    // the same number for something else.
    m_keptTexture = 0;
    m_frame.clear();
}

void HostPlatform::KeepFrame(unsigned framebuffer, int width, int height) {
    if (!m_keepFrames || width < 1 || height < 1) return;
    // A copy on the GPU: reading every frame back would stall each one.
    gl::GLint boundFramebuffer = 0, boundTexture = 0;
    gl::GetIntegerv(gl::FRAMEBUFFER_BINDING, &boundFramebuffer);
    gl::GetIntegerv(gl::TEXTURE_BINDING_2D, &boundTexture);
    // Storage is made anew only for the first frame or a new size; otherwise the copy overwrites
    // the old texels.
    if (m_keptTexture == 0 || width != m_frameWidth || height != m_frameHeight) {
        if (m_keptTexture == 0) gl::GenTextures(1, &m_keptTexture);
        gl::BindTexture(gl::TEXTURE_2D, m_keptTexture);
        gl::TexImage2D(gl::TEXTURE_2D, 0, gl::RGBA, width, height, 0, gl::RGBA, gl::UNSIGNED_BYTE, nullptr);
        gl::TexParameteri(gl::TEXTURE_2D, gl::TEXTURE_MIN_FILTER, gl::NEAREST);
        gl::TexParameteri(gl::TEXTURE_2D, gl::TEXTURE_MAG_FILTER, gl::NEAREST);
    } else {
        gl::BindTexture(gl::TEXTURE_2D, m_keptTexture);
    }
    gl::BindFramebuffer(gl::FRAMEBUFFER, framebuffer);
    gl::CopyTexSubImage2D(gl::TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
    // The engine's state cache expects its bindings back.
    gl::BindTexture(gl::TEXTURE_2D, static_cast<gl::GLuint>(boundTexture));
    gl::BindFramebuffer(gl::FRAMEBUFFER, static_cast<gl::GLuint>(boundFramebuffer));
    m_frameWidth = width;
    m_frameHeight = height;
    // Drops pixels read back from an older frame, so a failed read-back gives no frame instead of
    // a stale one.
    m_frame.clear();
}

void HostPlatform::FetchKeptFrame() {
    if (m_keptTexture == 0) return;
    gl::GLint boundFramebuffer = 0;
    gl::GetIntegerv(gl::FRAMEBUFFER_BINDING, &boundFramebuffer);
    gl::GLuint reader = 0;
    gl::GenFramebuffers(1, &reader);
    gl::BindFramebuffer(gl::FRAMEBUFFER, reader);
    gl::FramebufferTexture2D(gl::FRAMEBUFFER, gl::COLOR_ATTACHMENT0, gl::TEXTURE_2D, m_keptTexture, 0);
    if (gl::CheckFramebufferStatus(gl::FRAMEBUFFER) == gl::FRAMEBUFFER_COMPLETE) {
        gl::GLint packAlignment = 4;
        gl::GetIntegerv(gl::PACK_ALIGNMENT, &packAlignment);
        // Rows must be packed without gaps to fit m_frame: at an alignment of 8, a width of 3
        // would pad its 12-byte rows to 16.
        gl::PixelStorei(gl::PACK_ALIGNMENT, 1);
        m_frame.assign(static_cast<std::size_t>(m_frameWidth) * static_cast<std::size_t>(m_frameHeight) * 4,
                       0);
        gl::ReadPixels(0, 0, m_frameWidth, m_frameHeight, gl::RGBA, gl::UNSIGNED_BYTE, m_frame.data());
        gl::PixelStorei(gl::PACK_ALIGNMENT, packAlignment);
    }
    gl::BindFramebuffer(gl::FRAMEBUFFER, static_cast<gl::GLuint>(boundFramebuffer));
    gl::DeleteFramebuffers(1, &reader);
    // The texture goes even when the framebuffer was incomplete; the zero makes a second fetch do
    // nothing and the next KeepFrame make a new one.
    gl::DeleteTextures(1, &m_keptTexture);
    m_keptTexture = 0;
}

bool HostPlatform::GetLastFrame(std::vector<unsigned char>& pixels, int& width, int& height) {
    FetchKeptFrame();
    if (m_frame.empty()) return false;
    pixels = m_frame;
    width = m_frameWidth;
    height = m_frameHeight;
    return true;
}

}  // namespace app
