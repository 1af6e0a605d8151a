#pragma once
// What the town's idle tool runs every frame: the pending town windows (the
// feature window and the content-pack offer the game's session flags ask
// for, opened once the tutorial is over and the town shows, each flag
// cleared as its window opens). The game registers its answer; the null
// form opens nothing.

namespace game {

class IPendingTownPopups {
public:
    virtual ~IPendingTownPopups() = default;
    virtual void ShowPendingTownPopups() = 0;
};

// The registered answer, or the null form.
IPendingTownPopups& GetPendingTownPopups();
// `popups` (not owned) answer from now on; null restores the null form.
void SetPendingTownPopups(IPendingTownPopups* popups);

}  // namespace game
