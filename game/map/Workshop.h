#pragma once
// CWorkshop: a workshop ("WORK"), built in steps, that produces through
// visits: each visit of a worker or a citizen counts one, and when the
// template's number is reached the workshop is ready and a tap collects its
// money and experience. A workshop saved as waiting for mana (state -1)
// takes the template's mana on a tap and a fairy appears at it. A workshop
// hosting a minigame opens the minigame launcher instead.

#include <memory>

#include "game/map/Constructable.h"

class CWorkshopEntity;
class CResourceBuildingTemplateEntity;

namespace game {

class CWorkshop : public CConstructable {
public:
    static constexpr int kFallbackTemplate = 652;
    static constexpr int kFairyFullMs = 400;
    static constexpr int kStatusReady = 0;
    static constexpr int kStatusMinigame = 39;
    // The map effects of a visit and of a collecting tap.
    static constexpr int kVisitFx = 0;
    static constexpr int kCollectFx = 19;

    // `record` must be a "WORK" record; an unknown template id becomes 652.
    CWorkshop(const CMapElementEntity& record, CGameMap* map);
    ~CWorkshop() override;

    void OnDefaultClick(EEventScheduling stage) override;
    void Draw(float originX, float originY, float zoom, TDrawLayer layer) override;
    _StatusDescription GetStatusDescription() const override;
    void Update(int elapsedMs) override;
    void OnWorkerVisit(unsigned workerId) override;
    void OnCitizenVisit(unsigned citizenId) override { OnWorkerVisit(citizenId); }
    bool CanReceiveWorker() const override { return !IsInConstruction(); }
    bool CanReceiveSpell(int spellId) const override;
    void ReceiveSpell(int spellId) override;
    void LoadSprite() override;
    void UnloadSprite() override;
    _ProgressInfo GetProgressInfo() const override;
    void CashBoost() override;
    void CollectMeInstantly(ECollectSpecialAction action) override;
    void HandleBonus() override { PreviewOwnBonus(); }

    int GetConstructionStep() const override;
    void IncreaseCostructionStep() override;
    int GetBuildClicks() const override;
    void OnConstructionFinished(bool allSteps) override;

    // -1 waiting for mana, 0 producing, 1 ready.
    void SetState(int state);
    int GetState() const { return m_state; }
    int GetFairyTime() const { return m_fairyTime; }
    // The fairy's alpha byte at `fairyTime`.
    static int FairyAlpha(int fairyTime);
    const CWorkshopEntity& Record() const;

private:
    CWorkshopEntity& RecordForEdit();
    const CResourceBuildingTemplateEntity* WorkshopTemplate() const;
    int VisitsNeeded() const;

    std::unique_ptr<SpritePlayer> m_fairySprite;
    int m_fairyTime = 0;
    int m_state = 0;
};

}  // namespace game
