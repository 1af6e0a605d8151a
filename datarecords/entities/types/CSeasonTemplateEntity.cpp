/*
 * Tests dates by comparing tuples in order, so a season may run across a new year, from December
 * into January.
 */
#include "datarecords/entities/types/CSeasonTemplateEntity.h"

#include <tuple>

bool CSeasonTemplateEntity::ContainsDate(int year, int month, int day) const {
    const std::tuple<int, int, int> date(year, month, day);
    const std::tuple<int, int, int> start(GetStartYear(), GetStartMonth(), GetStartDay());
    const std::tuple<int, int, int> end(GetEndYear(), GetEndMonth(), GetEndDay());
    return date >= start && date <= end;
}
