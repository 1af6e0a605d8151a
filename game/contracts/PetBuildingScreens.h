#pragma once
// What a pet building asks of the screens: its upgrade window (a tap that
// finds nothing to collect opens it) and the pet screen its visit button
// opens. The session holds the answers. The null upgrade window opens
// nothing; the null pet screen writes a log line and opens nothing.

namespace game {

class CPetBuilding;

class IPetBuildingScreens {
public:
    virtual ~IPetBuildingScreens() = default;
    // A new upgrade window for the building, pushed on the window stack.
    virtual void OpenUpgradeWindow(CPetBuilding& building) = 0;
};

class IPetScreen {
public:
    virtual ~IPetScreen() = default;
    // The pet screen of the building's pet over the town.
    virtual void Visit(CPetBuilding& building) = 0;
};

// The null forms.
IPetBuildingScreens& NullPetBuildingScreens();
IPetScreen& NullPetScreen();

}  // namespace game
