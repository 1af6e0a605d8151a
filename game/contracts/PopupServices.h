#pragma once
// What the popups ask of the game around the windows: to open the shop (the
// buy state pushed on the current state) and to send a tracking event. The
// session holds the game's answer; the null form has no current state (no
// shop opens) and sends nothing.

#include <cstdint>
#include <vector>

namespace game {

class IPopupServices {
public:
    virtual ~IPopupServices() = default;
    // Pushes the buy state on the current state with the shop category,
    // visit flag, origin code and required amount (no guided item); false
    // when no state is current.
    virtual bool OpenShop(int category, int visitFlag, int origin, int requiredAmount) = 0;
    // One tracking event with its values in order.
    virtual void SendTrackingEvent(int eventId, const std::vector<std::int64_t>& values) = 0;
};

// The null form.
IPopupServices& NullPopupServices();

}  // namespace game
