#pragma once
// IGroundMapOwner: what the ground map tells the town map that owns it when
// the player's land grows. Without an owner nobody is told.

namespace game {

class IPlayerQueries;

class IGroundMapOwner {
public:
    virtual ~IGroundMapOwner() = default;
    // Land was added or revealed: every map element refreshes what depends on
    // the land under it (its ground test).
    virtual void OnLandChanged() = 0;
    // An explored zone was revealed: the jewel towers now standing on land
    // report it.
    virtual void OnZoneRevealed() = 0;
    // The player whose explored zones the ground reveals.
    virtual const IPlayerQueries& GetPlayer() const = 0;
};

}  // namespace game
