#pragma once
// What the player info bar asks of the states (IPlayerInfoServices): whether
// a minigame state exists, the shop procedure of its shop buttons, the avatar
// inventory and the town-name entry, each pushed on the current state's
// sub-state stack of `host`'s current state. The game's session holds one.

#include <string>

#include "game/contracts/PlayerInfoServices.h"

namespace game {

class IGameHost;

class PlayerInfoActions : public IPlayerInfoServices {
public:
    static constexpr int kShopEvent = 13042;
    static constexpr int kPurchaseLocation = 30506;

    explicit PlayerInfoActions(IGameHost& host) : m_host(host) {}

    // The town host's minigame flag.
    bool IsMapInputActive() const override;
    // Over a minigame (`inputState`) the state on top of the current state's
    // sub-states is suspended and the shop goes on top of it; a friend
    // island's menu panel is toggled; event 13042 (button code, tracking
    // level) is sent; the buy state is pushed on the current state. Nothing
    // happens without a buy state or a current state with sub-states.
    void OpenShop(int trackingCode, int category, bool inputState) override;
    // The inventory on the avatar tab, pushed on the current state.
    void OpenAvatarInventory() override;
    // The name entry pushed on the current state; the entry starts from its
    // own default name until it takes one.
    void OpenTownNameEntry(const std::string& townName) override;

private:
    IGameHost& m_host;
};

}  // namespace game
