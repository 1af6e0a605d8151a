#pragma once
// CHouse: the town's basic production building ("HOUS"). Built in taps, it
// then produces: when its production time on the game clock has passed it
// shows the ready icon, and a collecting tap spends one energy (stage 1),
// collects the production raised by its bonus and the experience at the
// action point (stage 2) and returns to producing at the end (stage 3). A
// house hosting a minigame does not produce for the player. Its state,
// construction step and production start live in its saved record, so a
// loaded town resumes every timer.

#include <cstdint>

#include "game/map/Constructable.h"

class CHouseEntity;
class CProductionBuildingTemplateEntity;

namespace game {

class CHouse : public CConstructable {
public:
    static constexpr int kCollectEnergy = 1;
    static constexpr int kStatusReady = 0;
    static constexpr int kStatusMinigame = 39;
    static constexpr int kCollectQuestEvent = 2;
    // The frog pond: its minigame, the minigame giver whose cooldown makes
    // the house ready, and the tracking locations the pond screen is opened from.
    static constexpr int kPondMinigame = 50314;
    static constexpr int kPondGiver = 50315;
    static constexpr int kPondMarkedVariant = 52061;
    static constexpr int kPondVariant = 49626;
    static constexpr int kLauncherScrollMs = 500;

    CHouse(const CMapElementEntity& record, CGameMap* map);
    ~CHouse() override;

    // Registers the house's maker with the element factory ("HOUS").
    static bool Register();

    void OnDefaultClick(EEventScheduling stage) override;
    bool CanBeClicked() const override;
    // The production animation over the built house and the build figures
    // (pass 2); the tutorial's pointer at a house to build (pass 3).
    void Draw(float originX, float originY, float zoom, TDrawLayer layer) override;
    // The element's passes 2, 3 and 5.
    std::uint32_t GetDrawLayers() const override { return (1u << 2) | (1u << 3) | (1u << 5); }
    void LoadSprite() override;
    // Built and on the player's land.
    bool CanReceiveWorker() const override;
    // A spell finishing constructions takes a house in construction; one
    // speeding production a ready house of its template type.
    bool CanReceiveSpell(int spell) const override;
    void ReceiveSpell(int spell) override;
    // What the house would get where it is being placed.
    void HandleBonus() override;
    _StatusDescription GetStatusDescription() const override;
    void Update(int elapsedMs) override;
    void CashBoost() override { SetState(1); }
    // Whether a paid skip would make the house ready: not in construction,
    // producing, and (without a minigame) neither in another player's town
    // nor during the tutorial. The skip is offered, and charged, only then.
    bool CanCashBoost() const;
    // Nothing while a popup is shown or in construction.
    void CollectMeInstantly(ECollectSpecialAction action) override;
    int GetTemplateType() const override;
    int GetWorkerType() const override;
    void ResetTimeStampsToNow() override;
    _ProgressInfo GetProgressInfo() const override;
    int GetConstructionStep() const override;
    void IncreaseCostructionStep() override;
    int GetBuildClicks() const override;
    void OnConstructionFinished(bool allSteps) override;
    // A built house takes its population with it.
    void OnDeleted() override;
    // Joins the map; a built house lets its residents out once.
    void AddToMap() override;
    const CTemplateEntity* GetMinigameTemplateEntity() const override;

    // 1 ready, 0 producing; any other value is stored as given.
    void SetState(int state);
    int GetState() const { return m_state; }
    int GetPopulation() const;
    void SetConstructionStep(std::int8_t step);
    // max(1, population / the configuration's "rationPopCit") residents, made
    // only on the player's own town island; never again afterwards.
    void SpawnResidents();
    bool AreResidentsSpawned() const { return m_residentsSpawned; }
    // Seconds of the current production cycle on the game clock (0 while the
    // start lies in the future).
    std::int64_t GetElapsedSeconds() const;
    const CHouseEntity& GetHouseRecord() const;
    const CProductionBuildingTemplateEntity* GetProductionTemplate() const;
    MinigameLaunch GetMinigameLaunch() const override;
    // Production amount x (100 + bonus) / 100, truncated.
    static int ProductionWithBonus(int amount, int bonusPercent);

private:
    CHouseEntity& Record();
    bool IsPond() const;
    // The pond house is ready while its giver's cooldown is over.
    void UpdatePond();
    // The pond screen or the minigame launcher, as far as one may open.
    void OpenMinigameScreen();

    kesto::core::Vector2f m_animationOffset = kesto::core::Vector2f(0.0f, 0.0f);

    const CTemplateEntity* m_minigame = nullptr;
    // GetProductionTemplate's cast, of the element's template of that generation.
    mutable bool m_productionTemplateKnown = false;
    mutable std::uint32_t m_productionTemplateGeneration = 0;
    mutable const CProductionBuildingTemplateEntity* m_productionTemplate = nullptr;
    int m_state = 0;
    int m_callOutTimer = 0;
    bool m_residentsSpawned = false;
};

}  // namespace game
