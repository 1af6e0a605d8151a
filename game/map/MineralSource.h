#pragma once
// CMineralSource: a mine ("MINE"), built in steps, that dwarf workers
// supply. Each delivery adds one to the load; a full load makes the mine
// ready and a tap collects its money and experience. The same deliveries
// count toward the next upgrade level, which the mine upgrade window then
// offers; the levels' collect bonus, capacity and requirement come from the
// mine upgrade table. Mines answer taps from player level 12 on.

#include <memory>
#include <string>

#include "game/map/Constructable.h"

class CMineralSourceEntity;
class CMineralSourceTemplateEntity;
class CMineralSourceUpgradeEntity;

namespace game {

class CMineralSource : public CConstructable {
public:
    static constexpr int kMinPlayerLevel = 12;
    static constexpr int kLastLevel = 2;
    static constexpr int kUpgradeLabelMs = 15000;
    static constexpr int kStatusReady = 0;
    static constexpr int kStatusMinigame = 39;
    static constexpr int kCollectEnergy = 1;
    static constexpr float kTextScale = 0.55f;
    static constexpr const char* kUpgradeLabelKey = "STR_UI_MINE_UPGRADE_BAR";

    // The last progress bar the mine asked for.
    struct SBar {
        bool shown = false;
        int value = 0;
        int maximum = 0;
        std::string text;
    };

    // `record` must be a "MINE" record.
    CMineralSource(const CMapElementEntity& record, CGameMap* map);
    ~CMineralSource() override;

    void OnDefaultClick(EEventScheduling stage) override;
    void Draw(float originX, float originY, float zoom, TDrawLayer layer) override;
    _StatusDescription GetStatusDescription() const override;
    void ShowProgressBar(int value, int maximum, int type, const char* text, const char* text2) override;
    void Update(int elapsedMs) override;
    void AddToMap() override;
    void Rotate() override;
    void OnWorkerVisit(unsigned workerId) override;
    bool CanReceiveWorker() const override;
    bool CanReceiveSpell(int spellId) const override;
    void ReceiveSpell(int spellId) override;
    void LoadSprite() override;
    void CollectMeInstantly(ECollectSpecialAction action) override;

    int GetConstructionStep() const override;
    void IncreaseCostructionStep() override;
    int GetBuildClicks() const override;
    void OnConstructionFinished(bool allSteps) override;

    // A dwarf has worked at the mine: counts toward the upgrade and the load.
    // Ignored outside the player's own town and while no worker is received.
    void OnDwarfDelivery();
    // The level of `data` becomes the mine's; `reset` clears the upgrade
    // offer. Null data (a table without that level) is logged and refused:
    // false, nothing changed.
    bool ApplyUpgradeData(const CMineralSourceUpgradeEntity* data, bool reset);
    // 0 producing, 1 ready.
    void SetState(int state);
    // The saved level's data (steps 1 to 4 of loading the sprites); a saved
    // progress that reached the next level's requirement offers the upgrade.
    void RefreshLevel();

    const CMineralSourceEntity& Record() const;
    int GetCapacity() const { return m_capacity; }
    int GetNextLevelRequirement() const { return m_nextRequirement; }
    float GetCollectBonus() const { return m_collectBonus; }
    int GetLevel() const { return m_level; }
    bool IsReady() const { return m_ready != 0; }
    bool IsUpgradeAvailable() const { return m_upgradeAvailable; }
    bool IsUpgradeLabelShown() const { return m_upgradeLabelShown; }
    const std::string& GetLoadText() const { return m_loadText; }
    const SBar& GetBar() const { return m_bar; }
    // truncate(amount x (1 + bonus / 100)) in single precision, then
    // x (percent + 100) / 100 truncated toward zero.
    static int CollectIcons(int amount, float collectBonus, int bonusPercent);

private:
    CMineralSourceEntity& RecordForEdit();
    const CMineralSourceTemplateEntity* MineTemplate() const;
    int TemplateCapacity() const;
    int WorkerLimit() const;
    int RequirementOf(int level) const;
    void SetLoadText(int load, int capacity);
    void BecomeReady();
    // The bar fades out; the record of the last bar says it is gone.
    void HideBar();

    std::unique_ptr<SpritePlayer> m_overlaySprite;
    kesto::core::Vector2f m_overlayOffset = kesto::core::Vector2f(0.0f, 0.0f);
    float m_collectBonus = 0.0f;
    int m_nextRequirement = 0;
    int m_capacity = 0;
    int m_level = -1;
    std::string m_loadText;
    int m_ready = 0;
    bool m_upgradeAvailable = false;
    bool m_upgradeLabelShown = false;
    int m_upgradeLabelTime = 0;
    SBar m_bar;
};

}  // namespace game
