/*
 * Fills a LocalDate from the system clock, converted to the local time zone.
 */
#include "lib/ovf/source/LocalDate.h"

#include <ctime>

namespace ovf {

void GetLocalDate(LocalDate* date) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900, so 124 becomes 2024; month and day of year stay zero-based.
    date->year = local.tm_year + 1900;
    date->dayOfYear = local.tm_yday;
    date->hour = local.tm_hour;
    date->minute = local.tm_min;
    date->second = local.tm_sec;
    date->milliseconds = 0;
    date->month = local.tm_mon;
    date->dayOfMonth = local.tm_mday;
    date->dayOfWeek = local.tm_wday;
}

}  // namespace ovf
