#pragma once
// GS_Inventory: the state behind the inventory window (the player's items,
// collections, spells, trophies, gifts and avatars). It turns the window's
// requests into game actions: a stored item goes onto the map through the
// placement tool (free of charge) or, for a seed, through the seed tool; a
// spell item starts the cast-spell tool or acts at once; the shop opens
// over it. An item leaves the inventory only once it was used: placed,
// planted or cast.

#include <memory>

#include "game/states/InputGameState.h"

namespace game {

class IInventoryWindow;

class GS_Inventory : public InputGameState {
public:
    static constexpr int kShopCategory = 1025;
    static constexpr int kShopOrigin = 30507;
    static constexpr int kSpellEvent = 13055;
    static constexpr int kSpellEventCode = 29873;
    static constexpr int kSpellAchievementKind = 1452;
    static constexpr float kBoostFactor = 3.1f;
    static constexpr int kCollectCount = 5;

    // `guidedItem` 0 for none; the window comes from the session it is
    // first resumed with, on `tab` (-1: its own first tab).
    explicit GS_Inventory(int guidedItem, int tab = -1);
    ~GS_Inventory() override;

    // The window onto the stack, pointing at the guided item.
    void ResumeState() override;
    // The ad banner hidden, the window off the stack.
    void SuspendState() override;
    void UpdateState() override {}
    void RenderState() override {}
    bool CanBeCancelled(bool force) override { return force; }

    void SelectTab(int tab);

    // The window's requests.
    void OnWindowClosed();
    void OnShopRequested(int amount);
    void OnPlaceItem(int templateId);
    void OnUseSpell(int spellId, int itemId);

    IInventoryWindow* GetWindow() const { return m_window.get(); }
    // The tab asked for; -1 for the window's own.
    int GetTab() const { return m_tab; }

private:
    void Leave();
    void MakeWindow();

    std::unique_ptr<IInventoryWindow> m_window;
    int m_guidedItem;
    int m_tab;
};

// Puts one stored item of the template on the town: the seed tool for a
// seed, else the free placement tool; the item leaves the inventory only
// when it is planted or the placement confirmed.
void PlaceInventoryItem(Session& session, int templateId);
// One of the spell item leaves the inventory and the spell achievement counts.
void ConsumeSpellItem(Session& session, int itemId);

}  // namespace game
