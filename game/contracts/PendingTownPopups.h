#pragma once
// What the town's idle tool runs every frame: the pending town windows (the
// feature window and the content-pack offer the game's session flags ask
// for, opened once the tutorial is over and the town shows, each flag
// cleared as its window opens). The session holds the game's answer; the
// null form opens nothing.

namespace game {

class IPendingTownPopups {
public:
    virtual ~IPendingTownPopups() = default;
    virtual void ShowPendingTownPopups() = 0;
};

// The null form.
IPendingTownPopups& NullPendingTownPopups();

}  // namespace game
