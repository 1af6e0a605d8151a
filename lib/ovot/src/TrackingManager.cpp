/*
 * Creates the single tracking client, starts it, and keeps its event files, markers, session clock
 * and server connection in step. Answers from the online services arrive through callbacks, which
 * store them under a small mutex and set the internal timer to 0; ConnectToServerLocked and
 * SyncServerTime pick them up on a later call. The main mutex is taken before the narrower ones,
 * and the markers mutex before the token mutex. Methods ending in Locked expect the main mutex to
 * be held already.
 */
#include "lib/ovot/src/TrackingManager.h"

#include <json/value.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "lib/ovot/src/BatchStore.h"
#include "lib/ovot/src/DeviceHelpers.h"
#include "lib/ovot/src/ErrorEvents.h"
#include "lib/ovot/src/EventPackage.h"
#include "lib/ovot/src/OnlineServices.h"
#include "lib/ovot/src/OvotEventWrapper.h"
#include "lib/ovot/src/OvotWriter.h"
#include "lib/ovot/src/TrackingConnection.h"
#include "lib/ovot/src/TrackingEvent.h"

namespace ovot {

namespace {

constexpr const char* kLibraryTag = "OVOT";

ovwebtools::Mutex& CreationMutex() {
    // Never destroyed: events may still be added during exit.
    static auto* mutex = new ovwebtools::Mutex();
    return *mutex;
}

// Written only under the creation mutex; atomic so that GetExisting can read it without a lock.
std::atomic<TrackingManager*> g_instance{nullptr};

// A message with "%" is formatted into at most 256 bytes.
std::string Format(const char* format, va_list args) {
    if (format == nullptr) return {};
    std::string text = format;
    // Without a "%" the arguments are not read and the length is not limited. With one, even as
    // "%%", the result is cut to 255 characters plus the terminator.
    if (text.find('%') == std::string::npos) return text;
    char buffer[256];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    return buffer;
}

// Types 11 to 14 become host levels 1 to 4. Everything else, including the state lines of type 1,
// goes out at level 3.
int LevelOf(int type) {
    switch (type) {
        case 11:
            return 1;
        case 12:
            return 2;
        case 13:
            return 3;
        case 14:
            return 4;
        default:
            return 3;
    }
}

}  // namespace

TrackingManager* TrackingManager::GetInstance() {
    CreationMutex().Lock();
    if (TrackingManager* made = g_instance.load()) {
        CreationMutex().Unlock();
        return made;
    }
    auto* made = new TrackingManager();
    // Published before StartUp because start-up itself leads back here, for instance through code
    // that looks up the manager to report an error. The main mutex is locked before the creation
    // mutex is released, so no other thread can get in between and use the object before it is
    // started.
    g_instance.store(made);
    // Start-up code that reaches GetInstance gets the object being started;
    // callers on other threads wait for the main mutex until it is.
    made->m_mainMutex.Lock();
    CreationMutex().Unlock();
    made->StartUp();
    made->m_mainMutex.Unlock();
    return made;
}

// Null before the first GetInstance. It can also return an object whose StartUp is still running,
// which is why callers such as TrackingEvent::SetData check IsInitialised as well.
TrackingManager* TrackingManager::GetExisting() {
    return g_instance.load();
}

void TrackingManager::ResetForTests() {
    ovwebtools::MutexHold creation(CreationMutex());
    ErrorEventsManager::ResetForTests();
    OvotEventWrapper::ResetForTests();
    // The exchange empties the pointer before the destructor runs, so GetExisting already gives
    // null while the object is being torn down.
    delete g_instance.exchange(nullptr);
    SetTrackingHost(TrackingHost{});
}

TrackingManager::TrackingManager()
    : m_eventConfiguration(std::make_unique<Json::Value>()), m_batched(std::make_unique<BatchMap>()) {}

TrackingManager::~TrackingManager() = default;

// Runs with the main mutex held by GetInstance. The order carries dependencies: the clock starts
// before SyncServerTime reads its last server time, the event wrapper is stored before LoadMarkers
// passes it a token, and the markers are loaded before the launch events are sent.
void TrackingManager::StartUp() {
    const TrackingHost& host = GetTrackingHost();
    if (host.online != nullptr) host.online->AddUser();

    m_internalTimer = 3000;
    m_sendState = 0;
    m_resyncNeeded = true;
    ResetSendBackoff();
    {
        ovwebtools::MutexHold config(m_configMutex);
        AddOwnEventDefinitions(*m_eventConfiguration);
    }
    bool fresh = false;
    // A host without a connectivity callback counts as online. Whether the answer is fresh is
    // ignored here; UpdateConnectivityLocked, called further down, takes it into account.
    const bool reachable = host.connectivity ? host.connectivity(fresh) : true;
    m_offline = !reachable;
    LogText(12, reachable ? "[TM] OVOT is ONLINE." : "[TM] OVOT is OFFLINE.");

    OpenEventFiles();

    m_udid = GetAdvertisingId();
    m_mac = GetMacAddress("en0");
    m_idfv = GetVendorId();
    // Only the leading number counts: "7.1.2" gives 7 and drops the address, "6.1" gives 6 and
    // keeps it. WriteLogHeader leaves the MAC field out when it is empty.
    if (std::atoi(GetOsVersion().c_str()) > 6) m_mac.clear();

    TimeValues loaded;
    std::int64_t newUpTime = 0;
    std::uint32_t loadedSession = 0;
    {
        // The values are copied out so that the log call below runs without the state mutex.
        ovwebtools::MutexHold state(m_stateMutex);
        m_clock.Start(host.userFolder, GetUpTimeMs());
        loaded = m_clock.Loaded();
        newUpTime = m_clock.Values().lastUpTime;
        loadedSession = m_clock.LoadedSessionNumber();
    }
    Log(12,
        "[TM]InitTimeData: newUpTime=%lld s_lastUpTime=%lld s_lastServerTime=%ld "
        "s_totalDeviceUpTimeDetected=%lld s_lastSessionStart=%lld s_sessionNr=%u.",
        static_cast<long long>(newUpTime), static_cast<long long>(loaded.lastUpTime),
        static_cast<long>(loaded.lastServerTime), static_cast<long long>(loaded.totalDeviceUpTimeDetected),
        static_cast<long long>(loaded.lastSessionStart), loadedSession);
    // The result is not needed yet: ConnectToServerLocked calls this again once it has a server
    // address.
    SyncServerTime();
    m_eventWrapper = OvotEventWrapper::GetInstance();

    // The listeners get `this` as a plain pointer and cast it back in the static handlers, so the
    // manager has to outlive the registrations.
    if (host.marketing != nullptr) {
        host.marketing->RegisterEventListener(12, &TrackingManager::OnCrmTrackingEvent, this);
        host.marketing->RegisterEventListener(5, &TrackingManager::OnCrmLogEvent, this);
    }
    if (host.userProfile != nullptr)
        host.userProfile->RegisterEventListener(5, &TrackingManager::OnCrmLogEvent, this);

    ConnectToServerLocked();
    m_startupResult = LoadMarkers();
    // Only once the markers are loaded: turning stored errors into records
    // draws tokens, and each token saves the markers.
    m_errorManager = ErrorEventsManager::GetInstance();
    UpdateConnectivityLocked();
    LoadCollectedBatchableEvents();
    SendLaunchEvent(m_startupResult);
    SendDeviceInfoEvent(1);
    // Read afresh through GetMarkers, since tokens drawn since LoadMarkers have moved the number
    // on.
    m_eventWrapper.load()->SetLastReadToken(static_cast<std::int32_t>(GetMarkers().token));
    SaveMarkers();
}

void TrackingManager::OpenEventFiles() {
    {
        // The write file is opened under its own writer lock, the one that guards it against
        // threads adding events; the main mutex does not cover those.
        ovwebtools::MutexHold writer(m_writeEventsFile.WriterLock());
        if (!m_writeEventsFile.IsOpen()) ReopenWriteFile(m_writeEventsFile);
    }
    if (!m_readEventsFile.IsOpen()) OpenReadFile();
}

void TrackingManager::OpenReadFile() {
    const std::string path = GetDocumentsPath(kReadEventsFile);
    std::int32_t size = -1;
    std::int64_t modified = 0;
    GetFileInfo(path, size, modified);
    m_readFileSize = size;
    m_readFileTime = static_cast<std::int32_t>(modified);
    const bool open = m_readEventsFile.OpenForRead(path);
    Log(13, "[TM]Opend m_readEventsFile=%.128s (%s) [fs(%d)/ct(%ld)].", path.c_str(), open ? "true" : "false",
        size, static_cast<long>(modified));
}

bool TrackingManager::ReopenWriteFile(RecordFile& stream) {
    // Only the write events file can be reopened. For another stream the answer is just whether it
    // is open.
    if (&stream != &m_writeEventsFile) return stream.IsOpen();
    const std::string path = GetDocumentsPath(kWriteEventsFile);
    const bool open = m_writeEventsFile.OpenForAppend(path);
    Log(14, "[TM]Opend m_writeEventsFile=%.128s (%d).", path.c_str(), open ? 1 : 0);
    return open;
}

// Takes the locks one after another and never nested, so it adds no lock order of its own. Values
// guarded by the same mutex belong together; the groups are read at slightly different moments.
RecordContext TrackingManager::GetRecordContext() const {
    RecordContext context;
    context.offline = m_offline.load();
    {
        ovwebtools::MutexHold markers(m_markersMutex);
        context.gtMs = m_markers.gt;
    }
    {
        ovwebtools::MutexHold serverTime(m_serverTimeMutex);
        context.previousServerTime = m_previousServerTime;
    }
    ovwebtools::MutexHold state(m_stateMutex);
    context.time = m_clock.Values();
    context.sessionNr = m_clock.SessionNumber();
    context.timeBetweenSessions = m_clock.TimeBetweenSessions();
    context.serverTimeAtStart = m_clock.ServerTimeAtStart();
    context.clockCorrection = m_clock.ClockCorrection();
    context.gameVersion = m_gameVersion;
    return context;
}

// Values from the first end-of-list marker on are ignored: three values with the marker second
// record one. The size check comes first and counts the whole vector, so values behind the marker
// can still cause -1.
int TrackingManager::AddEvent(int eventId, const std::vector<EventValue>& values) {
    if (values.size() > kMaxValues) return -1;
    std::size_t count = 0;
    while (count < values.size() && !values[count].IsEndOfList()) ++count;
    return RecordEvent(eventId, values.data(), static_cast<int>(count));
}

void TrackingManager::OnPause() {
    ovwebtools::MutexHold main(m_mainMutex);
    LogText(12, "[TM]OVOT OnPause() called.");
    bool paused = false;
    {
        // The old flag is read and the new one set under one lock, so of two pauses only the first
        // sees 0 and goes on to save.
        ovwebtools::MutexHold markers(m_markersMutex);
        paused = m_markers.pM != 0;
        m_markers.pM = 1;
    }
    // A second pause without a resume writes nothing.
    if (paused) return;
    SaveMarkers();
    SaveCollectedBatchableEvents();
}

void TrackingManager::OnResume() {
    ovwebtools::MutexHold main(m_mainMutex);
    const std::int64_t now = GetUpTimeMs();
    LogText(12, "[TM]OVOT OnResume() called.");
    // Taken before the clock resumes, so the log line shows the old session start beside the new
    // one.
    const RecordContext before = GetRecordContext();
    Log(12,
        "[TM] s_lastUpTime=%lld s_lastSessionStart=%lld and the new s_lastSessionStart=%lld, s_sessionNr=%u.",
        static_cast<long long>(before.time.lastUpTime), static_cast<long long>(before.time.lastSessionStart),
        static_cast<long long>(now), before.sessionNr);
    bool paused = false;
    {
        ovwebtools::MutexHold markers(m_markersMutex);
        paused = m_markers.pM != 0;
        m_markers.pM = 0;
    }
    // A resume without a pause before it starts no new session and sends no launch event.
    if (!paused) return;
    {
        // Must come before the launch event, so that the event is sent with the clock already in
        // the new session.
        ovwebtools::MutexHold state(m_stateMutex);
        m_clock.Resume(GetTrackingHost().userFolder, now);
    }
    m_crashDetection = kCrashAfterPause;
    SendLaunchResumeEvent(kLaunchResume, kCrashAfterPause);
    SendDeviceInfoEvent(1);
    if (ErrorEventsManager* errors = m_errorManager.load()) errors->ResetErrorCounter();
    LoadCollectedBatchableEvents();
    if (m_initialised) FlushBatchedEvents();
    if (m_instantSend) m_internalTimer = -1;
    SaveMarkers();
}

// Returns a number that is never 0: 41 is followed by 42, and 4294967295 by 1. The wrap is
// reported as an error with the new token in its text.
std::uint32_t TrackingManager::NextToken() {
    bool wrapped = false;
    std::uint32_t token = 0;
    {
        ovwebtools::MutexHold hold(m_tokenMutex);
        wrapped = m_markers.token == 0xFFFFFFFFu;
        m_markers.token = wrapped ? 1 : m_markers.token + 1;
        token = m_markers.token;
    }
    // Called after the token mutex is released, because SaveMarkers locks the markers mutex first
    // and the token mutex second. Holding the token here would reverse that order and could
    // deadlock.
    SaveMarkers();
    if (wrapped) ReportError(57272, 1, "token(%u)", token);
    return token;
}

// Writes the current markers to their file. Only -101 is passed on to the caller; another failure
// is reported as 57235 and gives 0.
int TrackingManager::SaveMarkers() {
    const std::string path = GetDocumentsPath(kMarkersFile);
    int saved = 0;
    {
        ovwebtools::MutexHold markers(m_markersMutex);
        Markers record;
        {
            // The token changes under its own mutex alone.
            ovwebtools::MutexHold token(m_tokenMutex);
            record = m_markers;
        }
        // Saving under the markers mutex keeps two threads from writing the file at once, so an
        // older record cannot land on top of a newer one. Errors are reported only after the lock
        // is released, since reporting may need the markers again.
        saved = m_markersFile.Save(path, record);
    }
    if (saved == 0) TrackingStepDone("markers");
    if (saved == -101) {
        // Without a user folder no file is kept, by the host's choice: nothing to report.
        if (!path.empty()) ReportError(57233, -1, "f:%.128s", path.c_str());
        return -101;
    }
    if (saved != 0) ReportError(57235, 1, "%s", "");
    return 0;
}

// Works on a local copy and puts it back in one step, so other threads do not see half-loaded
// markers. The markers mutex is held from reading the file to replacing it, which keeps
// SaveMarkers from writing in between. Errors are reported once the locks are gone.
int TrackingManager::LoadMarkers() {
    MarkersLoad load;
    Markers loaded;
    {
        ovwebtools::MutexHold markers(m_markersMutex);
        {
            ovwebtools::MutexHold token(m_tokenMutex);
            loaded = m_markers;
        }
        const std::string path = GetDocumentsPath(kMarkersFile);
        load = LoadMarkersFile(path, loaded);
        // A file that does not read is made a record again before any save
        // writes into it. Offsets it cannot vouch for start from the read
        // file's start, and the resync asks the server how far it got.
        if (load.untrusted) loaded.l_So = loaded.l_Ro = 0;
        if (load.rebuild) {
            std::uint8_t record[kMarkersSize];
            EncodeMarkers(loaded, record);
            const bool rebuilt = ReplaceFile(path, record, sizeof record);
            Log(1, "[TM]The markers file does not read: %s.", rebuilt ? "rebuilt" : "could not be rebuilt");
            m_resyncNeeded = true;
        }
        {
            ovwebtools::MutexHold token(m_tokenMutex);
            m_markers = loaded;
        }
    }
    // Ends without a report, and without passing a token to the event wrapper.
    if (load.result == -100) return -100;
    // The token came first in the file.
    if (load.errorCode != 57230 || std::string(load.tag) != "LEI") {
        if (OvotEventWrapper* wrapper = m_eventWrapper.load())
            wrapper->SetLastReadToken(static_cast<std::int32_t>(loaded.token));
    }
    if (load.errorCode != 0) {
        ReportError(load.errorCode, 1, "%s", load.tag);
        // With this code the offsets cannot be relied on, so the resync is asked for even if they
        // happen to be equal.
        if (load.errorCode == 57230) m_resyncNeeded = true;
        return load.result;
    }
    Log(12, "[TM]Loaded markers: token(%lu), pM(%d), gt(%lu), l_Ro(%u), l_So(%u).",
        static_cast<unsigned long>(loaded.token), loaded.pM, static_cast<unsigned long>(loaded.gt),
        loaded.l_Ro, loaded.l_So);
    // Equal offsets, such as 900 and 900, leave the flag as it was; 640 against 900 sets it. The
    // flag is never cleared here.
    if (loaded.l_So != loaded.l_Ro) m_resyncNeeded = true;
    return 0;
}

// Returns a copy, taken under both mutexes in the same order as SaveMarkers.
Markers TrackingManager::GetMarkers() {
    ovwebtools::MutexHold markers(m_markersMutex);
    ovwebtools::MutexHold token(m_tokenMutex);
    return m_markers;
}

int TrackingManager::UpdateConnectivity() {
    ovwebtools::MutexHold main(m_mainMutex);
    return UpdateConnectivityLocked();
}

// Gives 1 only when the host is reachable, the server address is set and the server has not
// refused; 0 otherwise.
int TrackingManager::UpdateConnectivityLocked() {
    const TrackingHost& host = GetTrackingHost();
    bool fresh = true;
    const bool reachable = host.connectivity ? host.connectivity(fresh) : true;
    // A stale "not reachable" is no proof of being offline: the state stays as it is and the timer
    // is set to 1000 for another look. A stale "reachable" is accepted.
    if (!fresh && !reachable) {
        m_internalTimer = 1000;
        return 0;
    }
    if (reachable) {
        if (m_offline) LogText(12, "[TM]OVOT is ONLINE.");
        m_offline = false;
        // With an address already set, ConnectToServerLocked is skipped by the short circuit.
        if (!m_serverAddress.empty() || ConnectToServerLocked() == 0) return m_serverRefused ? 0 : 1;
        return 0;
    }
    if (!m_offline) LogText(12, "[TM]OVOT is OFFLINE.");
    m_offline = true;
    return 0;
}

int TrackingManager::ConnectToServer() {
    ovwebtools::MutexHold main(m_mainMutex);
    return ConnectToServerLocked();
}

// Advances the connection as far as it can without waiting: 0 when connected, 1 while the online
// services, the address or the connection are not ready, -1 when only the server's time is
// lacking. Calling it repeatedly is the normal way to get through these steps.
int TrackingManager::ConnectToServerLocked() {
    OnlineServices* online = GetTrackingHost().online;
    if (online == nullptr || !online->IsInitialized()) return 1;
    std::string anonymous;
    // If the lookup fails, the identifier from an earlier call is kept.
    if (online->GetCredentialDetails(16, 2, anonymous) == 0) m_anonymousId = anonymous;
    // Located once, the address waits for the server's clock.
    if (m_locatedServer.empty()) {
        int located = 0;
        // False means that no answer is there yet; a non-zero result means that the lookup failed.
        // Either way the address is emptied, so the next call comes back here.
        if (!TakeLocatedServer(located, m_locatedServer) || located != 0) {
            m_locatedServer.clear();
            return 1;
        }
        if (m_locatedServer.empty()) {
            LogText(12, "[TM]OVOT unable to get server info from ZEPHRA.");
            return 1;
        }
    }
    if (m_connection == nullptr) m_connection = std::make_unique<TrackingConnection>();
    // After the first success Init returns true at once, so repeated calls while waiting for the
    // server's time cost nothing. The lambda captures nothing and uses the manager the connection
    // hands back.
    const bool ready = m_connection->Init(
        m_locatedServer,
        [](int status, const std::string& body, TrackingManager* manager) {
            manager->OnUploadResponse(status, body);
        },
        this);
    if (!ready) {
        // Forgetting a refused address makes the next call locate the server again instead of
        // retrying the same one.
        m_locatedServer.clear();
        return 1;
    }
    m_serverAddress = m_locatedServer;
    Log(12, "[TM]Connected to: %.128s", m_serverAddress.c_str());
    if (SyncServerTime()) {
        Log(12, "[TM]Using AnonymousId=%.128s", m_anonymousId.c_str());
        return 0;
    }
    // m_serverAddress stays empty until the time is known, since UpdateConnectivityLocked takes a
    // filled one as connected. m_locatedServer is kept, so the next call goes straight to the
    // time.
    m_serverAddress.clear();
    return -1;
}

// Moves m_locateState from 0 (idle) to 1 (asked) to 2 (answered). The answer is handed out once
// and the state returns to 0, so after a failed lookup the next call sends a new request.
bool TrackingManager::TakeLocatedServer(int& result, std::string& address) {
    {
        ovwebtools::MutexHold hold(m_locateMutex);
        if (m_locateState == 1) return false;
        if (m_locateState == 2) {
            m_locateState = 0;
            result = m_locateResult;
            address = std::move(m_locatedAddress);
            m_locatedAddress.clear();
            return true;
        }
        m_locateState = 1;
    }
    OnlineServices* online = GetTrackingHost().online;
    const int queued =
        online != nullptr
            ? online->RequestServiceUrl(
                  "ets", [this](int located, const std::string& url) { OnServerLocated(located, url); })
            : -21;
    // A request that was not queued will bring no answer, so the state goes back to idle. It is
    // checked again because the mutex was free during the call and a callback may have moved it
    // on.
    if (queued != 0) {
        ovwebtools::MutexHold again(m_locateMutex);
        if (m_locateState == 1) m_locateState = 0;
    }
    return false;
}

void TrackingManager::OnServerLocated(int result, const std::string& address) {
    {
        ovwebtools::MutexHold hold(m_locateMutex);
        // An answer nobody is waiting for is dropped.
        if (m_locateState != 1) return;
        m_locateState = 2;
        m_locateResult = result;
        m_locatedAddress = address;
    }
    // The next update step connects.
    ovwebtools::MutexHold main(m_mainMutex);
    m_internalTimer = 0;
}

// True once the server's time has been taken into the clock. m_serverTimeState runs from 0 (not
// asked) through 1 (asked) and 2 (received) to 3 (taken). The mutex is locked by hand because each
// case releases it at a different point.
bool TrackingManager::SyncServerTime() {
    m_serverTimeMutex.Lock();
    switch (m_serverTimeState) {
        case 0: {
            {
                ovwebtools::MutexHold state(m_stateMutex);
                // Remembered before asking, since TakeServerTime needs the old value beside the
                // new one and records carry it as previousServerTime.
                m_previousServerTime = m_clock.Values().lastServerTime;
            }
            m_serverTimeState = 1;
            // Released before the request because OnServerTimeReceived locks the same mutex.
            m_serverTimeMutex.Unlock();
            OnlineServices* online = GetTrackingHost().online;
            const int queued =
                online != nullptr
                    ? online->RequestServerTime([this](int operation, int result, std::int32_t time) {
                          OnServerTimeReceived(operation, result, time);
                      })
                    : -21;
            if (queued != 0) {
                ovwebtools::MutexHold again(m_serverTimeMutex);
                if (m_serverTimeState == 1) m_serverTimeState = 0;
            }
            return false;
        }
        case 2: {
            std::int32_t previous = m_previousServerTime;
            const std::int32_t received = m_receivedServerTime;
            if (previous <= 0) {
                previous = 0;
                m_previousServerTime = 0;
            }
            // Set before the mutex is released, so that a second caller cannot apply the same
            // answer to the clock twice.
            m_serverTimeState = 3;
            m_serverTimeMutex.Unlock();
            std::int32_t correction = 0;
            {
                ovwebtools::MutexHold state(m_stateMutex);
                m_clock.TakeServerTime(received, previous);
                correction = m_clock.ClockCorrection();
            }
            Log(12, "[TM]ZEPHRA is ONLINE and returned sts=%ld (old_sts=%ld with diff=%ld).",
                static_cast<long>(received), static_cast<long>(previous), static_cast<long>(correction));
            return true;
        }
        case 3:
            m_serverTimeMutex.Unlock();
            return true;
        default:
            m_serverTimeMutex.Unlock();
            return false;
    }
}

// Rejects data without an integer "type" before asInt is called on it. Valid events get true even
// when the client is not yet initialised and the event is not written.
bool TrackingManager::OnCrmTrackingEvent(void* manager, bool, const Json::Value& data) {
    if (!data.isObject() || !data.isMember("type") || !data["type"].isInt()) return false;
    auto* self = static_cast<TrackingManager*>(manager);
    TrackingEvent event(data["type"].asInt());
    event.SetData(data);
    OvotEventWrapper* wrapper = self != nullptr ? self->m_eventWrapper.load() : nullptr;
    if (self != nullptr && self->IsInitialised() && wrapper != nullptr)
        wrapper->SerializeJson(event.GetType(), event.GetData(), self->m_writeEventsFile);
    return true;
}

bool TrackingManager::OnCrmLogEvent(void* manager, bool, const Json::Value& data) {
    auto* self = static_cast<TrackingManager*>(manager);
    const TrackingHost& host = GetTrackingHost();
    if (self == nullptr || !host.log) return true;
    // The writer is shared by all calls and keeps its output between them, so it is used only
    // under the main mutex.
    static Json::OVOTWriter writer;
    ovwebtools::MutexHold main(self->m_mainMutex);
    host.log("CRM", 3, 10, "\"Data\":" + writer.write(data, 3));
    return true;
}

void TrackingManager::OnServerTimeReceived(int operation, int result, std::int32_t serverTime) {
    if (operation != kServerTimeOperation) return;
    {
        ovwebtools::MutexHold hold(m_serverTimeMutex);
        if (result != 0) {
            // Back to 0, so the next SyncServerTime asks again. The timer is left alone on
            // failure, which avoids hurrying the retry.
            m_serverTimeState = 0;
        } else {
            m_receivedServerTime = serverTime;
            m_serverTimeState = 2;
        }
    }
    if (result != 0) {
        Log(12, "[TM]ZEPHRA failed to get the new sts with responseCode=%d.", result);
        return;
    }
    // The next update step acts at once.
    ovwebtools::MutexHold main(m_mainMutex);
    m_internalTimer = 0;
}

std::int32_t TrackingManager::GetLaunchType() const {
    ovwebtools::MutexHold state(m_stateMutex);
    return m_clock.LaunchType();
}

std::uint32_t TrackingManager::GetSessionNumber() const {
    ovwebtools::MutexHold state(m_stateMutex);
    return m_clock.SessionNumber();
}

std::int32_t TrackingManager::GetTimeBetweenSessions() const {
    ovwebtools::MutexHold state(m_stateMutex);
    return m_clock.TimeBetweenSessions();
}

std::int32_t TrackingManager::GetTimeSpent() const {
    ovwebtools::MutexHold state(m_stateMutex);
    return m_clock.TimeSpent();
}

std::int64_t TrackingManager::GetServerTime() const {
    ovwebtools::MutexHold state(m_stateMutex);
    return m_clock.Values().lastServerTime;
}

// Returns a copy, which stays valid after the mutex is released.
std::string TrackingManager::GetGameVersion() const {
    ovwebtools::MutexHold state(m_stateMutex);
    return m_gameVersion;
}

int TrackingManager::GetOgid() const {
    ovwebtools::MutexHold state(m_stateMutex);
    return m_ogid;
}

std::string TrackingManager::GetClientId() const {
    ovwebtools::MutexHold state(m_stateMutex);
    return m_clientId;
}

// The address and the anonymous identifier are written during connecting, under the main mutex, so
// they are read under it and not under the state mutex.
std::string TrackingManager::GetServerAddress() const {
    ovwebtools::MutexHold main(m_mainMutex);
    return m_serverAddress;
}

std::string TrackingManager::GetAnonymousId() const {
    ovwebtools::MutexHold main(m_mainMutex);
    return m_anonymousId;
}

void TrackingManager::Log(int type, const char* format, ...) {
    // Without a log callback the message is not even formatted.
    if (!GetTrackingHost().log) return;
    va_list args;
    va_start(args, format);
    std::string message = Format(format, args);
    va_end(args);
    LogText(type, std::move(message));
}

bool TrackingManager::IsLogOn() const {
    return static_cast<bool>(GetTrackingHost().log);
}

// Takes finished text, so a "%" in it stays as it is. Type 1 puts the send state and timer in
// front: state 2, timer 500 and an empty message give "OvotState":2,"InternalTimer":500. Types 11
// to 14 are quoted as details, and the rest passes unchanged.
void TrackingManager::LogText(int type, std::string message) {
    const TrackingHost& host = GetTrackingHost();
    if (!host.log) return;
    if (type == 1) {
        std::string state = "\"OvotState\":" + std::to_string(m_sendState) +
                            ",\"InternalTimer\":" + std::to_string(m_internalTimer.load());
        message = message.empty() ? state : state + "," + message;
    } else if (type >= 11 && type <= 14) {
        // Escaped: a quote or a backslash in the message cannot break the line.
        message = "\"Details\":" + QuoteJsonString(message);
    }
    host.log(kLibraryTag, LevelOf(type), type, message);
}

void TrackingManager::ReportError(int code, int severity, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = Format(format, args);
    va_end(args);
    ReportErrorText(code, severity, std::move(text));
}

// Sends an error two ways: to the host's callback at once, and to the errors manager with the
// write events file. Empty text becomes "-", as when a caller passes "%s" with an empty string.
// Severity 0 or instant sending also sets the timer to -1.
void TrackingManager::ReportErrorText(int code, int severity, std::string text) {
    if (text.empty()) text = "-";
    const TrackingHost& host = GetTrackingHost();
    if (host.errors) host.errors(code, severity, text);
    ErrorEventsManager::GetInstance()->ReportError(code, severity, text, m_writeEventsFile);
    if (severity == 0 || m_instantSend) m_internalTimer = -1;
}

void TrackingManager::WriteLogHeader() {
    ovwebtools::MutexHold state(m_stateMutex);
    std::string header =
        "\"GAME_VERSION\":" + QuoteJsonString(m_gameVersion) + ",\"OGI\":" + std::to_string(m_ogid) +
        ",\"OVOT_PROTOCOL_VERSION\":\"3\",\"OVOT_LOG_VERSION\":\"0.0.4\",\"IDFV\":" + QuoteJsonString(m_idfv);
    if (!m_mac.empty()) header += ",\"MAC\":" + QuoteJsonString(m_mac);
    header += ",\"UDID\":" + QuoteJsonString(m_udid) +
              ",\"OVOT_REVISION\":\"792\",\"CLIENT_ID\":" + QuoteJsonString(m_clientId);
    const TrackingHost& host = GetTrackingHost();
    // The log callback is only a fallback, so the header never goes to both.
    if (host.logHeader)
        host.logHeader(header);
    else if (host.log)
        host.log(kLibraryTag, 2, 0, header);
}

}  // namespace ovot
