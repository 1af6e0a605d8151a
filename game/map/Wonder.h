#pragma once
// CWonder: the large building ("WOND") the player may buy once the
// buildings it requires stand in town. Built in taps like every
// constructable, it gives the production buildings in its area its bonus
// from the moment it is placed (the bonus relation of CMapElement), and once
// complete its percent joins the map-wide wonder total. A built wonder pays
// its reward on a timer, collected by a tap that costs no energy.

#include <cstdint>

#include "game/map/Constructable.h"

class CWonderEntity;
class CWonderTemplateEntity;

namespace game {

class CWonder : public CConstructable {
public:
    static constexpr int kStatusReady = 30;
    static constexpr int kCollectQuestEvent = 2;
    static constexpr int kSpellFinishConstruction = 1;

    CWonder(const CMapElementEntity& record, CGameMap* map);
    ~CWonder() override;

    // Registers the maker with the element factory ("WOND").
    static bool Register();

    void OnDefaultClick(EEventScheduling stage) override;
    // The element drawing; on layer 2 the reward animation and the build-tap figures.
    void Draw(float originX, float originY, float zoom, TDrawLayer layer) override;
    _StatusDescription GetStatusDescription() const override;
    void Update(int elapsedMs) override;
    // Spell kind 1 while in construction.
    bool CanReceiveSpell(int spell) const override;
    void ReceiveSpell(int spell) override;
    void LoadSprite() override;
    _ProgressInfo GetProgressInfo() const override;
    void CashBoost() override;
    void ResetTimeStampsToNow() override;
    // The preview of the buildings its area reaches where it is dragged.
    void HandleBonus() override { PreviewGiverBonus(); }
    int GetConstructionStep() const override;
    void IncreaseCostructionStep() override;
    int GetBuildClicks() const override;

    // The reward and the experience, the timer started again; nothing in
    // construction.
    void Collect();
    bool IsReady() const { return m_ready; }
    // Null for a template id the template manager does not know.
    const CWonderTemplateEntity* GetWonderTemplate() const;
    // Whole seconds of the game clock since the period began (0 while it lies ahead).
    std::int64_t GetElapsedSeconds() const;

private:
    CWonderEntity& Record();
    const CWonderEntity& Record() const;
    int ProductionMinutes() const;
    void BecomeProducing();

    bool m_ready = false;
    kesto::core::Vector2f m_animationOffset = kesto::core::Vector2f(0.0f, 0.0f);
};

}  // namespace game
