#pragma once
// TimeBasedBuilding: the town building ("TBBU") that pays one fixed reward
// (coins, rubies, energy, mana or experience) on its timer and is collected
// by a tap costing one energy; template 605 is collected without energy.
// A building hosting a minigame opens the minigame launcher instead.

#include "game/map/TimedBuilding.h"

class CTimeBasedBuildingTemplateEntity;

namespace game {

class TimeBasedBuilding : public CTimedBuilding {
public:
    static constexpr int kFreeTemplate = 605;
    static constexpr int kStatusEnergyReady = 30;
    static constexpr int kStatusManaReady = 2;

    TimeBasedBuilding(const CMapElementEntity& record, CGameMap* map);
    ~TimeBasedBuilding() override;

    // Registers the maker with the element factory ("TBBU").
    static bool Register();

    void OnDefaultClick(EEventScheduling stage) override;
    _StatusDescription GetStatusDescription() const override;
    void OnFirstCreation() override;
    void CashBoost() override { SetState(1); }
    void OnConstructionFinished(bool allSteps) override;

    // 1 ready (the icon of the reward kind), 0 producing (the minigame icon
    // or none); the start time is never changed here.
    void SetState(int state) override;

private:
    const CTimeBasedBuildingTemplateEntity* Template() const;
    int RewardKind() const override;
    int RewardAmount() const override;
};

}  // namespace game
