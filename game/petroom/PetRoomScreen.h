#pragma once
// What the pet room, its scene object and the pet's actions ask of the pet
// screen that owns them: the pet's care model, the windows the actions hide,
// show and refresh, the tutorial's steps and the way out. The pet screen
// state answers; every window call does nothing by default.

namespace game {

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
    // The pet tutorial: a step of its own, or the next one.
    virtual void SetTutorialStep(int /*step*/) {}
    virtual void AdvanceTutorial() {}
    // The open tutorial hint leaves the window stack.
    virtual void CloseTutorialDialog() {}
    // Leaves the pet screen.
    virtual void Close() {}
};

}  // namespace game
