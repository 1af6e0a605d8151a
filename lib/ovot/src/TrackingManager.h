#pragma once
// The tracking client's one object. Game code of every subsystem records its
// events with AddEvent, from any thread. Start-up counts the session and
// classifies the launch, reads the markers and asks the online-services
// client for the tracking server and its clock; pause and resume keep the
// markers and sessions. Until the event files come, recorded events wait in
// memory, in order. The host's hooks (DeviceHelpers.h) are set before the
// first GetInstance.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lib/ovot/src/EventValue.h"
#include "lib/ovot/src/SessionClock.h"
#include "lib/ovot/src/StateFiles.h"
#include "webtools/Mutex.h"

namespace Json {
class Value;
}

namespace ovot {

struct TrackedEvent {
    int eventId = 0;
    std::vector<EventValue> values;  // up to the end-of-list marker
};

class TrackingManager {
public:
    static constexpr std::size_t kMaxValues = 40;
    static constexpr int kServerTimeOperation = 3001;

    // The client, created and started on the first call.
    static TrackingManager* GetInstance();
    // The client when it exists, else null; never creates it.
    static TrackingManager* GetExisting();
    // Drops the client and its events and restores the default host hooks;
    // the next GetInstance makes a new one.
    static void ResetForTests();

    // Records one event: the values up to the first end-of-list marker, at
    // most forty. 0 when recorded, -1 for more than forty values.
    int AddEvent(int eventId, const std::vector<EventValue>& values);
    // The events recorded so far, oldest first.
    std::vector<TrackedEvent> GetPendingEvents() const;

    // The application went to the background (or ends) and came back.
    void OnPause();
    void OnResume();

    // The next event sequence number; after 4294967295 comes 1 (reported as
    // 57272). The markers are saved on every call.
    std::uint32_t NextToken();
    // 0, or -101 (not opened), -109; a failed write is reported and gives 0.
    int SaveMarkers();
    // 0, -100 (no file), -101, -102 or -103.
    int LoadMarkers();

    // 1 when sending may start: the network is reachable, the tracking server
    // known and not refusing.
    int UpdateConnectivity();
    // 0 connected with the server's clock known; 1 the online-services client
    // has no server yet; -1 retry (address cleared).
    int ConnectToServer();

    // A line of the library log (types 11 to 14 as an escaped "Details").
    void Log(int type, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // A library fault: error id, severity (0: send at once), formatted reason.
    void ReportError(int code, int severity, const char* format, ...) __attribute__((format(printf, 4, 5)));
    // The log header: the game, protocol and device members (no "MAC" when empty).
    void WriteLogHeader();
    // The dispatchers' listeners (user data: the manager). A JSON tracking
    // event: true when it names its integer "type" (written once the event
    // records exist); JSON data to log under the tag "CRM".
    static bool OnCrmTrackingEvent(void* manager, bool flag, const Json::Value& data);
    static bool OnCrmLogEvent(void* manager, bool flag, const Json::Value& data);
    // Reply of the server-time request (operation 3001), from any thread.
    void OnServerTimeReceived(int operation, int result, std::int32_t serverTime);

    // Start-up's result: the markers load's.
    int GetStartupResult() const { return mStartupResult; }
    std::int32_t GetLaunchType() const;
    std::uint32_t GetSessionNumber() const;
    std::int32_t GetTimeBetweenSessions() const;
    std::int32_t GetTimeSpent() const;
    std::int64_t GetServerTime() const;
    // 100006 when the previous run ended with a pause (or there was none), 100005 when not.
    std::int32_t GetCrashDetection() const { return mCrashDetection; }
    Markers GetMarkers();
    std::string GetServerAddress() const;
    std::string GetAnonymousId() const;
    bool IsOffline() const { return mOffline.load(); }
    int GetInternalTimer() const { return mInternalTimer.load(); }

private:
    TrackingManager() = default;
    void StartUp();
    void LogText(int type, std::string message);
    int UpdateConnectivityLocked();
    int ConnectToServerLocked();
    // The server-time step: true once the server's clock is known.
    bool SyncServerTime();
    void ReportErrorText(int code, int severity, std::string text);

    // The main mutex: recording, pause, resume, the online state.
    mutable ovwebtools::Mutex mMainMutex;
    ovwebtools::Mutex mTokenMutex;
    ovwebtools::Mutex mMarkersMutex;
    ovwebtools::Mutex mServerTimeMutex;

    std::vector<TrackedEvent> mEvents;
    SessionClock mClock;

    int mOgid = 0;
    std::string mAnonymousId;
    std::string mUdid;
    std::string mMac;
    std::string mIdfv;
    std::string mGameVersion;
    std::string mClientId;
    std::string mServerAddress;

    // Under the markers mutex; the token under the token mutex.
    Markers mMarkers;
    MarkersFile mMarkersFile;
    std::int32_t mCrashDetection = 100006;
    int mStartupResult = 0;

    bool mServerRefused = false;
    std::atomic<bool> mResyncNeeded{true};
    std::atomic<int> mInternalTimer{3000};
    std::atomic<bool> mOffline{false};
    bool mInstantSend = false;
    int mSendState = 0;

    // Under the server-time mutex: 0 not asked, 1 asked, 2 answered, 3 known.
    int mServerTimeState = 0;
    std::int32_t mPreviousServerTime = 0;
    std::int32_t mReceivedServerTime = 0;
};

}  // namespace ovot
