#pragma once
// What the windows ask of the player before the player profile exists:
// whether there is a player and its tutorial step. The profile registers
// itself; the null form has no player.

#include <cstdint>

namespace game {

class IPlayerQueries {
public:
    virtual ~IPlayerQueries() = default;
    virtual bool HasPlayer() const = 0;
    // The player record's tutorial step; meaningful only with a player.
    virtual std::int16_t GetTutorialStep() const = 0;
};

// The registered player, or the null form.
const IPlayerQueries& GetPlayerQueries();
// `queries` (not owned) answer from now on; null restores the null form.
void SetPlayerQueries(const IPlayerQueries* queries);

}  // namespace game
