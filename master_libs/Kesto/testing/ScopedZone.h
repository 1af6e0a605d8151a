// The C library's time zone for one test's lifetime, put back after it.
#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

namespace kesto_test {

class ScopedZone {
public:
    explicit ScopedZone(const std::string& zone) {
        const char* old = std::getenv("TZ");
        m_had = old != nullptr;
        if (m_had) m_old = old;
        setenv("TZ", zone.c_str(), 1);
        tzset();
    }
    ~ScopedZone() {
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedZone(const ScopedZone&) = delete;
    ScopedZone& operator=(const ScopedZone&) = delete;

private:
    bool m_had = false;
    std::string m_old;
};

// A zone where it is about noon now: a run on the machine's clock that
// reasons by the local day keeps off midnight. POSIX zones count hours west
// of UTC ("LRK-3" is three hours ahead).
inline std::string MiddayZoneName() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    return "LRK" + std::to_string(utc.tm_hour - 12);
}

}  // namespace kesto_test
