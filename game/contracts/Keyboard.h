#pragma once
// The device keyboard as windows see it: shown at a text field, its text
// read every frame while it is up, hidden when editing is done. A pause
// hides a keyboard that was up and leaves a re-show request, which the
// window that owns the field takes to show it again. The session holds the
// device's answer; the null form is never up and holds no text.

#include <string>

namespace game {

class IKeyboard {
public:
    virtual ~IKeyboard() = default;
    // The field's rectangle in screen pixels.
    virtual void Show(float x, float y, float width, float height) = 0;
    virtual bool IsActive() const = 0;
    virtual std::string GetText() const = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual void Hide() = 0;
    // True once after a pause hid the keyboard; the request is cleared.
    virtual bool TakeReshowRequest() = 0;
};

// The null form.
IKeyboard& NullKeyboard();

}  // namespace game
