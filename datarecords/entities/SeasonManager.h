#pragma once
// The season table ("seasontemplate.data"), keyed by season id, and the
// season test that quest conditions and sound groups use.

#include "datarecords/entities/ContentManager.h"
#include "datarecords/entities/types/CSeasonTemplateEntity.h"

// A local calendar date; Month counts from 0 (January).
struct SLocalDate {
    int Year;
    int Month;
    int Day;
};

class TSeasonManager : public ContentManager<TSeasonManager, CSeasonTemplateEntity> {
public:
    using TodayFn = SLocalDate (*)();

    // Reads a season table, keyed by Id.
    int Load(IRecordInput& input);
    // True when no season has the id; otherwise whether today's local date
    // lies within that season.
    bool IsSeasonActive(int seasonId) const;

    // Installs the source of today's date (tests); null restores the local clock.
    static void SetTodaySource(TodayFn today);
    static SLocalDate Today();

private:
    friend class ContentManager<TSeasonManager, CSeasonTemplateEntity>;
    TSeasonManager() = default;
};

// The season test of the loaded season table.
bool IsSeasonActive(int seasonId);
