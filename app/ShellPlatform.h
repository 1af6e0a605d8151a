#pragma once
// What the device shell asks of the platform under it: the screen, graphics
// contexts and the drawable the frames are shown through, alerts, push
// registration and the application's activity. The headless and the windowed
// host implement it; tests may stand in for it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class ICameraSource;
class ScreenHost;
struct RgbaImage;
}  // namespace platform

namespace app {

// An OpenGL ES 2.0 context.
class GraphicsContext {
public:
    virtual ~GraphicsContext() = default;
    // Makes the context current on the calling thread.
    virtual bool MakeCurrent() = 0;
};

class ShellPlatform {
public:
    virtual ~ShellPlatform() = default;

    // The main screen's size in points; false when there is no screen.
    virtual bool GetScreenBounds(float& width, float& height) = 0;
    // Pixels per point of the main screen.
    virtual float GetScreenScale() = 0;

    // A new OpenGL ES 2.0 context; with `shareGroupOf` it shares textures,
    // buffers and programs with that one. Null with the reason in `error`
    // when the device has no OpenGL ES 2.0.
    virtual std::unique_ptr<GraphicsContext> CreateContext(GraphicsContext* shareGroupOf,
                                                           std::string* error) = 0;
    // Leaves the calling thread without a current context.
    virtual bool ReleaseCurrentContext() = 0;
    // Gives the bound renderbuffer its colour storage from the drawable:
    // RGBA8, `width` x `height` pixels.
    virtual bool AllocateColorStorage(int width, int height) = 0;
    // The entry point of an OpenGL ES extension function; null when unknown.
    virtual void* GetProcAddress(const char* name) = 0;
    // Shows the colour of `framebuffer` (width x height) on the screen; the
    // context that drew it is current and stays current.
    virtual bool PresentRenderbuffer(std::uint32_t framebuffer, int width, int height) = 0;

    // Shows an alert; the returned identity comes back with the button pressed.
    virtual int ShowAlert(const std::string& title, const std::string& message,
                          const std::string& cancelButton, const std::vector<std::string>& otherButtons) = 0;
    // Asks the system for push notifications of the given kinds (badge 1, sound 2, alert 4).
    virtual void RegisterForRemoteNotifications(int types) = 0;
    // True while the application is the active one (not resigned, not in the background).
    virtual bool IsApplicationActive() = 0;
    // false keeps the screen awake; true lets it sleep as the user set it.
    virtual void SetIdleTimerDisabled(bool disabled) = 0;
    // The screens shown above the drawing view: banner, web views, age gate, camera.
    virtual platform::ScreenHost& Screens() = 0;

    // The device's cameras; null: it has none.
    virtual platform::ICameraSource* Cameras() { return nullptr; }
    // Writes the picture into the device's photo album; false with the
    // error's text when it could not.
    virtual bool WriteToPhotoAlbum(const platform::RgbaImage& /*picture*/, std::string& error) {
        error = "This device has no photo album.";
        return false;
    }

    // The folder of the shipped data, and the writable documents and caches
    // folders; empty when there is none.
    virtual std::string GetResourceFolder() = 0;
    virtual std::string GetDocumentsFolder() = 0;
    virtual std::string GetCachesFolder() = 0;
};

}  // namespace app
