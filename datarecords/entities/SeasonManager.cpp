#include "datarecords/entities/SeasonManager.h"

int TSeasonManager::Load(IRecordInput& input) {
    return LoadTable(input, [](const CSeasonTemplateEntity& s) { return s.GetId(); });
}

bool TSeasonManager::IsSeasonActiveOn(int seasonId, int year, int month, int day) const {
    const std::shared_ptr<CSeasonTemplateEntity> season = GetItemById(seasonId);
    return !season || season->ContainsDate(year, month, day);
}
