#pragma once
// What the game's data load asks of the shop once every table is in: its
// category list, built anew. The null form stands in until the shop exists.

namespace game {

class IShopServices {
public:
    virtual ~IShopServices() = default;
    virtual void RebuildShopCategories() = 0;
};

// Does nothing: the subsystem does not exist yet.
class NullShopServices : public IShopServices {
public:
    void RebuildShopCategories() override;
};

}  // namespace game
