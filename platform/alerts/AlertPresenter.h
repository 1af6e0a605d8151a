#pragma once
// AlertPresenter: the device's alert box: a message with a cancel button
// (index 0) and at most one other button (index 1). The game's alert queue
// shows one alert at a time through it; in the game it is a modal drawn by
// the game itself, in tests a recording stand-in. A headless run's scripted
// input presses the buttons of the presenter registered as its target.

#include <functional>
#include <string>

namespace platform {

struct AlertContent {
    std::string message;
    std::string cancelCaption;
    bool hasOtherButton = false;
    std::string otherCaption;
};

class AlertPresenter {
public:
    // Called once with the index of the button tapped; the alert is gone by then.
    using ButtonHandler = std::function<void(int buttonIndex)>;

    virtual ~AlertPresenter() = default;
    // Shows the alert; an alert still on screen is taken away first, without
    // reporting a button.
    virtual void Show(const AlertContent& alert, ButtonHandler onButton) = 0;
    // Takes the alert on screen away, visibly, without reporting a button.
    virtual void Dismiss() = 0;
    virtual bool IsShowing() const = 0;
    // Presses a button of the alert on screen as a tap would; false when no
    // alert is shown or it has no such button.
    virtual bool PressButton(int buttonIndex) = 0;
};

// The presenter whose buttons scripted input presses (not owned), or null.
AlertPresenter* GetScriptedAlertTarget();
void SetScriptedAlertTarget(AlertPresenter* presenter);

}  // namespace platform
