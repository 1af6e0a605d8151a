#pragma once
// What the pet room, its scene object and the pet's actions ask of the pet
// screen that owns them: the pet's care model, the windows the actions hide,
// show and refresh, the tutorial's steps and the way out. The pet screen
// state answers; every window call does nothing by default.

#include <functional>

namespace game {

class CGui;
class CPetData;

class IPetRoomScreen {
public:
    virtual ~IPetRoomScreen() = default;
    // The care model of the pet shown; it outlives the room.
    virtual CPetData& GetPetData() = 0;
    // The main window's gauges.
    virtual void RefreshGauges() {}
    // The food and toy windows leave the window stack, come back, or are made.
    virtual void HideFoodWindow() {}
    virtual void OpenFoodWindow() {}
    virtual void CreateFoodWindow() {}
    virtual void HideToyWindow() {}
    virtual void OpenToyWindow() {}
    virtual void CreateToyWindow() {}
    // The item window closes (the toy window when given it, else the food
    // window), or it closed itself and is forgotten.
    virtual void CloseItemWindow(const CGui* /*window*/) {}
    virtual void ForgetFoodWindow() {}
    virtual void ForgetToyWindow() {}
    // The food or play gauge's full marker blinks.
    virtual void BlinkFoodGauge() {}
    virtual void BlinkPlayGauge() {}
    // Money short (kind 0 coins, 1 rubies): the money offers; `onPay` runs
    // once the coin offer's exchange covered the amount.
    virtual void ShowNotEnoughMoney(int /*kind*/, int /*amount*/, std::function<void()> /*onPay*/) {}
    // The pond for a toy won there.
    virtual void OpenPond(int /*itemId*/) {}
    virtual bool IsNamingOpen() const { return false; }
    // The pet tutorial: a step of its own, or the next one.
    virtual void SetTutorialStep(int /*step*/) {}
    virtual void AdvanceTutorial() {}
    // The open tutorial hint leaves the window stack.
    virtual void CloseTutorialDialog() {}
    // Leaves the pet screen.
    virtual void Close() {}
};

}  // namespace game
