#pragma once
// The local calendar date and time of the current second.

namespace ovf {

struct LocalDate {
    int year = 0;       // full year
    int dayOfYear = 0;  // from 0
    int hour = 0;
    int minute = 0;
    int second = 0;
    int milliseconds = 0;  // always 0
    int month = 0;         // from 0
    int dayOfMonth = 0;
    int dayOfWeek = 0;  // from 0 = Sunday
};

void GetLocalDate(LocalDate* date);

}  // namespace ovf
