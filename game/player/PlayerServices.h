#pragma once
// What the game object asks of the player and the quests: the player's coins
// and rubies for tracking, whether the network is reachable, and the quest
// manager's refresh and catch-up after a return. Whether a player exists is
// asked of PlayerQueries. The null form stands in until the profile exists:
// no money, no network, no quests.

#include <cstdint>

namespace game {

class IPlayerServices {
public:
    virtual ~IPlayerServices() = default;
    // The player's coins and rubies; 0 without a player.
    virtual std::int64_t GetCoins() const = 0;
    virtual std::int64_t GetRubies() const = 0;
    virtual bool IsNetworkAvailable() const = 0;
    // The quest manager refreshes, and catches up on the time spent away.
    virtual void RefreshQuests() = 0;
    virtual void CatchUpQuests() = 0;
};

// Does nothing and knows nothing: the subsystem does not exist yet.
class NullPlayerServices : public IPlayerServices {
public:
    std::int64_t GetCoins() const override;
    std::int64_t GetRubies() const override;
    bool IsNetworkAvailable() const override;
    void RefreshQuests() override;
    void CatchUpQuests() override;
};

}  // namespace game
