/*
 * Supplies two independent shared objects, one per interface, so that either can be replaced while
 * the other stays.
 */
#include "game/contracts/PetBuildingScreens.h"

#include "master_libs/Kesto/System.h"

namespace game {

namespace {

class NoUpgradeWindow : public IPetBuildingScreens {
public:
    void OpenUpgradeWindow(CPetBuilding& /*building*/) override {}
};

class NoPetScreen : public IPetScreen {
public:
    void Visit(CPetBuilding& /*building*/) override {
        // The log line is the visit's one effect; without it a visit request would leave no trace
        // here.
        kesto::LogFormat(kesto::LogLevel::kInfo, "pet screen: none in this build, the visit opens nothing");
    }
};

}  // namespace

IPetBuildingScreens& NullPetBuildingScreens() {
    static NoUpgradeWindow screens;
    return screens;
}

IPetScreen& NullPetScreen() {
    static NoPetScreen screen;
    return screen;
}

}  // namespace game
