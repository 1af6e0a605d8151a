#pragma once
// The tracking client's one object. Game code of every subsystem records its
// events with AddEvent, from any thread. Start-up counts the session and
// classifies the launch, reads the markers, opens the event files and asks
// the online-services client for the tracking server and its clock; pause
// and resume keep the markers and sessions. Init loads the event
// configuration; from then on each event is checked against it and appended
// to "w_ev.dat" as a record (OvotEventWrapper.h), or, when it is batched,
// folded into an aggregate kept in memory, stored once its count reaches the
// batch size, kept in "tracking_batchable_events" across a pause
// (BatchStore.h) and flushed as records at the next start or resume. The
// library's own events (launch, device) are written at start-up and resume;
// its faults become error events (ErrorEvents.h). The host's hooks
// (DeviceHelpers.h) are set before the first GetInstance.
//
// Locks, outer first: the main mutex (recording, pause, resume, the online
// state); the batching mutex (the aggregates; released while one is
// written); an event file's writer lock; then the small ones, each taken
// alone or last: the token, markers, server-time, state and configuration
// mutexes. No error is reported under the batching mutex or a writer lock:
// the error route takes both.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lib/ovot/src/EventValue.h"
#include "lib/ovot/src/RecordFile.h"
#include "lib/ovot/src/SessionClock.h"
#include "lib/ovot/src/StateFiles.h"
#include "webtools/Backoff.h"
#include "webtools/Mutex.h"

namespace Json {
class Value;
}

namespace ovot {

struct BatchMap;
class ErrorEventsManager;
class EventPackage;
class TrackingConnection;
class OvotEventWrapper;

inline constexpr const char* kWriteEventsFile = "w_ev.dat";
inline constexpr const char* kReadEventsFile = "r_ev.dat";
inline constexpr const char* kBatchStoreFile = "tracking_batchable_events";

// The library's own events.
inline constexpr int kLaunchEvent = 51856;
inline constexpr int kDeviceEvent = 51905;
inline constexpr std::int32_t kCrashAfterPause = 100006;
inline constexpr std::int32_t kCrashInForeground = 100005;
// A stored event larger than any upload package, skipped.
inline constexpr int kOversizeEventError = 57274;

// What a record takes from the manager at one instant: its automatic values
// and, for reading, the session's clock correction.
struct RecordContext {
    bool offline = false;
    std::uint32_t gtMs = 0;  // game time
    TimeValues time;
    std::uint32_t sessionNr = 0;
    std::int32_t timeBetweenSessions = 0;
    // The correction applies to session time stamps from the first up to
    // the second, both included.
    std::int32_t serverTimeAtStart = 0;
    std::int32_t previousServerTime = 0;
    std::int32_t clockCorrection = 0;
    std::string gameVersion;
};

// The server's code in an upload answer: the decimal number its body starts
// with, 0 when it starts with none; only a body that starts with a digit
// carries a code.
int ParseServerCode(const std::string& body);
bool StartsWithServerCode(const std::string& body);

class TrackingManager {
public:
    static constexpr std::size_t kMaxValues = 40;
    static constexpr int kServerTimeOperation = 3001;

    ~TrackingManager();

    // The client, created and started on the first call.
    static TrackingManager* GetInstance();
    // The client when it exists, else null; never creates it.
    static TrackingManager* GetExisting();
    // Drops the client and its events and restores the default host hooks;
    // the next GetInstance makes a new one.
    static void ResetForTests();

    // Records one event: the values up to the first end-of-list marker, at
    // most forty; RecordEvent's result (-1 also for more than forty values).
    int AddEvent(int eventId, const std::vector<EventValue>& values);

    // Start-up's second half, once: the client id ("<any>:<game id>:<version>
    // [:...]", at least 18 characters) and the text of "eventParameters.json".
    // 0 on success or when done before; 1 a bad client id or no text, 2 no
    // memory, 3 not JSON, 4 no "events", 5 to 10 a fault of the definitions
    // (ValidateEventParameters). A failure leaves the client uninitialised.
    int Init(const std::string& clientId, const char* text, std::size_t length);
    // Loads the configuration from the text: 0, 1 (no text or a length of 0
    // or above 2147483646), 2, 3, 4, or ValidateEventParameters' code (the
    // configuration is then null).
    int ParseEventParameters(const char* text, std::size_t length);
    // Checks the loaded configuration, entry by entry in key order, and marks
    // the batched events with metrics ("batch_smart_D"): 0, or 5 none or
    // empty (or not an object), 6 a null entry, 7 no string "name", 8 a
    // "batch_size" not an integer of at least 1, 9 no "params" array, 10 a
    // parameter without a string "p", with a reserved name, or "batching"
    // outside a batched event.
    int ValidateEventParameters();
    // Checks one occurrence against its definition and appends it to the
    // write file: 0 stored; -1 not initialised, -3 unknown id, -4 disabled,
    // -5 fewer values than parameters (or none), -6 more, -7 no event
    // wrapper, -8 the append failed. A priority event (and, in instant-send
    // mode, any) makes the next update start sending.
    int RecordEvent(int eventId, const EventValue* values, int count);
    // A copy of the definition of event `name` (its id in decimal); null
    // when unknown or before a configuration is loaded.
    Json::Value GetEventConfiguration(const std::string& name) const;
    bool IsInitialised() const { return m_initialised.load(); }

    // Folds one occurrence of a batched event (`count` values in the order of
    // its "params") into the aggregate of its key, and stores the aggregate
    // once its count reaches the batch size (in instant-send mode at once):
    // 0 folded or stored (or recording stopped), 1 no aggregate and
    // `createWhenMissing` false, -3 not configured, -7 no event wrapper, -8
    // the store failed (the aggregate is kept).
    int AddBatchedEvent(int eventId, const EventValue* values, int count, bool createWhenMissing);
    // The six automatic values of an aggregate, now.
    void FillAutoParams(Json::Value& target) const;
    // The aggregates across a pause, in "tracking_batchable_events"; the
    // callers hold the main mutex. Save: 0 (also for none), -101 the file
    // could not be written (the aggregates stay). Load: 0, -100 no file, or
    // -102 to -108 for the first fault; the file is removed whatever the
    // outcome. Flush: writes every aggregate as an event and empties the
    // map; the number written.
    int SaveCollectedBatchableEvents();
    int LoadCollectedBatchableEvents();
    int FlushBatchedEvents();
    std::size_t GetBatchedCount() const;
    // The aggregates in map order, as [key, aggregate] pairs.
    Json::Value GetCollectedBatchableEvents() const;
    bool IsInstantSend() const { return m_instantSend.load(); }
    void SetInstantSend(bool on) { m_instantSend = on; }

    // The library's own events, written straight to the write file: the
    // launch (51856) of a start-up given the markers' load result, of a
    // resume; the device description (51905) when it differs from
    // "user_data.dat" (or always when `compareStored` is 0): 1 written.
    void SendLaunchEvent(int markersResult);
    void SendLaunchResumeEvent(std::int32_t launchType, std::int32_t crashDetection);
    int SendDeviceInfoEvent(int compareStored);
    // Puts the library's definitions (51885, 51856, 51905, 51852 to 51855,
    // 119453 to 119456) into `events` in place of any of the same id.
    static void AddOwnEventDefinitions(Json::Value& events);

    // The event files: appended to, and read back for sending.
    RecordFile& GetWriteEventsFile() { return m_writeEventsFile; }
    RecordFile& GetReadEventsFile() { return m_readEventsFile; }
    // Opens "w_ev.dat" of the user folder into `stream` when it is the write
    // file; the caller holds its writer lock. True when it is open.
    bool ReopenWriteFile(RecordFile& stream);
    // The read file's size when it was opened (-1 unknown) and its time.
    std::int32_t GetReadFileSize() const { return m_readFileSize.load(); }
    std::int32_t GetReadFileTime() const { return m_readFileTime.load(); }
    // The server's answer stops recording (and resumes it): while set, the
    // writers store nothing and answer success.
    void SetRecordingStopped(bool stopped) { m_recordingStopped = stopped; }
    bool IsRecordingStopped() const { return m_recordingStopped.load(); }
    RecordContext GetRecordContext() const;

    // One step of the send cycle, once per frame (and at the game's timing
    // resets): advances the game time by the elapsed milliseconds (50 when
    // outside 1 to 3500), and once initialised and due, asks the server for
    // its last package when that is unknown, rotates the event files, fills
    // a package one event a step, sends it and handles the answer. The
    // elapsed milliseconds.
    int Update();
    // The send state: 0 idle, 1 filling, 2 acknowledgement to ask, 3 waiting
    // for it, 4 package to send, 5 waiting for its answer.
    int GetSendState() const { return m_sendState; }
    bool IsResyncNeeded() const { return m_resyncNeeded.load(); }
    // Sends the acknowledgement request / the pending package: true when started.
    bool RequestLastSentPackageId();
    bool SendPackage();
    // A finished upload request's answer, delivered by the connection inside Update.
    void OnUploadResponse(int httpStatus, const std::string& body);

    // The acknowledgement's position "<offset> | <read file time>" (or an
    // offset alone): 3 when the server is where the client thought, -110
    // when the offsets were moved to it, -111 when it cannot be read. A
    // position of another read file keeps the sent offset (57273).
    int ApplyLastSentPackageId(const std::string& position);
    // A package the server did not take (HTTP status, server code, body):
    // true when it counts as delivered, false when it is to be sent again.
    // The server's codes may suspend sending, stop or resume recording, or
    // discard every stored event (702, 703); an HTTP 200 whose body does not
    // start with a number carries no code and is sent again. The package is
    // discarded.
    bool HandleSendFailure(int httpCode, int serverCode, const std::string& body);
    // Failed sends and acknowledgements in a row: each waits longer before
    // the next try (from 5 s, doubled, jittered, at most the 300 s period);
    // an accepted package starts again from the first wait.
    int GetSendFailures() const { return m_sendBackoff.Failures(); }
    // Discards the read, write and error files' events, the pending errors
    // and the aggregates; both offsets become 0.
    void ResetTrackingData();
    // Makes the write file the read file once the read file is all sent
    // (deleting it) and nothing is to be resynchronised: true when a new
    // read file is open. The offsets are 0 in the markers before a new
    // file takes the read file's place. Put off while "w_ev.dat" carries the
    // second of the read file it replaces: a package's position names the
    // file by that second.
    bool RotateEventFiles();
    // Adds the next stored event (or, once the read file is done, the oldest
    // pending error) to `package`: 0 added, 1 nothing left, 2 the package is
    // full, -109 no event wrapper or error events manager. An event too
    // large for any package is skipped and reported (57274).
    int FillPackage(EventPackage& package);
    // The package being filled or sent; null when there is none.
    void SetPendingPackage(std::unique_ptr<EventPackage> package);
    const EventPackage* GetPendingPackage() const { return m_pendingPackage.get(); }
    // Set by the server's answers; never cleared during a run.
    bool IsSendingSuspended() const { return m_serverRefused; }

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
    // The same without formatting: texts from outside are never a format.
    void LogText(int type, std::string message);
    // Whether the library log takes lines at all.
    bool IsLogOn() const;
    // A library fault: error id, severity (0: send at once), formatted reason.
    void ReportError(int code, int severity, const char* format, ...) __attribute__((format(printf, 4, 5)));
    // The log header: the game, protocol and device members (no "MAC" when empty).
    void WriteLogHeader();
    // The dispatchers' listeners (user data: the manager). A JSON tracking
    // event: true when it names its integer "type" (written once tracking
    // events are built from it); JSON data to log under the tag "CRM".
    static bool OnCrmTrackingEvent(void* manager, bool flag, const Json::Value& data);
    static bool OnCrmLogEvent(void* manager, bool flag, const Json::Value& data);
    // Reply of the server-time request (operation 3001), from any thread.
    void OnServerTimeReceived(int operation, int result, std::int32_t serverTime);
    // Reply of the tracking server's locate, from any thread: kept for the
    // next connect, which the next update step makes.
    void OnServerLocated(int result, const std::string& address);

    // Start-up's result: the markers load's.
    int GetStartupResult() const { return m_startupResult; }
    std::int32_t GetLaunchType() const;
    std::uint32_t GetSessionNumber() const;
    std::int32_t GetTimeBetweenSessions() const;
    std::int32_t GetTimeSpent() const;
    std::int64_t GetServerTime() const;
    // 100006 when the previous run ended with a pause (or there was none), 100005 when not.
    std::int32_t GetCrashDetection() const { return m_crashDetection; }
    Markers GetMarkers();
    std::string GetServerAddress() const;
    std::string GetAnonymousId() const;
    std::string GetGameVersion() const;
    int GetOgid() const;
    std::string GetClientId() const;
    bool IsOffline() const { return m_offline.load(); }
    int GetInternalTimer() const { return m_internalTimer.load(); }

private:
    TrackingManager();
    void StartUp();
    // Writes one aggregate given as its key and value; false when skipped or not written.
    bool WriteAggregate(const Json::Value& key, Json::Value value);
    void OpenEventFiles();
    // Opens "r_ev.dat" and takes its size and time.
    void OpenReadFile();
    // Takes the game id and the version from the client id; false when either is missing.
    bool TakeClientId(const std::string& clientId);
    int UpdateConnectivityLocked();
    int ConnectToServerLocked();
    // The server-time step: true once the server's clock is known.
    bool SyncServerTime();
    // The locate step: true, with its result and address, once the locate
    // asked by an earlier call was answered; false while it is asked now or
    // still awaited.
    bool TakeLocatedServer(int& result, std::string& address);
    void ReportErrorText(int code, int severity, std::string text);
    // A new package for the current read file; false when it cannot be made.
    bool MakePackage();
    // Both offsets to `offset`, saved, and the reader to read from there.
    void ResetReadPosition(std::uint32_t offset);
    // The send cycle's back-off, from its first wait, jittered as the host says.
    void ResetSendBackoff();

    // The main mutex: recording, pause, resume, the online state.
    mutable ovwebtools::Mutex m_mainMutex;
    // Taken inside the main mutex while the event files change places.
    ovwebtools::Mutex m_rotationMutex;
    ovwebtools::Mutex m_tokenMutex;
    mutable ovwebtools::Mutex m_markersMutex;
    mutable ovwebtools::Mutex m_serverTimeMutex;
    ovwebtools::Mutex m_locateMutex;

    // Guards the clock, the game version and the client id.
    mutable ovwebtools::Mutex m_stateMutex;
    mutable ovwebtools::Mutex m_configMutex;

    SessionClock m_clock;
    std::atomic<bool> m_initialised{false};
    // Under the configuration mutex: the definitions keyed by event id.
    std::unique_ptr<Json::Value> m_eventConfiguration;
    // Under the batching mutex: the aggregates, ordered by key.
    mutable ovwebtools::Mutex m_batchingMutex;
    std::unique_ptr<BatchMap> m_batched;
    std::atomic<OvotEventWrapper*> m_eventWrapper{nullptr};
    std::atomic<ErrorEventsManager*> m_errorManager{nullptr};
    RecordFile m_writeEventsFile;
    RecordFile m_readEventsFile;
    std::atomic<std::int32_t> m_readFileSize{-1};
    std::atomic<std::int32_t> m_readFileTime{0};
    // The file time of the last package the server kept, as its
    // acknowledgement said: a read file deleted before a kill is not there
    // to tell its second, and a new one of that second would pass for it.
    std::atomic<long> m_serverFileTime{0};
    std::atomic<bool> m_recordingStopped{false};

    int m_ogid = 0;
    std::string m_anonymousId;
    std::string m_udid;
    std::string m_mac;
    std::string m_idfv;
    std::string m_gameVersion;
    std::string m_clientId;
    std::string m_serverAddress;
    // The located tracking server, until its clock is known (main mutex).
    std::string m_locatedServer;

    // Under the markers mutex; the token under the token mutex.
    Markers m_markers;
    MarkersFile m_markersFile;
    std::int32_t m_crashDetection = 100006;
    int m_startupResult = 0;

    bool m_serverRefused = false;
    std::unique_ptr<EventPackage> m_pendingPackage;
    std::unique_ptr<TrackingConnection> m_connection;
    int m_acknowledgementRetries = 0;
    ovwebtools::Backoff m_sendBackoff{0, 0};
    std::atomic<bool> m_resyncNeeded{true};
    std::atomic<int> m_internalTimer{3000};
    std::atomic<bool> m_offline{false};
    std::atomic<bool> m_instantSend{false};
    int m_sendState = 0;

    // Under the server-time mutex: 0 not asked, 1 asked, 2 answered, 3 known.
    int m_serverTimeState = 0;
    std::int32_t m_previousServerTime = 0;
    std::int32_t m_receivedServerTime = 0;
    // Under the locate mutex: 0 not asked, 1 asked, 2 answered.
    int m_locateState = 0;
    int m_locateResult = 0;
    std::string m_locatedAddress;
};

}  // namespace ovot
