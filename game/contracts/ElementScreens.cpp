#include "game/contracts/ElementScreens.h"

namespace game {

namespace {

class NoScreens : public IElementScreens {
public:
    void ShowInfoWindow(CMapElement& /*element*/) override {}
    bool CanOpenMinigameLauncher() const override { return false; }
    void OpenMinigameLauncher(const CTemplateEntity* /*t*/, CMapElement& /*element*/, double /*start*/,
                              int /*minutes*/, int /*minigameId*/, int /*mode*/) override {}
    void PushInauguration(const CTemplateEntity* /*t*/, const std::string& /*text*/, int /*value*/,
                          std::function<void()> /*confirm*/, std::function<void()> /*decline*/) override {}
    void OpenPetFoodWindow(CBakery& /*bakery*/, int /*mode*/) override {}
    bool FindSpell(int /*spellId*/, int& /*kind*/, int& /*targetType*/) const override { return false; }
};

}  // namespace

IElementScreens& NullElementScreens() {
    static NoScreens screens;
    return screens;
}

}  // namespace game
