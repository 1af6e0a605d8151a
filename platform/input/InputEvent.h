#pragma once
// One event from the device: what the phone's platform would deliver to the
// application delegate and its view. The window host and the scripted input
// both produce these.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The device's keys as the game knows them.
constexpr int kKeyBack = 4;
constexpr int kKeyMenu = 82;

enum class InputEventType {
    TouchDown,
    TouchMove,
    TouchUp,
    TouchCancel,
    Text,  // typed text, UTF-8
    ResignActive,
    BecomeActive,
    EnterBackground,
    EnterForeground,
    MemoryWarning,
    Terminate,
    Kill,                // the system ends the process at once: nothing of the app runs
    KillWhileSaving,     // value: the save step (from 1) after which the system ends the process
    LocalNotification,   // text: the notification's user info as JSON
    RemoteNotification,  // text: the payload as JSON
    AlertButton,         // value: index of the button pressed on the latest alert
    Orientation,         // value: device orientation (1 to 6)
    PushToken,           // bytes: the device token of a successful push registration
    PushTokenFailed,     // text: the registration error
    Screenshot,          // text: the name the host keeps the frame under (the host's, not the device's)
    Key,                 // value: the device key pressed and released (4 back, 82 menu)
    Link,                // text: a web view's in-game link command (after "goto:")
    WebTap,              // text: what the link to tap on the top-most web view holds
    WebSubmit,           // text: "NAME=VALUE ..." for the top-most web view's first form
    WebOpen,             // text: the address of a test page opened over the game
    AdClose,             // closes the full-screen ad on screen
    ScreenPress,         // text: the element pressed on the top-most age-gate screen that has it
    ScreenType,          // text: typed into that screen's field
    Picture,             // text: the photo album's picture chosen in the picture picker on show
    Mark,                // text: words the host logs with the refresh it came at (the host's)
    Until,  // text: the condition the script waits for; value: the most refreshes it waits (the host's)
};

// A finger (or the mouse) in view points, x to the right and y downwards.
struct TouchPoint {
    std::int32_t id = 0;
    float x = 0.0f;
    float y = 0.0f;
};

struct InputEvent {
    InputEventType type = InputEventType::Text;
    std::vector<TouchPoint> touches;  // the fingers that changed, for touch events
    std::string text;
    std::vector<std::uint8_t> bytes;
    int value = 0;
};

}  // namespace platform
