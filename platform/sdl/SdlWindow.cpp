/*
 * Makes the one X11 window through the SDL table and translates SDL's events into the game's input
 * events. Create sets the hints, starts video, makes the window and takes its native handles,
 * undoing the earlier steps when a later one fails. After that PollEvents is meant to be called
 * regularly: it empties SDL's queue into the caller's list and then lets the wheel pinch add its
 * own steps. The mouse state and the pinch live between calls, so a drag or a zoom can span
 * several of them.
 */
#include "platform/sdl/SdlWindow.h"

#include <cstdlib>

#include "platform/sdl/SdlLibrary.h"

namespace platform {

namespace {

// The mouse is one finger with its own identity; touch screen fingers get
// theirs from SDL's finger ids, kept clear of it.
constexpr std::int32_t kMouseTouchId = 1;

// The mask keeps the low 30 bits, so the result stays positive in 32 bits, and adding 2 moves it
// past 0 and the mouse's 1. Finger id 0 becomes 2 and finger id 5 becomes 7.
std::int32_t FingerIdentity(SDL_FingerID finger) {
    return static_cast<std::int32_t>((static_cast<std::uint64_t>(finger) & 0x3FFFFFFF) + 2);
}

InputEvent TouchEvent(InputEventType type, std::int32_t id, float x, float y) {
    InputEvent event;
    event.type = type;
    event.touches.push_back(TouchPoint{id, x, y});
    return event;
}

InputEvent PlainEvent(InputEventType type) {
    InputEvent event;
    event.type = type;
    return event;
}

}  // namespace

// The phone's back key is Escape (or the keyboard's back key), its menu key
// the menu key or F10 (keyboards without one); other keys have no device key
// (0).
int SdlWindow::DeviceKey(std::int32_t key) {
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return kKeyBack;
        case SDLK_MENU:
        case SDLK_APPLICATION:
        case SDLK_F10:
            return kKeyMenu;
        default:
            return 0;
    }
}

bool SdlWindow::DisplayAvailable() {
    const char* x11 = std::getenv("DISPLAY");
    // An empty DISPLAY counts as none. The server itself is not contacted, so Create can still
    // fail after this returns true.
    return x11 != nullptr && x11[0] != 0;
}

std::unique_ptr<SdlWindow> SdlWindow::Create(const std::string& title, int width, int height,
                                             std::string* error) {
    auto fail = [error](const std::string& why) -> std::unique_ptr<SdlWindow> {
        if (error != nullptr) *error = why;
        return nullptr;
    };
    std::string why;
    const SdlLibrary* sdl = LoadSdl(&why);
    if (sdl == nullptr) return fail(why);
    // EGL draws into the window through its X11 handles.
    sdl->SetHint(SDL_HINT_VIDEODRIVER, "x11");
    // The screen may sleep as the user set it (the game keeps its idle timer).
    sdl->SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // SDL reads both hints while the video subsystem starts, so they have to be set before this
    // call.
    if (sdl->InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(std::string("SDL video: ") + sdl->GetError());
    SDL_Window* window = sdl->CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                           width, height, SDL_WINDOW_SHOWN);
    if (window == nullptr) {
        // The error text is taken before the subsystem is shut down, since that call may change
        // SDL's last error.
        why = std::string("SDL window: ") + sdl->GetError();
        sdl->QuitSubSystem(SDL_INIT_VIDEO);
        return fail(why);
    }
    SDL_SysWMinfo info;
    // SDL uses this version to know which layout of `info` the caller was built with, so it must
    // be filled in before the query.
    SDL_VERSION(&info.version);
    // The driver hint can be overridden from the environment, so the window's real subsystem is
    // checked before the X11 members of the union are read.
    if (!sdl->GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        sdl->DestroyWindow(window);
        sdl->QuitSubSystem(SDL_INIT_VIDEO);
        return fail("the window host needs an X11 window");
    }
    // The object is made after the last step that returns an error, so its destructor has a real
    // window to destroy; the failing paths above clean up by themselves.
    std::unique_ptr<SdlWindow> result(new SdlWindow());
    result->m_window = window;
    result->m_nativeDisplay = info.info.x11.display;
    result->m_nativeWindow = info.info.x11.window;
    // The window is made without the resizable flag and its size is read once, here. Finger
    // positions are scaled by these values.
    sdl->GetWindowSize(window, &result->m_width, &result->m_height);
    sdl->StartTextInput();
    return result;
}

// A window exists only once the library was loaded.
SdlWindow::~SdlWindow() {
    // LoadSdl hands back the same table that Create used, which is why the result is not tested
    // here or in the other methods.
    const SdlLibrary* sdl = LoadSdl();
    sdl->StopTextInput();
    sdl->DestroyWindow(static_cast<SDL_Window*>(m_window));
    // The whole library goes with the one window, its desktop-bus connection too.
    sdl->Quit();
}

void SdlWindow::SetScreenSaverEnabled(bool enabled) {
    const SdlLibrary* sdl = LoadSdl();
    if (enabled) {
        sdl->AllowScreenSaver();
    } else {
        sdl->BlockScreenSaver();
    }
}

void SdlWindow::PollEvents(std::vector<InputEvent>& out) {
    const SdlLibrary* sdl = LoadSdl();
    SDL_Event e;
    while (sdl->PollEvent(&e) != 0) {
        switch (e.type) {
            case SDL_MOUSEBUTTONDOWN:
                // SDL also makes mouse events out of touches and marks them SDL_TOUCH_MOUSEID.
                // They are dropped here because the finger events below already report the same
                // touch.
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                    m_mouseDown = true;
                    out.push_back(TouchEvent(InputEventType::TouchDown, kMouseTouchId,
                                             static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                }
                break;
            case SDL_MOUSEMOTION:
                // Without a held left button the pointer is no finger, so plain hovering yields no
                // events.
                if (m_mouseDown && e.motion.which != SDL_TOUCH_MOUSEID) {
                    out.push_back(TouchEvent(InputEventType::TouchMove, kMouseTouchId,
                                             static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
                }
                break;
            case SDL_MOUSEBUTTONUP:
                // A release counts only after a press seen here, so the mouse sends no TouchUp
                // without its TouchDown.
                if (e.button.button == SDL_BUTTON_LEFT && m_mouseDown &&
                    e.button.which != SDL_TOUCH_MOUSEID) {
                    m_mouseDown = false;
                    out.push_back(TouchEvent(InputEventType::TouchUp, kMouseTouchId,
                                             static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                }
                break;
            case SDL_MOUSEWHEEL:
                // Only the vertical turn zooms; a flipped wheel turns the other way.
                if (e.wheel.which != SDL_TOUCH_MOUSEID && e.wheel.y != 0) {
                    // A flipped wheel reports the opposite sign: a `y` of 2 is passed on as -2, so
                    // the same turn of the wheel zooms the same way.
                    const int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
                    m_wheel.Turn(static_cast<float>(e.wheel.mouseX), static_cast<float>(e.wheel.mouseY),
                                 notches);
                }
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                const InputEventType type = e.type == SDL_FINGERDOWN ? InputEventType::TouchDown
                                            : e.type == SDL_FINGERUP ? InputEventType::TouchUp
                                                                     : InputEventType::TouchMove;
                // SDL gives finger positions as fractions of the window, so they are scaled to the
                // points the mouse uses: x = 0.5 in a window 320 wide becomes 160.
                out.push_back(TouchEvent(type, FingerIdentity(e.tfinger.fingerId), e.tfinger.x * m_width,
                                         e.tfinger.y * m_height));
                break;
            }
            case SDL_KEYUP:
                // The device's keys are acted on when released: one event for the stroke.
                if (const int key = DeviceKey(e.key.keysym.sym); key != 0) {
                    // Keys that DeviceKey maps to 0 add nothing here; typed letters arrive through
                    // SDL_TEXTINPUT instead.
                    InputEvent stroke = PlainEvent(InputEventType::Key);
                    stroke.value = key;
                    out.push_back(stroke);
                }
                break;
            case SDL_TEXTINPUT: {
                InputEvent text = PlainEvent(InputEventType::Text);
                // SDL delivers the text as UTF-8, so one event may hold several bytes for a single
                // character.
                text.text = e.text.text;
                out.push_back(text);
                break;
            }
            case SDL_WINDOWEVENT:
                // Focus and minimising are separate events in SDL, so minimising a focused window
                // can add both ResignActive and EnterBackground, in the order SDL reports them.
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        out.push_back(PlainEvent(InputEventType::ResignActive));
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        out.push_back(PlainEvent(InputEventType::BecomeActive));
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        out.push_back(PlainEvent(InputEventType::EnterBackground));
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                        out.push_back(PlainEvent(InputEventType::EnterForeground));
                        break;
                    default:
                        break;
                }
                break;
            case SDL_APP_LOWMEMORY:
                out.push_back(PlainEvent(InputEventType::MemoryWarning));
                break;
            case SDL_QUIT:
                out.push_back(PlainEvent(InputEventType::Terminate));
                break;
            default:
                break;
        }
    }
    // The wheel's pinch goes on, a step every few refreshes.
    m_wheel.Poll(out);
}

}  // namespace platform
