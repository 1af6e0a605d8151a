#pragma once
// The tutorial gates: small tests that windows and map code ask while the
// first-play tutorial runs. The tutorial step is the player's (0 to 11 the
// tutorial, 12 finished, -5 to -1 the story pages and the first world-map
// visit). A click code is (layout index << 16) | element index.

#include <cstdint>

namespace game {

struct Session;

// True when the player exists and the tutorial step is below 12.
bool IsTutorialRunning();
// Whether a click may reach its window while the tutorial runs, the maps as
// the session tells; true without a player.
bool IsTutorialClickAllowed(const Session& session, std::int32_t code);
// True when the player exists and its step is 11 or less and not `step`.
bool IsTutorialNotAtStep(std::int32_t step);
// True on its first call in the process, false on every later one.
bool ConsumeFirstTimeFlag();
// Makes the next ConsumeFirstTimeFlag the first again.
void ResetTutorialGatesForTests();

}  // namespace game
