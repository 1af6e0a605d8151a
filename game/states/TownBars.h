#pragma once
// TownBars: the town's status bar and HUD taken off the window stack while a
// full-screen minigame window is current, so nothing of the town draws over
// it or takes its touches, and put back after. The town's windows are found
// when needed (they go before the town's sub-states); only what Hide took
// off comes back. Main thread only.

namespace game {

struct Session;

class TownBars {
public:
    void Hide(Session& session);
    void Restore(Session& session);

private:
    bool m_status = false;
    bool m_hud = false;
};

}  // namespace game
