#pragma once
// What the town load and the production buildings ask of the wonder
// manager: the wonder templates of the town, the map-wide wonder total
// (kept on the town map, `CGameMap::SetWonderTotalBonus`, where the
// production buildings read it), the wonders whose required buildings stand
// on the map, and the banner when a required building is finished. The
// wonder manager registers itself; the null form keeps no template, leaves
// the total alone and shows nothing.

#include <memory>

class CWonderTemplateEntity;

namespace game {

class IWonderManager {
public:
    virtual ~IWonderManager() = default;
    // A wonder template of the town; one added again is kept once.
    virtual void AddWonderTemplate(std::shared_ptr<const CWonderTemplateEntity> wonder) = 0;
    // Recounts the completed wonders on the town map into its wonder total.
    virtual void UpdateTotalBonus() = 0;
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

}  // namespace game
