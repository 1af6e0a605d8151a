#pragma once
// What the pond selection and the lottery play share of the window stack
// and the town: texts by key, the town state, windows shown and taken off
// once, and the town's status bar and HUD hidden while a full-screen
// lottery window is current. Main thread only.

#include <string>

namespace game {

class CGui;
class GS_Shire;
struct Session;

namespace Lottery {

// The current language's text; empty without a text manager.
const std::string& Text(const char* key);
// The town state of the session's game; null for none.
GS_Shire* Town(Session& session);
// On the window stack when absent; off it when present.
void ShowWindow(CGui* window);
void HideWindow(CGui* window);

// The town's windows are found when needed: they go before the town's
// sub-states. Only what Hide took off comes back.
class TownBars {
public:
    void Hide(Session& session);
    void Restore(Session& session);

private:
    bool m_status = false;
    bool m_hud = false;
};

}  // namespace Lottery
}  // namespace game
