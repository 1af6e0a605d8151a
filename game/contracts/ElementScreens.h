#pragma once
// The screens and windows the town's buildings open: the element
// information window, the minigame launcher, the community inauguration
// screen, the bakery's pet-food window and the fashion house's fairy style
// window, and the spells a building is asked about. The session holds the game's answer;
// the null form opens nothing and knows no spell.

#include <functional>
#include <string>

class CTemplateEntity;

namespace game {

class CBakery;
class CMapElement;

class IElementScreens {
public:
    virtual ~IElementScreens() = default;
    virtual void ShowInfoWindow(CMapElement& element) = 0;
    // False while a launcher is open.
    virtual bool CanOpenMinigameLauncher() const = 0;
    // The launcher for the building `element` of `buildingTemplate`.
    virtual void OpenMinigameLauncher(const CTemplateEntity* buildingTemplate, CMapElement& element,
                                      double productionStart, int productionMinutes, int minigameId,
                                      int mode) = 0;
    // The inauguration screen; `confirm` runs when the player confirms it,
    // `decline` when the player turns it down (either may be empty).
    virtual void PushInauguration(const CTemplateEntity* buildingTemplate, const std::string& text, int value,
                                  std::function<void()> confirm, std::function<void()> decline) = 0;
    virtual void OpenPetFoodWindow(CBakery& bakery, int mode) = 0;
    // The fairy style window.
    virtual void OpenFairyStyleWindow() {}
    // The kind (1 finishes a construction, 3 speeds a production) and target
    // template type of spell `spellId`; false for an unknown spell.
    virtual bool FindSpell(int spellId, int& kind, int& targetType) const = 0;
};

// The null form.
IElementScreens& NullElementScreens();

}  // namespace game
