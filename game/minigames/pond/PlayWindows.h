#pragma once
// What the pond selection and the lottery play share of the window stack
// and the town: texts by key, the town state, windows shown and taken off
// once (the town's bars while a full-screen window is current: TownBars).
// Main thread only.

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

}  // namespace Lottery
}  // namespace game
