#pragma once
// The program's count of the requests it sent that are not answered yet:
// the HTTP layer's transfers, the simulated networks' calls, the socket
// client's and the downloads' requests each take a ticket when they start
// and give it back when their answer (or failure) is in. A headless run on
// the virtual clock waits between frames until nothing is outstanding, so
// the game's clock does not run ahead of a server's answers; each request
// holds the clock for at most the cap of real time from its start, after
// which the clock moves on as if it were not there (a silent server still
// meets the game's time-outs). One per program, handed to each layer.
// Thread-safe.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace ovwebtools {

class RequestsInFlight {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kDefaultCap{5000};

    explicit RequestsInFlight(std::chrono::milliseconds cap = kDefaultCap) : m_cap(cap) {}
    RequestsInFlight(const RequestsInFlight&) = delete;
    RequestsInFlight& operator=(const RequestsInFlight&) = delete;

    // A request started: its ticket (never 0).
    std::uint64_t Begin();
    // Its answer is in; a ticket of 0 or one already given back is ignored.
    void End(std::uint64_t ticket);

    // Every outstanding request, however old.
    int Outstanding() const;
    // Whether a request younger than the cap is outstanding at `now`.
    bool HoldsClock(Clock::time_point now = Clock::now()) const;
    // Waits until no request holds the clock (every one answered or past
    // the cap); how long it waited.
    std::chrono::milliseconds WaitForAnswers();

    // A worker thread that runs a turn a frame on the virtual clock (one
    // whose turns read the game's clock and hand their results to the
    // frames): the calling thread ends the turn it ran and waits for the
    // next frame, at most `patience` of real time (a driver that stopped
    // leaves it to go on, as a sleep would). The turn a frame starts holds
    // the clock, as a request does, until the thread's next call. When
    // `stopped` is given and answers true the wait ends at once (its owner
    // calls WakeStopped after setting what it reads).
    void AwaitFrame(std::chrono::milliseconds patience, const std::function<bool()>& stopped = {});
    // Each thread in AwaitFrame asks its `stopped` again: a stopping worker
    // does not wait out its patience for a frame that will not come.
    void WakeStopped();
    // The driver's: a frame passed; each thread waiting in AwaitFrame runs
    // its turn, holding the clock.
    void FrameAdvanced();
    // The calling thread runs no more turns: the one it ran ends.
    void LeaveFrames();
    // The frames FrameAdvanced told of, and the threads waiting for the next.
    std::uint64_t Frames() const;
    int WaitingForFrames() const;

private:
    struct Stepper {
        std::uint64_t ticket = 0;  // the turn a frame gave it, 0: none
        std::uint64_t frame = 0;   // the last frame it ran a turn for
        bool waiting = false;
    };

    const std::chrono::milliseconds m_cap;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::map<std::uint64_t, Clock::time_point> m_started;
    std::uint64_t m_next = 1;
    std::uint64_t m_frames = 0;
    std::map<std::thread::id, Stepper> m_steppers;
};

// A ticket given back when it goes (or at End), for a request that may end
// on any path.
class InFlightTicket {
public:
    InFlightTicket() = default;
    explicit InFlightTicket(RequestsInFlight* count) : m_count(count), m_ticket(count ? count->Begin() : 0) {}
    ~InFlightTicket() { End(); }
    InFlightTicket(InFlightTicket&& other) noexcept : m_count(other.m_count), m_ticket(other.m_ticket) {
        other.m_ticket = 0;
    }
    InFlightTicket& operator=(InFlightTicket&& other) noexcept {
        if (this != &other) {
            End();
            m_count = other.m_count;
            m_ticket = other.m_ticket;
            other.m_ticket = 0;
        }
        return *this;
    }
    InFlightTicket(const InFlightTicket&) = delete;
    InFlightTicket& operator=(const InFlightTicket&) = delete;

    void End() {
        if (m_count != nullptr && m_ticket != 0) m_count->End(m_ticket);
        m_ticket = 0;
    }
    bool Held() const { return m_ticket != 0; }

private:
    RequestsInFlight* m_count = nullptr;
    std::uint64_t m_ticket = 0;
};

}  // namespace ovwebtools
