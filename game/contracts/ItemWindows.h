#pragma once
// The two item windows the town's states drive: the inventory window (the
// player's items, spells and the shop button, on tabs) and the plant shop
// window (seeds, plots and plants for one tapped plot). Each is made with
// its callbacks and is not on the window stack yet; the caller owns it.
// The session holds the factory (the game's makes the inventory window on
// layout 26 and the plant shop on 66) and the plant a quest points the
// player at; the null form makes windows that are no window (GetWindow is
// null, nothing is chosen or closed) and guides to no plant.

#include <cstdint>
#include <functional>
#include <memory>

namespace game {

class CGui;
struct Session;

struct InventoryWindowCallbacks {
    std::function<void()> closed;
    // The shop on the rubies tab; `amount` the rubies the player lacks (0 none).
    std::function<void(int amount)> shopRequested;
    // A stored map item or seed: its template id.
    std::function<void(int templateId)> placeItem;
    // A spell item: the spell's id and the item's template id.
    std::function<void(int spellId, int itemId)> useSpell;
};

class IInventoryWindow {
public:
    virtual ~IInventoryWindow() = default;
    virtual CGui* GetWindow() = 0;
    virtual void SelectTab(int tab) = 0;
    // The tab shown; -1 for none.
    virtual int GetTab() const = 0;
    // Points the player at the item: its tab is selected.
    virtual void GuideToItem(int templateId) = 0;
};

struct PlantShopCallbacks {
    // The window has charged the price; the chosen template id.
    std::function<void(std::uint32_t templateId)> plantChosen;
    std::function<void()> closed;
};

class IPlantShopWindow {
public:
    virtual ~IPlantShopWindow() = default;
    virtual CGui* GetWindow() = 0;
    // The quest's plant is no longer pointed at.
    virtual void ClearGuidedPlant() = 0;
};

struct InventoryLayouts {
    static constexpr int kInventory = 26;
    static constexpr int kPlantShop = 66;
    // The inventory's tabs: avatars, collections, items, potions, trophies, gifts.
    static constexpr int kAvatarTab = 0;
    static constexpr int kCollectionTab = 1;
    static constexpr int kItemTab = 2;
    static constexpr int kSpellTab = 3;
    static constexpr int kTrophyTab = 4;
    static constexpr int kGiftTab = 5;
};

class IItemWindowFactory {
public:
    virtual ~IItemWindowFactory() = default;
    // Never null; they answer through `session`, which outlives them.
    virtual std::unique_ptr<IInventoryWindow> MakeInventoryWindow(Session& session,
                                                                  InventoryWindowCallbacks callbacks,
                                                                  int guidedItem) = 0;
    // `guidedItem` -1 for none.
    virtual std::unique_ptr<IPlantShopWindow> MakePlantShopWindow(Session& session,
                                                                  PlantShopCallbacks callbacks,
                                                                  int guidedItem) = 0;
    // The plant template a quest's help points the plant shop at; -1 none.
    virtual int GetGuidedPlant() const = 0;
    virtual void SetGuidedPlant(int templateId) = 0;
};

// The null form.
IItemWindowFactory& NullItemWindows();

}  // namespace game
