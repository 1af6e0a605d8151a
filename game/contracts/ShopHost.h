#pragma once
// What the shop window asks of the game object: whether the network can be
// reached (the rubies and top-ten tabs) and a save before the player leaves
// for an offer. The null form has no network and saves nothing.

namespace game {

class IShopHost {
public:
    virtual ~IShopHost() = default;
    virtual bool IsNetworkReachable() const = 0;
    virtual void SaveGame() = 0;
};

// The null form.
IShopHost& NullShopHost();

}  // namespace game
