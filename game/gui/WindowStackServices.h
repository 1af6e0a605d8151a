#pragma once
// What the states and the game object ask of the window stack before it
// exists: the background receiver, which takes the touches no window took,
// cancelling the touches its windows hold, and whether a window is on it or
// pushing one. The window stack registers itself; the null form is no stack:
// it keeps no receiver, holds no window and takes none.

namespace game {

class CGui;
class TouchReceiver;

class IWindowStackServices {
public:
    virtual ~IWindowStackServices() = default;
    // `receiver` (not owned; null for none) takes what no window takes.
    virtual void SetBackgroundReceiver(TouchReceiver* receiver) = 0;
    virtual TouchReceiver* GetBackgroundReceiver() const = 0;
    // False only for the null form: no window stack exists.
    virtual bool IsPresent() const { return true; }
    // Every touch a window of the stack holds is cancelled.
    virtual void CancelAllTouches() {}
    // True when `window` is on the stack.
    virtual bool Contains(const CGui* /*window*/) const { return false; }
    // Shows `window` (not owned) on top of the stack.
    virtual void PushWindow(CGui* /*window*/) {}
};

// The registered window stack, or the null form.
IWindowStackServices& GetWindowStackServices();
// `services` (not owned) answer from now on; null restores the null form.
void SetWindowStackServices(IWindowStackServices* services);

}  // namespace game
