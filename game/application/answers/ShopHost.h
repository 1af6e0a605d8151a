#pragma once
// The shop window's network and save: the running game's.

#include "game/contracts/ShopHost.h"

class GameShopHost final : public game::IShopHost {
public:
    bool IsNetworkReachable() const override;
    void SaveGame() override;
};
