#pragma once
// IPetKeeper: what the pets ask of the player who keeps them: the toys the
// player unlocked, the player's level and the pet tutorial's step. The
// profile answers in the game (ProfilePetKeeper); tests give fakes.

namespace game {

class IPetKeeper {
public:
    virtual ~IPetKeeper() = default;
    virtual bool IsToyUnlocked(int toyId) const = 0;
    virtual int GetPlayerLevel() const = 0;
    virtual int GetPetTutorialStep() const = 0;
};

// The player profile of the moment; without one: no toys, level 0, step -1.
const IPetKeeper& ProfilePetKeeper();

}  // namespace game
