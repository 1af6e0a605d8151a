#include "game/gui/JewelTowerScreens.h"

#include "datarecords/entities/gen/CMapElementEntity.h"
#include "game/gui/GUIStack.h"
#include "game/gui/JewelTowerUpgradeGui.h"
#include "game/gui/PopupGui.h"
#include "game/map/JewelTower.h"

namespace game {

namespace {

constexpr int kRubies = 1;

// The popups open on the window stack, over the session the game gave it.
Session& StackSession() {
    return GUIStack::GetInstance()->GetSession();
}

}  // namespace

void CJewelTowerScreens::OpenUpgradeWindow(CJewelTower& tower) {
    auto* window = new CJewelTowerUpgradeGui(tower);
    // Nobody else keeps it: it goes whenever it leaves the stack.
    window->SetOwnership(WindowOwnership::kStack);
    GUIStack::GetInstance()->AddGui(window);
}

void CJewelTowerScreens::RemoveUpgradeWindow(const CJewelTower& tower) {
    GUIStack* stack = GUIStack::GetInstance();
    auto* window =
        dynamic_cast<CJewelTowerUpgradeGui*>(stack->FindGuiByLayout(CJewelTowerUpgradeGui::kLayout));
    if (window != nullptr && window->GetTowerId() == tower.GetEntity().GetElementId())
        stack->RemoveGui(window);
}

void CJewelTowerScreens::ShowInsufficientCoins(int price, std::function<void()> accepted) {
    CPopupGui::ShowInsufficientCoinsPopup(StackSession(), std::move(accepted), nullptr, true, price, false,
                                          nullptr);
}

void CJewelTowerScreens::ShowNoRubies(int price) {
    CPopupGui::ShowNoMoneyPopup(StackSession(), kRubies, nullptr, nullptr, true, price, false);
}

}  // namespace game
