#pragma once
// What the framework's delegate and views ask of the device's user-interface
// platform: screens, graphics contexts, the run loop, windows, notifications
// and a few device facts. The device shell implements it over its window and
// OpenGL ES context; tests use a recording stub.

#include <functional>
#include <string>
#include <vector>

namespace ovf {

class GLApi;
class GenericGLView;
class TextField;
class Window;

struct Size {
    float width = 0.0f;
    float height = 0.0f;
};

class Screen {
public:
    virtual ~Screen() = default;
    // In points.
    virtual Size GetBounds() = 0;
    virtual bool RespondsToScale() = 0;
    virtual float GetScale() = 0;
    // The current mode's size in pixels; false when the screen has no current mode.
    virtual bool GetCurrentModeSize(Size* pixels) = 0;
    virtual int GetModeCount() = 0;
    virtual Size GetModeSize(int index) = 0;
    virtual void SetCurrentMode(int index) = 0;
    virtual bool SupportsOverscanCompensation() = 0;
    virtual void SetOverscanCompensation(int value) = 0;
};

class GLContext {
public:
    virtual ~GLContext() = default;
    // 1 or 2: the OpenGL ES version.
    virtual int GetApi() = 0;
    // Storage for the bound renderbuffer from the view's drawable surface.
    virtual bool RenderbufferStorageFromDrawable(GenericGLView* view) = 0;
    // Shows the bound renderbuffer.
    virtual bool PresentRenderbuffer() = 0;
};

enum class Notification {
    kDeviceOrientation,
    kScreenConnect,
    kScreenDisconnect,
    kTextDidChange,
    kReachability,
    kKeyboardWillHide,
};

class Platform {
public:
    using Callback = std::function<void()>;

    virtual ~Platform() = default;

    // The main screen first; empty when there is no screen.
    virtual std::vector<Screen*> GetScreens() = 0;
    virtual std::string GetSystemVersion() = 0;
    virtual std::string GetHardwareModel() = 0;
    virtual int GetMemoryPressureLevel() = 0;
    virtual std::vector<std::string> GetNetworkInterfaces() = 0;
    // The Wi-Fi network the interface is joined to; empty when none.
    virtual std::string GetNetworkName(const std::string& interfaceName) = 0;
    // A started notifier of local Wi-Fi reachability changes.
    virtual void* StartWifiReachability() = 0;
    virtual void StopWifiReachability(void* notifier) = 0;

    // Null when the API is not available. Contexts live until DestroyContext.
    virtual GLContext* CreateContext(int api, GLContext* shareWith) = 0;
    virtual void DestroyContext(GLContext* context) = 0;
    // Makes the context current on the calling thread (null: none); true on success.
    virtual bool SetCurrentContext(GLContext* context) = 0;
    virtual GLContext* GetCurrentContext() = 0;
    // The OpenGL ES calls of the current context.
    virtual GLApi& GetGL() = 0;

    // Calls `tick` on the main thread every `frameInterval` display refreshes.
    virtual void* CreateDisplayLink(int frameInterval, Callback tick) = 0;
    virtual void* CreateTimer(double seconds, bool repeats, Callback fire) = 0;
    // Stops a display link or timer.
    virtual void Invalidate(void* linkOrTimer) = 0;
    // Runs the main run loop once without waiting; true when it handled a source.
    virtual bool RunLoopRunOnce() = 0;
    // Queues work for the main thread without waiting for it.
    virtual void PerformOnMainThread(Callback work) = 0;
    virtual bool IsMultiThreaded() = 0;
    virtual void DetachThread(Callback work) = 0;

    virtual void ShowWindow(Window* window, bool makeKey) = 0;
    virtual void HideWindow(Window* window) = 0;
    // Starts or stops delivering a notification to the delegate's handler.
    virtual void Observe(Notification notification, bool observe) = 0;
    virtual void SetOrientationNotifications(bool on) = 0;
    // Gives the text field the keyboard (or takes it away); true on success.
    virtual bool SetFirstResponder(TextField* field, bool first) = 0;
};

}  // namespace ovf
