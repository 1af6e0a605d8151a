#pragma once
// CCommunityBuilding: the town building ("COMM") built in taps that waits
// at its last step for an inauguration the player confirms; once
// inaugurated it pays a fixed reward every production period (one energy a
// collection) and adds its community value to the town's counter for as
// long as it stands built. A building hosting a minigame opens the
// minigame launcher instead of paying.

#include "game/map/TimedBuilding.h"

class CCommunityBuildingTemplateEntity;

namespace game {

class CCommunityBuilding : public CTimedBuilding {
public:
    static constexpr int kStateProducing = 0;
    static constexpr int kStateReady = 1;
    static constexpr int kStateWaiting = 2;
    static constexpr int kStatusWaiting = 37;
    static constexpr int kStatusRubiesReady = 38;
    // While this quest is active each building's first collection after a
    // load forces the random drops.
    static constexpr int kForcedDropQuest = 1055;
    static constexpr int kCashBoostEvent = 13063;

    CCommunityBuilding(const CMapElementEntity& record, CGameMap* map);
    ~CCommunityBuilding() override;

    // Registers the maker with the element factory ("COMM").
    static bool Register();

    // Starts the click cooldown: 3000 ms, none at the waiting step.
    void OnClick() override;
    // Not while the click cooldown runs.
    bool CanBeClicked() const override;
    void Update(int elapsedMs) override;
    void OnDefaultClick(EEventScheduling stage) override;
    _StatusDescription GetStatusDescription() const override;
    void OnFirstCreation() override;
    void OnDeleted() override;
    void ShowStatusIcon(int animation) override;
    void LoadSprite() override;
    void CashBoost() override;
    void OnConstructionFinished(bool allSteps) override;

    // 0 producing, 1 ready (shown as producing in another's town), 2
    // waiting for the inauguration; the start time is never changed here.
    void SetState(int state) override;
    // The inauguration screen's confirmation: one energy, the last build
    // step, the town's community counter and the completion rewards. Only
    // at the waiting step and with the energy; otherwise nothing.
    void Inaugurate();
    // The step at which the building waits for its inauguration.
    bool IsAtWaitingStep() const;
    int GetCommunityValue() const;

private:
    const CCommunityBuildingTemplateEntity* Template() const;
    int RewardKind() const override;
    int RewardAmount() const override;
    void EnterWaiting();

    int m_statusToShow = kStatusWaiting;
    bool m_forcedDropGiven = false;
    bool m_inaugurating = false;
    int m_clickCooldownMs = 0;
};

}  // namespace game
