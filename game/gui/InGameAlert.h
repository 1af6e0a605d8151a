#pragma once
// InGameAlert: the device's alert box as the game draws it: a dimmed screen,
// a centred box with the message and one or two buttons (cancel on the left
// or alone, the other on the right). While it shows it takes every touch
// before the windows and the map, through a touch dispatcher of its own that
// the game updates before the states. A tap (press and release on one
// button) reports that button; scripted input presses it the same way.
// Main thread only.

#include <memory>

#include "game/input/TouchReceiver.h"
#include "platform/alerts/AlertPresenter.h"

namespace game {

class TouchDispatcher;

class InGameAlert : public platform::AlertPresenter, public TouchReceiver {
public:
    struct Box {
        float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
        bool Contains(float x, float y) const { return left <= x && x <= right && top <= y && y <= bottom; }
    };

    InGameAlert();
    ~InGameAlert() override;
    InGameAlert(const InGameAlert&) = delete;
    InGameAlert& operator=(const InGameAlert&) = delete;

    // AlertPresenter
    void Show(const platform::AlertContent& alert, ButtonHandler onButton) override;
    void Dismiss() override;
    bool IsShowing() const override { return m_showing; }
    bool PressButton(int buttonIndex) override;

    // Once per update step, after the touch manager and before the states.
    void Update();
    // Over everything else, while an alert shows.
    void Render();

    // Takes every press while an alert shows.
    TouchReceiver* OnTouchPress(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchRelease(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchCancel(int touch) override;

    const platform::AlertContent& GetContent() const { return m_content; }
    // Where the box and button `index` (0 cancel, 1 other) are on the
    // current screen; an empty box for a button the alert does not have.
    Box GetBox() const;
    Box GetButton(int index) const;

private:
    int ButtonAt(float x, float y) const;

    std::unique_ptr<TouchDispatcher> m_dispatcher;
    platform::AlertContent m_content;
    ButtonHandler m_onButton;
    bool m_showing = false;
    int m_pressedButton = -1;
};

}  // namespace game
