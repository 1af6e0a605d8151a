#pragma once
// The server's clock: the wall clock moved by an offset the control interface
// sets or shifts, so tests can date answers as they need. Every "Date" header
// comes from it.

#include <atomic>
#include <cstdint>
#include <string>

namespace larkserver {

class ServerClock {
public:
    // Milliseconds since the epoch on this clock.
    int64_t NowMillis() const;
    // This clock reads `millis` now and runs on from there.
    void Set(int64_t millis);
    void Shift(int64_t millis) { m_offset += millis; }

private:
    std::atomic<int64_t> m_offset{0};
};

// "Sun, 06 Nov 1994 08:49:37 GMT": the HTTP date of `millis` since the epoch.
std::string HttpDate(int64_t millis);

}  // namespace larkserver
