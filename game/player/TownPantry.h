#pragma once
// What the bakery asks of the player's pet food store and pet tutorial:
// units taken from a bakery or spent, the units held of a food, and whether the pet
// tutorial is at one of its steps. The profile registers itself; the null
// form has no player: it keeps nothing, holds nothing and runs no tutorial.

namespace game {

class ITownPantry {
public:
    virtual ~ITownPantry() = default;
    // A count below 0 is refused: spending goes through SpendPetFood.
    virtual void AddPetFood(int foodId, int count) = 0;
    // False, nothing taken, when fewer than `count` are held.
    virtual bool SpendPetFood(int /*foodId*/, int /*count*/) { return false; }
    virtual int GetPetFoodCount(int foodId) const = 0;
    virtual bool IsPetTutorialStep() const = 0;
};

// The registered profile, or the null form.
ITownPantry& GetTownPantry();
// `pantry` (not owned) answers from now on; null restores the null form.
void SetTownPantry(ITownPantry* pantry);

}  // namespace game
