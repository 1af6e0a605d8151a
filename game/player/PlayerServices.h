#pragma once
// What the game object asks of the player, the game configuration and the
// quests: the configuration made at start-up and its version text, the
// player's coins and rubies for tracking, whether the network is reachable,
// and the quest manager's refresh and catch-up after a return. Whether a
// player exists is asked of PlayerQueries. The null form stands in until the
// profile exists: no configuration, no money, no network, no quests.

#include <cstdint>
#include <string>

namespace game {

class IPlayerServices {
public:
    virtual ~IPlayerServices() = default;
    // Makes the game configuration ("gameconfig.xml") unless it exists.
    virtual void CreateGameConfig() = 0;
    // The configuration's game version; false (`version` untouched) without one.
    virtual bool GetGameVersion(std::string& version) const = 0;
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
    void CreateGameConfig() override;
    bool GetGameVersion(std::string& version) const override;
    std::int64_t GetCoins() const override;
    std::int64_t GetRubies() const override;
    bool IsNetworkAvailable() const override;
    void RefreshQuests() override;
    void CatchUpQuests() override;
};

}  // namespace game
