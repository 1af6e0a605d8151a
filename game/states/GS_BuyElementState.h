#pragma once
// GS_BuyElementState: every purchase of something for the town. It opens
// the shop on its own sub-stack; a chosen map item becomes a new element
// handed to the placement tool; a confirmed placement is charged, tracked
// (event 13040) and reported to the marketing engine ("purchase"), and for
// paths, plants and repeat-bought items the next placement of the same item
// starts while the player can still pay one more. The state owns the
// element it made until the town map takes it on confirmation; an element
// never placed is deleted once, when the shop closes or the state ends.

#include <cstdint>
#include <memory>

#include "game/states/CompositeGameState.h"

class CMarketPriceEntity;
class CTemplateEntity;

namespace game {

class CMapElement;
class IGameHost;

class GS_BuyElementState : public CompositeGameState {
public:
    static constexpr int kDefaultCategory = 16;
    static constexpr int kPurchaseEvent = 13040;
    static constexpr int kKeptOrigins[2] = {25085, 48958};
    static constexpr int kNewItemsCategory = 4096;
    static constexpr int kTop10Category = 8192;
    static constexpr int kNewItemsOrigin = 13911;
    static constexpr int kTop10Origin = 14286;
    static constexpr int kShopOrigin = 25084;

    GS_BuyElementState(int guidedItem, int category, std::uint8_t visitFlag, int origin, int requiredAmount,
                       bool markGuided);
    // Ends its sub-states first (they hold its element), then the element.
    ~GS_BuyElementState() override;

    // Opens the shop when the sub-stack is empty.
    void ResumeState() override;

    void OnItemChosen(std::uint32_t templateId, int category, CMarketPriceEntity* price);
    void OnShopClosed();
    // Makes the element and queues the placement tool; false when no element results.
    bool StartPlacement(const CTemplateEntity& t, CMarketPriceEntity* price);
    void OnElementPlaced();
    void OnPlacementCancelled();

    // The category a shop opened with `category` shows: it, else the last
    // shop category, else 16.
    static int ResolveCategory(int category);
    // The origin after a choice in `category`.
    static int RemapOrigin(int origin, int category);

    int GetOrigin() const { return m_origin; }
    int GetCategory() const { return m_category; }
    int GetGuidedItem() const { return m_guidedItem; }
    CMapElement* GetElement() const { return m_element.get(); }

private:
    int m_guidedItem;
    std::unique_ptr<CMapElement> m_element;
    int m_category;
    std::uint8_t m_visitFlag;
    int m_origin;
    int m_requiredAmount;
    CMarketPriceEntity* m_price = nullptr;  // the shop's
    bool m_markGuided;
    bool m_seriesEnded = false;
};

// Pushes a buy state on `host`'s current state (replacing its current tool
// when that agrees); false when no state is current or it takes no
// sub-states.
bool OpenBuyState(IGameHost& host, int guidedItem, int category, int visitFlag, int origin,
                  int requiredAmount, bool markGuided);

}  // namespace game
