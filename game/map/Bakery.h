#pragma once
// CBakery: the building ("PFBE") that bakes pet food, one product at a
// time. Built in taps first, it is then idle, baking or ready: the pet-food
// window starts a product of the bakery's list, which bakes for its own
// time on the game clock; a ready product is collected by a tap costing one
// energy (one unit of the food flies to the player with the bakery's
// experience) or taken by the pet-food window. State, product and start
// live in the saved record, so a bakery keeps baking while the game is
// closed.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/map/Constructable.h"

class CBakeryEntity;
class CBakeryTemplateEntity;

namespace game {

// A pet food the bakery can bake, from its pet-food template.
struct CBakeryProduct {
    int id = 0;             // the pet-food template id
    int bakingSeconds = 0;  // the template's creation minutes x 60
    int petKind = 0;        // the pet level the food is for
    std::string name;       // the text key of the food's name
};

class CBakery : public CConstructable {
public:
    static constexpr int kStateIdle = 0;
    static constexpr int kStateBaking = 1;
    static constexpr int kStateReady = 2;
    static constexpr int kStatusReady = 62;
    static constexpr int kTutorialPetKind = 1;

    CBakery(const CMapElementEntity& record, CGameMap* map);
    ~CBakery() override;

    // Registers the maker with the element factory ("PFBE").
    static bool Register();
    // The food the pet screens ask the pet-food window for (0 none); the
    // bakery only keeps it.
    static void SetRequestedFood(int foodId);
    static int GetRequestedFood();
    static void ResetForTests();

    void OnDefaultClick(EEventScheduling stage) override;
    bool CanBeClicked() const override;
    void Draw(float originX, float originY, float zoom, TDrawLayer layer) override;
    _StatusDescription GetStatusDescription() const override;
    void Update(int elapsedMs) override;
    bool CanReceiveSpell(int spell) const override;
    void ReceiveSpell(int spell) override;
    // Also rebuilds the product list from the template.
    void LoadSprite() override;
    _ProgressInfo GetProgressInfo() const override;
    void CashBoost() override { SetState(kStateReady); }
    // Nothing while in construction; outside a tap the bakery becomes idle.
    void CollectMeInstantly(ECollectSpecialAction action) override;
    int GetConstructionStep() const override;
    void IncreaseCostructionStep() override;
    int GetBuildClicks() const override;
    void OnConstructionFinished(bool allSteps) override;

    void SetState(int state);
    int GetState() const { return m_state; }
    bool IsBaking() const { return !IsInConstruction() && m_state == kStateBaking; }

    // Null when out of range.
    const CBakeryProduct* GetProduct(std::size_t index) const;
    int GetProductCount() const { return static_cast<int>(m_products.size()); }
    // -1 when no product has the id.
    int FindProductIndex(int id) const;
    bool IsCurrentProduct(const CBakeryProduct& product) const;
    // Null when the record's product names none of the list.
    const CBakeryProduct* GetCurrentProduct() const;
    int GetProductId() const;
    std::int64_t GetProductionStartTime() const;
    // Start plus the current product's baking time minus now, at least 0.
    std::int64_t GetRemainingSeconds() const;
    // Whole seconds since the product went in (0 while the start lies ahead).
    std::int64_t GetElapsedSeconds() const;

    // Puts `product` in the oven now. False (nothing changed) for null.
    bool StartProduction(const CBakeryProduct* product);
    // Gives the player the ready product and empties the oven. False, and
    // nothing credited, unless a product of the list is ready.
    bool TakeProduct();

private:
    const CBakeryTemplateEntity* Template() const;
    CBakeryEntity& Record();
    const CBakeryEntity& Record() const;
    void ClearProduct();

    int m_state = 0;
    std::vector<CBakeryProduct> m_products;
    kesto::core::Vector2f m_animationOffset = kesto::core::Vector2f(0.0f, 0.0f);
};

}  // namespace game
