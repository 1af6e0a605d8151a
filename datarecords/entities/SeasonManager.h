#pragma once
// The season table ("seasontemplate.data"), keyed by season id. It is the
// calendar's table of seasons: made, it installs itself, so IsSeasonActive
// answers from the loaded seasons.

#include "datarecords/entities/ContentManager.h"
#include "datarecords/entities/SeasonCalendar.h"
#include "datarecords/entities/gen/CSeasonTemplateEntity.h"

class TSeasonManager : public ContentManager<TSeasonManager, CSeasonTemplateEntity>, public ISeasonTable {
public:
    ~TSeasonManager() override;

    // Reads a season table, keyed by Id.
    int Load(IRecordInput& input);
    // The first and last day of season `id`; false when no season has that id.
    bool FindSeason(int id, SCalendarDate& first, SCalendarDate& last) const override;
    // The name (String1) of every named season whose days include `day`, in id order.
    std::vector<std::string> NamesOfSeasonsOn(const SCalendarDate& day) const override;

private:
    friend class Singleton<TSeasonManager>;
    TSeasonManager();
};
