#pragma once
// The tracking client as the application shell reaches it.

#include "app/ShellServices.h"

namespace ovot {

class ShellTracking : public app::TrackingEvents {
public:
    void AddEvent(int eventId, int value) override;
};

}  // namespace ovot
