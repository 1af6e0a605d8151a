#include "server/core/Clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace larkserver {

namespace {

int64_t WallMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

int64_t ServerClock::NowMillis() const {
    return WallMillis() + m_offset.load();
}

void ServerClock::Set(int64_t millis) {
    m_offset = millis - WallMillis();
}

std::string HttpDate(int64_t millis) {
    // Named here rather than through strftime: the names never follow a locale.
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const time_t seconds = static_cast<time_t>(millis >= 0 ? millis / 1000 : (millis - 999) / 1000);
    struct tm utc {};
    if (gmtime_r(&seconds, &utc) == nullptr) return {};
    char text[40];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[utc.tm_wday], utc.tm_mday,
                  kMonths[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

}  // namespace larkserver
