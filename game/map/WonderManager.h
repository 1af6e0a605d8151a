#pragma once
// CWonderManager, the wonder manager (contracts/WonderManager.h): it holds
// the wonder templates of the town, the map-wide wonder total (also handed
// to the town map, `CGameMap::SetWonderTotalBonus`, where the production
// buildings read it as they join the map), the wonders whose required
// buildings stand on the map, and shows the progress banner (the town map's
// session's) when a required building is finished. The game's session
// answers with it while it exists (CurrentWonderManager).

#include <memory>
#include <set>
#include <vector>

#include "game/contracts/WonderManager.h"
#include "master_libs/Kesto/core/Singleton.h"

class CWonderTemplateEntity;

namespace game {

class CMapElement;

class CWonderManager : public Singleton<CWonderManager>, public IWonderManager {
public:
    // Tracking event of a wonder whose requirements came to stand on the map.
    static constexpr int kUnlockEvent = 107713;

    CWonderManager();
    ~CWonderManager() override;

    void ClearWonderTemplates() override { m_templates.clear(); }
    void AddWonderTemplate(std::shared_ptr<const CWonderTemplateEntity> wonder) override;
    // The completed wonders of the town map (none without a map).
    void UpdateTotalBonus() override;
    int GetTotalBonus() const override { return m_totalBonus; }
    // What `element` adds to the total: its template's percent once it is a
    // wonder whose construction is complete, else 0.
    static int FinishedWonderBonus(const CMapElement& element);
    void CheckUnlockedWonders(bool tracking) override;
    void OnBuildingFinished(int templateId) override;

    const std::vector<std::shared_ptr<const CWonderTemplateEntity>>& GetWonderTemplates() const {
        return m_templates;
    }
    const std::set<int>& GetUnlockedWonders() const { return m_unlocked; }
    bool IsUnlocked(int wonderTemplateId) const { return m_unlocked.count(wonderTemplateId) != 0; }

private:
    std::vector<std::shared_ptr<const CWonderTemplateEntity>> m_templates;
    int m_totalBonus = 0;
    std::set<int> m_unlocked;
};

// The wonder manager the game's session answers with: one object for the
// whole run that forwards to the manager while it exists and answers as the
// null form while it does not (a data reload makes it anew).
IWonderManager& CurrentWonderManager();

}  // namespace game
