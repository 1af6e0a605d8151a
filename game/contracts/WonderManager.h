#pragma once
// What the town load and the production buildings ask of the wonder manager
// (the wonder templates of the town, the map-wide wonder total, the wonders
// whose required buildings stand on the map), and the wonder progress
// banner the manager shows when a required building is finished. The session
// holds the game's answers (CurrentWonderManager, map/WonderManager.h; the
// windows' banner); the null forms keep no template, leave the total alone
// and show nothing.

#include <memory>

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

// The wonder progress banner on the window stack.
class IWonderBanner {
public:
    virtual ~IWonderBanner() = default;
    // The banner already on the stack shows `wonder` from now on (its
    // display time starts again); false when none is on the stack.
    virtual bool RestartShown(const CWonderTemplateEntity& wonder) = 0;
    // Pushes a new banner for `wonder`.
    virtual void Show(const CWonderTemplateEntity& wonder) = 0;
};

// The null forms.
IWonderBanner& NullWonderBanner();
IWonderManager& NullWonderManager();

}  // namespace game
