#pragma once
// The one window of the windowed host, made with SDL2 on X11: its native
// handles for EGL, and its events turned into device input events (mouse and
// touch as touches in window points, the wheel as a pinch about the pointer,
// text input, focus and minimise as the application's life-cycle, quit as
// termination). Only this library includes the SDL headers.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/input/InputEvent.h"
#include "platform/input/WheelPinch.h"

namespace platform {

class SdlWindow {
public:
    // A shown window of `width` x `height` points titled `title`; null on
    // failure with the reason in `error`. Only one window exists at a time.
    static std::unique_ptr<SdlWindow> Create(const std::string& title, int width, int height,
                                             std::string* error);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // True when a display server is named in the environment.
    static bool DisplayAvailable();
    // The device key (kKeyBack, kKeyMenu) of an SDL key code, 0 for a key
    // the device has not.
    static int DeviceKey(std::int32_t sdlKey);

    // The Xlib Display* and the X window, for EGL.
    void* GetNativeDisplay() const { return m_nativeDisplay; }
    unsigned long GetNativeWindow() const { return m_nativeWindow; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }

    // Appends the events that arrived since the last call.
    void PollEvents(std::vector<InputEvent>& out);
    // Lets the screen saver blank the screen (true) or keeps it awake (false).
    void SetScreenSaverEnabled(bool enabled);

private:
    SdlWindow() = default;

    void* m_window = nullptr;
    void* m_nativeDisplay = nullptr;
    unsigned long m_nativeWindow = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_mouseDown = false;
    WheelPinch m_wheel;
};

}  // namespace platform
