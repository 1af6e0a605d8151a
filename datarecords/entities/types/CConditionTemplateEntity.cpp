/*
 * Picks one test by the entity's kind and answers it from the game state passed in, with the
 * season calendar and the pack table as further sources.
 */
#include "datarecords/entities/types/CConditionTemplateEntity.h"

#include <algorithm>

#include "datarecords/entities/DLCTemplateManager.h"
#include "datarecords/entities/SeasonCalendar.h"

bool CConditionTemplateEntity::Holds(const IConditionState& state) const {
    switch (GetKind()) {
        case kLevel:
            return state.GetPlayerLevel() >= GetValue();
        case kQuestCounter:
            // A Value of 0 or less counts as 1, so a counter still at 0 does not pass.
            return state.GetQuestCounter(GetParam()) >= std::max(GetValue(), 1);
        case kSeason:
            return IsSeasonActive(GetParam());
        case kContentPack: {
            const TDLCTemplateManager* packs = TDLCTemplateManager::GetInstance();
            std::shared_ptr<CDLCTemplateEntity> pack =
                packs != nullptr ? packs->GetItemById(GetParam()) : nullptr;
            // Param is the id of a table entry, not the pack number, hence the lookup first.
            return pack != nullptr && state.HasUsablePack(pack->GetPackId());
        }
        case kVideoCamera:
            return state.HasVideoCamera();
        default:
            return false;
    }
}
