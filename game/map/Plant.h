#pragma once
// CPlant: a plot ("PLAN") on the town map. An empty plot takes a seed; the
// seeded plot waits for a fairy gardener, whose visit starts the growth;
// the plant grows through two halves, becomes ready, and wilts when it is
// not harvested in time. Harvesting costs one energy and pays the plant's
// money and experience; cleaning a wilted plant costs one coin; both leave
// an empty plot. Growth spells shorten or finish the growth.

#include <cstdint>
#include <memory>

#include "game/map/MapElement.h"

class CPlantEntity;
class CPlantTemplateEntity;

namespace game {

class FrameRectArea;

class CPlant : public CMapElement {
public:
    static constexpr int kEmptyPlot = 336;
    static constexpr int kHarvestEnergy = 1;
    static constexpr int kCleaningCoins = 1;
    static constexpr int kSeedingState = 4;  // the pending click state of the seeding action
    static constexpr int kCollectFx = 19;    // the map effect of a harvest
    static constexpr int kTutorialQuest = 440;

    // The states, shown and saved.
    enum EState { kEmpty = 0, kSeeded = 1, kFirstHalf = 2, kSecondHalf = 3, kReady = 4, kWilted = 5 };

    // `record` must be a "PLAN" record; it starts in its saved state.
    CPlant(const CMapElementEntity& record, CGameMap* map);
    ~CPlant() override;

    void OnDefaultClick(EEventScheduling stage) override;
    void SetIsPressed(bool pressed) override;
    // The plant, else its soil patch.
    bool HitTest(kesto::core::Vector2f point, const kesto::core::Vector2f& origin, float zoom) const override;
    void Draw(float originX, float originY, float zoom, TDrawLayer layer) override;
    int ProcessPendingClick() override;
    _StatusDescription GetStatusDescription() const override;
    void OnFirstCreation() override;
    void Update(int elapsedMs) override;
    void AddToMap() override;
    void Rotate() override;
    SEntrance GetEntranceCell() const override;
    void OnWorkerVisit(unsigned workerId) override;
    bool CanReceiveWorker() const override;
    bool IsGrowing() const override { return m_state == kFirstHalf || m_state == kSecondHalf; }
    bool CanReceiveSpell(int spellId) const override;
    void ReceiveSpell(int spellId) override;
    void LoadSprite() override;
    void UnloadSprite() override;
    _ProgressInfo GetProgressInfo() const override;
    void CashBoost() override { GrowInstantly(false, -1); }
    void OnWorkerKilled() override;
    void HandleBonus() override { PreviewOwnBonus(); }

    // The patch's hit area, shared by every plot: built from the patch
    // sprite when a plot first loads it; empty before.
    static const FrameRectArea& GetPatchHitArea();
    // Forgets the shared patch hit area.
    static void ResetForTests();

    // Starts the 2000 ms seeding action for `seedTemplateId`.
    void StartSeeding(int seedTemplateId);
    void FinishSeeding();
    // Ready now; `notifyQuest` raises the spell quest event for `itemId`.
    void GrowInstantly(bool notifyQuest, int itemId);
    void OnGrowthSpellDone(bool cast, int itemId);
    void FinishHarvest();
    void CleanWilted();

    // The state the planting time and the clock give.
    int ComputeState() const;
    // Writes the record and the shown state (a friend's town shows every
    // planted plot ready).
    void SetState(int state);
    int GetShownState() const { return m_state; }
    bool IsSpellInFlight() const { return m_spellInFlight; }
    const CPlantEntity& Record() const;
    // The state of a plant `elapsed` seconds after planting that grows for
    // `growMinutes` and wilts `wiltMinutes` later.
    static int StateAt(std::int64_t elapsed, int growMinutes, int wiltMinutes);

private:
    CPlantEntity& RecordForEdit();
    const CPlantTemplateEntity* PlantTemplate() const;
    int GrowMinutes() const;
    void ResetPlot();
    void ReloadSprites();
    // The first empty plot of the frame while the planting quest waits for it.
    bool ShowsTutorialPointer() const;
    void UpdateSpriteFrame();

    int m_state = 0;
    std::unique_ptr<SpritePlayer> m_patchSprite;
    int m_pendingSeed = -1;
    bool m_seeding = false;
    bool m_spellInFlight = false;
};

}  // namespace game
