#pragma once
// What entities that hand out rewards ask of the player profile: money,
// experience and energy. The game's player object implements it; tests
// record the calls.

class IPlayerRewards {
public:
    virtual ~IPlayerRewards() = default;
    // Money type 0 coins, 1 rubies; a negative amount removes (the balance
    // stays at 0 or above).
    virtual void AddMoney(int amount, int moneyType, int flag) = 0;
    // Adds experience, raising the level when the next threshold is reached.
    virtual void AddXp(int amount, int flag) = 0;
    // Adds energy; a negative amount spends it.
    virtual void AddEnergy(int amount, int flag) = 0;
};
