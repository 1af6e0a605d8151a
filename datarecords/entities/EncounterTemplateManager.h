#pragma once
// CEncounterTemplateManager: the encounter templates of "entountertemplate.data"
// by id; an island's encounter is drawn from them at random.

#include "datarecords/entities/ContentManager.h"
#include "datarecords/entities/types/CEntounterTemplateEntity.h"

class CEncounterTemplateManager : public ContentManager<CEncounterTemplateManager, CEntounterTemplateEntity> {
public:
    // One template drawn uniformly (one draw of the game's generator); null,
    // without drawing, when the table is empty. The level does not count.
    std::shared_ptr<CEntounterTemplateEntity> GetRandomEncounter(int playerLevel) const;
    std::shared_ptr<CEntounterTemplateEntity> PickRandomEncounter() const { return GetRandomEncounter(0); }

private:
    friend class Singleton<CEncounterTemplateManager>;
    CEncounterTemplateManager() = default;
};
