#pragma once
// "SEAS": a season, a range of calendar days that switches seasonal content
// (quests, sound groups) on and off.

#include "datarecords/entities/gen/CSeasonTemplateGenEntity.h"

class CSeasonTemplateEntity : public CSeasonTemplateGenEntity {
public:
    // Whether the date (month counted from 0) lies within the season, both
    // ends included; compared year first, then month, then day.
    bool ContainsDate(int year, int month, int day) const;
};
