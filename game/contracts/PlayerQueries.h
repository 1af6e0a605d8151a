#pragma once
// What the windows and the town map ask of the player before the player
// profile exists: whether there is a player, its tutorial step and its
// explored zones. The session holds the answer; the null form has no player.

#include <cstdint>

namespace game {

class IPlayerQueries {
public:
    virtual ~IPlayerQueries() = default;
    virtual bool HasPlayer() const = 0;
    // The player record's tutorial step; meaningful only with a player.
    virtual std::int16_t GetTutorialStep() const = 0;
    // Whether the player has explored the zone; false without a player.
    virtual bool HasExploredZone(int /*zoneId*/) const { return false; }
    // The player's explored-zone counter; 0 without a player.
    virtual int GetExploredZoneCount() const { return 0; }
};

// The null form.
const IPlayerQueries& NullPlayerQueries();

}  // namespace game
