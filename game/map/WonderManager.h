#pragma once
// What the town load and the production buildings ask of the wonder
// manager, and the manager itself. `CWonderManager` holds the wonder
// templates of the town, the map-wide wonder total (also handed to the town
// map, `CGameMap::SetWonderTotalBonus`, where the production buildings read
// it as they join the map), the wonders whose required buildings stand on
// the map, and shows the progress banner when a required building is
// finished. It registers itself while it exists; without it the null form
// keeps no template, leaves the total alone and shows nothing.

#include <memory>
#include <set>
#include <vector>

#include "master_libs/Kesto/core/Singleton.h"

class CWonderTemplateEntity;

namespace game {

class IWonderManager {
public:
    virtual ~IWonderManager() = default;
    // Forgets the wonder templates: each town load adds them anew.
    virtual void ClearWonderTemplates() {}
    // A wonder template of the town, appended.
    virtual void AddWonderTemplate(std::shared_ptr<const CWonderTemplateEntity> wonder) = 0;
    // Recounts the completed wonders on the town map into its wonder total.
    virtual void UpdateTotalBonus() = 0;
    // The total of the last count (0 before any).
    virtual int GetTotalBonus() const { return 0; }
    // Notes the wonders whose every required template stands on the map;
    // `tracking` records the unlock event of each newly noted one.
    virtual void CheckUnlockedWonders(bool tracking) = 0;
    // A building of `templateId` was finished: the progress banner of a
    // wonder requiring it, for the first one of that template.
    virtual void OnBuildingFinished(int templateId) = 0;
};

// The registered wonder manager, or the null form.
IWonderManager& GetWonderManager();
// `wonders` (not owned) answer from now on; null restores the null form.
void SetWonderManager(IWonderManager* wonders);

// The wonder progress banner on the window stack. The windows register
// it; the null form shows none.
class IWonderBanner {
public:
    virtual ~IWonderBanner() = default;
    // The banner already on the stack shows `wonder` from now on (its
    // display time starts again); false when none is on the stack.
    virtual bool RestartShown(const CWonderTemplateEntity& wonder) = 0;
    // Pushes a new banner for `wonder`.
    virtual void Show(const CWonderTemplateEntity& wonder) = 0;
};

IWonderBanner& GetWonderBanner();
// `banner` (not owned) answers from now on; null restores the null form.
void SetWonderBanner(IWonderBanner* banner);

class CWonderManager : public Singleton<CWonderManager>, public IWonderManager {
public:
    // Tracking event of a wonder whose requirements came to stand on the map.
    static constexpr int kUnlockEvent = 107713;

    // Registers itself as the wonder manager.
    CWonderManager();
    // Unregisters itself when it is the registered one.
    ~CWonderManager() override;

    void ClearWonderTemplates() override { m_templates.clear(); }
    void AddWonderTemplate(std::shared_ptr<const CWonderTemplateEntity> wonder) override;
    // The completed wonders of the town map (none without a map).
    void UpdateTotalBonus() override;
    int GetTotalBonus() const override { return m_totalBonus; }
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

}  // namespace game
