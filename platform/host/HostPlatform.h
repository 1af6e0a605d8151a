#pragma once
// What both Linux hosts share as the shell's platform: the folders, alerts on
// standard error, the application's activity, pending device events, and
// keeping the last shown frame for a screenshot.

#include <memory>
#include <string>
#include <vector>

#include "app/ShellPlatform.h"
#include "platform/input/InputEvent.h"
#include "platform/screens/ScreenHost.h"

namespace platform {
namespace gl {
class EglContext;
}
}  // namespace platform

namespace app {

// An OpenGL ES 2.0 context made through EGL.
class EglGraphicsContext : public GraphicsContext {
public:
    explicit EglGraphicsContext(std::unique_ptr<platform::gl::EglContext> context);
    ~EglGraphicsContext() override;
    bool MakeCurrent() override;
    platform::gl::EglContext& Egl() { return *m_context; }

private:
    std::unique_ptr<platform::gl::EglContext> m_context;
};

struct HostFolders {
    std::string resources;  // shipped data
    std::string documents;  // saves
    std::string caches;
    std::string album;  // the photo album's folder
};

class HostPlatform : public ShellPlatform {
public:
    HostPlatform(const HostFolders& folders, int width, int height);

    bool GetScreenBounds(float& width, float& height) override;
    float GetScreenScale() override { return 1.0f; }
    bool ReleaseCurrentContext() override;
    void* GetProcAddress(const char* name) override;
    bool AllocateColorStorage(int width, int height) override;
    int ShowAlert(const std::string& title, const std::string& message, const std::string& cancelButton,
                  const std::vector<std::string>& otherButtons) override;
    void RegisterForRemoteNotifications(int types) override;
    bool IsApplicationActive() override { return m_active && !m_background; }
    std::string GetResourceFolder() override { return m_folders.resources; }
    std::string GetDocumentsFolder() override { return m_folders.documents; }
    std::string GetCachesFolder() override { return m_folders.caches; }
    platform::ScreenHost& Screens() override { return m_screens; }
    // The host's stand-in camera, and the album folder.
    platform::ICameraSource* Cameras() override;
    bool WriteToPhotoAlbum(const platform::RgbaImage& picture, std::string& error) override;
    // The same screens, as recorded; the host loop passes them each frame.
    platform::RecordedScreenHost& RecordedScreens() { return m_screens; }

    // Device events since the last call: the platform's own first, then those
    // it raised itself (such as the answer to a push registration).
    virtual void PollEvents(std::vector<platform::InputEvent>& out);

    void SetActive(bool active) { m_active = active; }
    void SetBackground(bool background) { m_background = background; }
    bool IsActive() const { return m_active; }
    bool IsInBackground() const { return m_background; }
    int GetLastAlert() const { return m_lastAlert; }

    // Keep every shown frame, so the last one can be saved. Frames are copied
    // on the GPU when shown; only the one asked for is read back. Starts a new
    // session: a frame kept in an earlier session's context is forgotten.
    void SetKeepFrames(bool keep);
    // Reads the kept frame back into memory, with the context it was shown in
    // current (the shell does so before the contexts go).
    void FetchKeptFrame();
    // The last shown frame as RGBA rows, bottom row first; false before any.
    // Reads it back first when it was not yet (its context must be current).
    bool GetLastFrame(std::vector<unsigned char>& pixels, int& width, int& height);

protected:
    // Called by PresentRenderbuffer with the frame's context current.
    void KeepFrame(unsigned framebuffer, int width, int height);

private:
    HostFolders m_folders;
    int m_width = 0;
    int m_height = 0;
    bool m_active = false;
    bool m_background = false;
    int m_lastAlert = 0;
    std::vector<platform::InputEvent> m_raised;
    bool m_keepFrames = false;
    unsigned m_keptTexture = 0;  // the last shown frame, not yet read back
    std::vector<unsigned char> m_frame;
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    platform::RecordedScreenHost m_screens;
};

}  // namespace app
