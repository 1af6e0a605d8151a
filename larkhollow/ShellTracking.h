#pragma once
// The tracking client as the application shell reaches it: its events, and
// the application's background and foreground as the client's pause and
// resume.

#include "app/ShellServices.h"

namespace ovot {

class ShellTracking : public app::TrackingEvents {
public:
    void AddEvent(int eventId, int value) override;
    void OnEnterBackground() override;
    void OnEnterForeground() override;
};

}  // namespace ovot
