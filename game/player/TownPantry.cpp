/*
 * Routes pantry calls to the registered object, or to a null object while none is set.
 */
#include "game/player/TownPantry.h"

namespace game {

namespace {

// SpendPetFood is not overridden: the interface's default already refuses.
class NullTownPantry : public ITownPantry {
public:
    void AddPetFood(int /*foodId*/, int /*count*/) override {}
    int GetPetFoodCount(int /*foodId*/) const override { return 0; }
    bool IsPetTutorialStep() const override { return false; }
};

NullTownPantry g_nullPantry;
ITownPantry* g_pantry = nullptr;

}  // namespace

ITownPantry& GetTownPantry() {
    return g_pantry != nullptr ? *g_pantry : g_nullPantry;
}

void SetTownPantry(ITownPantry* pantry) {
    g_pantry = pantry;
}

}  // namespace game
