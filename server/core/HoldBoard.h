#pragma once
// Held answers and delays: a held request waits until the control interface
// releases it, its client gives up or the server stops; a delay waits its time
// unless the server stops first.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace larkserver {

class HoldBoard {
public:
    // True when released; false when the server stops or `peerGone` (asked
    // every 20 ms) says the client closed its side first.
    bool Hold(const std::function<bool()>& peerGone);
    // Releases the `count` oldest held answers (all with -1); returns how many.
    int Release(int count);
    int Held() const;
    // Waits `millis`; false when the server stops first.
    bool Sleep(int64_t millis);
    // Ends every hold and delay, now and later.
    void Stop();
    bool Stopping() const;

private:
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<std::shared_ptr<bool>> m_held;  // each holder's "released" flag, oldest first
    bool m_stopping = false;
};

}  // namespace larkserver
