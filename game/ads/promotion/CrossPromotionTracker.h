#pragma once
// The cross-promotion tracker: a loading event at every launch and return to
// the foreground, and an action event the shell sends, each one GET to the
// redirect server whose query (with its terminating zero byte) is enciphered
// into the address. A worker thread of the tracker's own sends one request
// at a time, every 100 ms, over one connection of its own HTTP instance; the
// answers are not read, nothing is retried. The queue holds at most 1,000
// requests: beyond that the oldest is dropped and counted. The install date
// lives in "dateI" in the documents folder, written atomically off the main
// thread. Shutdown (or
// the destructor) stops and joins the thread; it must come before the HTTP
// layer shuts down. Events are made on the main thread.

#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "game/ads/controller/AdQuery.h"
#include "webtools/RequestsInFlight.h"

namespace ovwebtools {
class OvWebTools;
class UrlConnection;
class Thread;
}  // namespace ovwebtools

namespace game::ads {

// The install date a "dateI" text holds: its first word when that is 1 to 32
// characters of digits, "-", "_" and ":"; false otherwise.
bool ReadInstallDate(const std::string& text, std::string& date);

// The queries' plain texts (without the terminating zero).
struct TrackerValues {
    AdDeviceValues device;
    std::string installDate;
    std::string now;  // FormatTrackingDate of this moment
};
std::string LoadingQueryText(int languageIndex, const std::string& gameVersion, const std::string& gameCode,
                             bool resume, const TrackerValues& values);
std::string ActionQueryText(int languageIndex, const std::string& gameVersion, const std::string& gameCode,
                            bool facebook, const TrackerValues& values);

class CrossPromotionTracker {
public:
    struct Settings {
        std::string redirectBase;  // the online settings' redirect server
        std::string key;           // the ad-server query key
        std::string documentsFolder;
        AdDeviceValues device;
        std::string caFile;                // empty: the process-wide trust
        std::function<std::time_t()> now;  // empty: the wall clock
        std::size_t queueLimit = 1000;
        int periodMs = 100;
        // The program's count of outstanding requests: an event holds a
        // ticket from its queueing until its transfer ended (or it was
        // dropped). Null: none counted.
        ovwebtools::RequestsInFlight* inFlight = nullptr;
    };

    explicit CrossPromotionTracker(Settings settings);
    ~CrossPromotionTracker();
    CrossPromotionTracker(const CrossPromotionTracker&) = delete;
    CrossPromotionTracker& operator=(const CrossPromotionTracker&) = delete;

    // False when the event was not queued (no key or cipher, or shut down).
    bool TrackLoading(int languageIndex, const std::string& gameVersion, const std::string& gameCode,
                      bool resume);
    bool TrackAction(int languageIndex, const std::string& gameVersion, const std::string& gameCode,
                     bool facebook);
    // The first half of Shutdown: the thread sends nothing more and ends,
    // the HTTP instance's idle workers end; nothing is joined.
    void RequestStop();
    void Shutdown();

    // The install date of this install, read from or written to "dateI" once.
    const std::string& InstallDate();
    std::size_t Queued() const;
    std::uint64_t Dropped() const;
    std::uint64_t Started() const;
    std::uint64_t Refused() const { return m_refused; }
    // The addresses waiting, oldest first.
    std::vector<std::string> QueuedAddresses() const;
    bool ThreadRunning() const;

private:
    struct QueuedEvent {
        std::string address;
        ovwebtools::InFlightTicket ticket;
    };

    bool Enqueue(const std::string& script, const std::string& plain);
    bool Start();
    static void ThreadMain(void* self, void* unused);
    void Serve();
    // Writes a pending install date, unlocking `hold` meanwhile.
    void WriteDate(std::unique_lock<std::mutex>& hold);

    Settings m_settings;
    std::string m_installDate;
    std::uint64_t m_refused = 0;
    bool m_started = false;
    bool m_stopped = false;
    std::unique_ptr<ovwebtools::OvWebTools> m_tools;
    std::unique_ptr<ovwebtools::UrlConnection> m_connection;
    std::unique_ptr<ovwebtools::Thread> m_thread;
    mutable std::mutex m_lock;  // the queue, the counters, the connection's use, the running flag
    std::condition_variable m_wake;
    bool m_running = false;
    std::deque<QueuedEvent> m_queue;
    std::uint64_t m_dropped = 0;
    std::uint64_t m_sent = 0;
    std::string m_dateToWrite;  // the install date "dateI" still has to hold
};

}  // namespace game::ads
