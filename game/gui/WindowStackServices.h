#pragma once
// What the states ask of the window stack before it exists: the background
// receiver, which takes the touches no window took. The window stack
// registers itself; the null form keeps no receiver (and answers none).

namespace game {

class TouchReceiver;

class IWindowStackServices {
public:
    virtual ~IWindowStackServices() = default;
    // `receiver` (not owned; null for none) takes what no window takes.
    virtual void SetBackgroundReceiver(TouchReceiver* receiver) = 0;
    virtual TouchReceiver* GetBackgroundReceiver() const = 0;
};

// The registered window stack, or the null form.
IWindowStackServices& GetWindowStackServices();
// `services` (not owned) answer from now on; null restores the null form.
void SetWindowStackServices(IWindowStackServices* services);

}  // namespace game
