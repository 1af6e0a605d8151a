#pragma once
// What the player info bar asks of the game states: whether a minigame state
// (an input game state) exists, the shop procedure of its shop buttons, and
// the avatar inventory and town-name entry it opens. The session holds the
// states' answer; the null form has no minigame and opens nothing.

#include <string>

namespace game {

class IPlayerInfoServices {
public:
    virtual ~IPlayerInfoServices() = default;
    // True while an input game state (a minigame) exists.
    virtual bool IsMapInputActive() const = 0;
    // The shop on the category, opened by the button with the tracking code:
    // over a suspended input game state when one exists (`inputState`).
    virtual void OpenShop(int trackingCode, int category, bool inputState) = 0;
    // The inventory on its avatar tab, over the town's current state.
    virtual void OpenAvatarInventory() = 0;
    // The town-name entry with `townName` to edit.
    virtual void OpenTownNameEntry(const std::string& townName) = 0;
};

// The null form.
IPlayerInfoServices& NullPlayerInfoServices();

}  // namespace game
