#pragma once
// The season table ("seasontemplate.data"), keyed by season id. Quest
// conditions and sound groups name a season by id; a season id that no entry
// has places no restriction.

#include "datarecords/entities/ContentManager.h"
#include "datarecords/entities/types/CSeasonTemplateEntity.h"

class TSeasonManager : public ContentManager<TSeasonManager, CSeasonTemplateEntity> {
public:
    // Reads a season table, keyed by Id.
    int Load(IRecordInput& input);
    // True when no season has the id; otherwise whether the date (month
    // counted from 0) lies within that season, both ends included.
    bool IsSeasonActiveOn(int seasonId, int year, int month, int day) const;

private:
    friend class ContentManager<TSeasonManager, CSeasonTemplateEntity>;
    TSeasonManager() = default;
};
