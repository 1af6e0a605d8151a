#pragma once
// A web tools instance: its task groups of worker threads that run the
// transfers over libcurl, its connections and requests, and the pump that
// makes finished transfers visible (its own update thread, or the owner's
// Update). A handle: copies share one instance, which the last handle's
// Shutdown (or destruction) stops.
//
// Trust: TLS peer and host verification are always on. The system's CA
// bundle, unless a CA file is set process-wide (SetCAFile) or in a
// connection's settings; a set file replaces the bundle.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "webtools/RequestsInFlight.h"
#include "webtools/UrlConnection.h"
#include "webtools/UrlRequest.h"

namespace ovwebtools {

struct InstanceCore;

// A task group's five values.
struct TaskGroupSettings {
    int startedWorkers = 0;    // started at creation
    int maxWorkers = 100;      // at most this many
    int workerPriority = 1;    // the workers' thread priority level (0-4)
    int idleExitMs = 0;        // a worker beyond the started ones ends after this idle time; 0 never
    int queueCapacity = 1000;  // queued requests beyond it are refused (0x80000003)
};

// The process-wide CA file (the program's --ca-file); empty restores the
// system's bundle. Instances read it when a transfer starts.
void SetCAFile(const std::string& path);
std::string GetCAFile();

class OvWebTools {
public:
    struct CreationSettings {
        CreationSettings();
        bool ownUpdateThread;  // true
        int updatePeriodMs;    // 100
        int threadPriority;    // the update thread's level (1)
        TaskGroupSettings defaultTaskGroup;
        // The User-Agent parts: "Larkhollow", the game version (SetGameVersion),
        // "Linux", the system version and the machine model.
        std::string appName;
        std::string appVersion;
        std::string platform;
        std::string osVersion;
        std::string deviceModel;
        // Milliseconds of the instance's clock (queue time-outs, Update's
        // steps); empty for the steady clock. Called from any thread.
        std::function<std::int64_t()> clock;
        // The program's count of outstanding requests: each request takes a
        // ticket when it is queued and gives it back when its transfer ends
        // (answered, failed, cancelled, timed out in the queue). Null: none.
        RequestsInFlight* inFlight;
    };

    OvWebTools() = default;  // an empty handle
    ~OvWebTools();
    OvWebTools(const OvWebTools& other);
    OvWebTools& operator=(const OvWebTools& other);

    // 0, 0x80000003 when already initialised, 0x80000005 when a thread could not start.
    std::uint32_t Initialize(const CreationSettings& settings);
    bool IsInitialized() const { return m_core != nullptr; }
    // Another task group for connections that name it; 0x80000003 when the
    // name is taken, 0x80000001 when not initialised.
    std::uint32_t AddTaskGroup(const std::string& name, const TaskGroupSettings& settings);

    // The owner's pump of an instance without its own update thread:
    // publishes finished transfers, applies queue time-outs, reaps released
    // connections. 0x80000001 when not initialised.
    std::uint32_t Update();
    // Every queued or running request ends with 0x80000012.
    std::uint32_t CancelAll();
    // The first half of a stop that is coming, so the threads of many
    // owners end together: every worker with nothing queued ends now.
    // Nothing is cancelled or refused; a later request starts a worker as
    // usual; the update thread runs on until Shutdown.
    void RequestStop();
    // Only the instance's sole handle: cancels everything, pumps at most
    // 500 ms while transfers wind down, stops every thread and empties the
    // handle. 0x80000003 while other handles share the instance.
    std::uint32_t Shutdown();
    std::uint32_t Terminate() { return Shutdown(); }

    // Invalid handles when not initialised.
    UrlConnection CreateUrlConnection(const UrlConnection::CreationSettings& settings = {});
    UrlRequest CreateUrlRequest();

    // The game version the default User-Agent names (the program sets it).
    static void SetGameVersion(const std::string& version);

private:
    void Drop();
    std::shared_ptr<InstanceCore> m_core;
};

}  // namespace ovwebtools
