#include "lib/ovot/src/TrackingManager.h"

#include <json/value.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "lib/ovot/src/DeviceHelpers.h"
#include "lib/ovot/src/OnlineServices.h"
#include "lib/ovot/src/OvotWriter.h"

namespace ovot {

namespace {

constexpr const char* kLibraryTag = "OVOT";
constexpr std::int32_t kCrashAfterPause = 100006;
constexpr std::int32_t kCrashInForeground = 100005;

ovwebtools::Mutex& CreationMutex() {
    // Never destroyed: events may still be added during exit.
    static auto* mutex = new ovwebtools::Mutex();
    return *mutex;
}

std::atomic<TrackingManager*> g_instance{nullptr};

// Held for a scope.
class Hold {
public:
    explicit Hold(ovwebtools::Mutex& mutex) : mMutex(mutex) { mMutex.Lock(); }
    ~Hold() { mMutex.Unlock(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    ovwebtools::Mutex& mMutex;
};

// A message with "%" is formatted into at most 256 bytes.
std::string Format(const char* format, va_list args) {
    if (format == nullptr) return {};
    std::string text = format;
    if (text.find('%') == std::string::npos) return text;
    char buffer[256];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    return buffer;
}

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
    g_instance.store(made);
    // Start-up code that reaches GetInstance gets the object being started;
    // callers on other threads wait for the main mutex until it is.
    made->mMainMutex.Lock();
    CreationMutex().Unlock();
    made->StartUp();
    made->mMainMutex.Unlock();
    return made;
}

TrackingManager* TrackingManager::GetExisting() {
    return g_instance.load();
}

void TrackingManager::ResetForTests() {
    Hold creation(CreationMutex());
    delete g_instance.exchange(nullptr);
    SetTrackingHost(TrackingHost{});
}

void TrackingManager::StartUp() {
    const TrackingHost& host = GetTrackingHost();
    if (host.online != nullptr) host.online->AddUser();

    mInternalTimer = 3000;
    mSendState = 0;
    mResyncNeeded = true;
    bool fresh = false;
    const bool reachable = host.connectivity ? host.connectivity(fresh) : true;
    mOffline = !reachable;
    LogText(12, reachable ? "[TM] OVOT is ONLINE." : "[TM] OVOT is OFFLINE.");

    mUdid = GetAdvertisingId();
    mMac = GetMacAddress("en0");
    mIdfv = GetVendorId();
    if (std::atoi(GetOsVersion().c_str()) > 6) mMac.clear();

    mClock.Start(host.userFolder, GetUpTimeMs());
    const TimeValues& loaded = mClock.Loaded();
    Log(12,
        "[TM]InitTimeData: newUpTime=%lld s_lastUpTime=%lld s_lastServerTime=%ld "
        "s_totalDeviceUpTimeDetected=%lld s_lastSessionStart=%lld s_sessionNr=%u.",
        static_cast<long long>(mClock.Values().lastUpTime), static_cast<long long>(loaded.lastUpTime),
        static_cast<long>(loaded.lastServerTime), static_cast<long long>(loaded.totalDeviceUpTimeDetected),
        static_cast<long long>(loaded.lastSessionStart), mClock.LoadedSessionNumber());
    SyncServerTime();

    if (host.marketing != nullptr) {
        host.marketing->RegisterEventListener(12, &TrackingManager::OnCrmTrackingEvent, this);
        host.marketing->RegisterEventListener(5, &TrackingManager::OnCrmLogEvent, this);
    }
    if (host.userProfile != nullptr)
        host.userProfile->RegisterEventListener(5, &TrackingManager::OnCrmLogEvent, this);

    ConnectToServerLocked();
    mStartupResult = LoadMarkers();
    UpdateConnectivityLocked();

    // The launch's bookkeeping: a stored pause tells a clean end from a crash.
    {
        Hold markers(mMarkersMutex);
        mCrashDetection = mMarkers.pM != 0 ? kCrashAfterPause : kCrashInForeground;
        mMarkers.pM = 0;
        if (mStartupResult == -100) {
            mMarkers.gt = 0;
            if (mClock.LaunchType() == kLaunchFirst) {
                mResyncNeeded = false;
                mCrashDetection = kCrashAfterPause;
            }
        }
    }
    if (mStartupResult != -100 && mClock.LaunchType() == kLaunchFirst) {
        mClock.SetLaunchType(kLaunchSameBoot);
        ReportError(57271, 0, "f(%.128s)", GetDocumentsPath(kTimeDataFile).c_str());
    }
    SaveMarkers();
}

int TrackingManager::AddEvent(int eventId, const std::vector<EventValue>& values) {
    if (values.size() > kMaxValues) return -1;
    TrackedEvent event{eventId, {}};
    for (const EventValue& value : values) {
        if (value.IsEndOfList()) break;
        event.values.push_back(value);
    }
    Hold main(mMainMutex);
    mEvents.push_back(std::move(event));
    return 0;
}

std::vector<TrackedEvent> TrackingManager::GetPendingEvents() const {
    Hold main(mMainMutex);
    return mEvents;
}

void TrackingManager::OnPause() {
    Hold main(mMainMutex);
    LogText(12, "[TM]OVOT OnPause() called.");
    bool paused = false;
    {
        Hold markers(mMarkersMutex);
        paused = mMarkers.pM != 0;
        mMarkers.pM = 1;
    }
    // A second pause without a resume writes nothing.
    if (!paused) SaveMarkers();
}

void TrackingManager::OnResume() {
    Hold main(mMainMutex);
    const std::int64_t now = GetUpTimeMs();
    LogText(12, "[TM]OVOT OnResume() called.");
    Log(12,
        "[TM] s_lastUpTime=%lld s_lastSessionStart=%lld and the new s_lastSessionStart=%lld, s_sessionNr=%u.",
        static_cast<long long>(mClock.Values().lastUpTime),
        static_cast<long long>(mClock.Values().lastSessionStart), static_cast<long long>(now),
        mClock.SessionNumber());
    bool paused = false;
    {
        Hold markers(mMarkersMutex);
        paused = mMarkers.pM != 0;
        mMarkers.pM = 0;
    }
    if (!paused) return;
    mClock.Resume(GetTrackingHost().userFolder, now);
    mCrashDetection = kCrashAfterPause;
    if (mInstantSend) mInternalTimer = -1;
    SaveMarkers();
}

std::uint32_t TrackingManager::NextToken() {
    bool wrapped = false;
    std::uint32_t token = 0;
    {
        Hold hold(mTokenMutex);
        wrapped = mMarkers.token == 0xFFFFFFFFu;
        mMarkers.token = wrapped ? 1 : mMarkers.token + 1;
        token = mMarkers.token;
    }
    SaveMarkers();
    if (wrapped) ReportError(57272, 1, "token(%u)", token);
    return token;
}

int TrackingManager::SaveMarkers() {
    const std::string path = GetDocumentsPath(kMarkersFile);
    int saved = 0;
    {
        Hold markers(mMarkersMutex);
        Markers record = mMarkers;
        {
            Hold token(mTokenMutex);
            record.token = mMarkers.token;
        }
        saved = mMarkersFile.Save(path, record);
    }
    if (saved == -101) {
        // Without a user folder no file is kept, by the host's choice: nothing to report.
        if (!path.empty()) ReportError(57233, -1, "f:%.128s", path.c_str());
        return -101;
    }
    if (saved != 0) ReportError(57235, 1, "%s", "");
    return 0;
}

int TrackingManager::LoadMarkers() {
    MarkersLoad load;
    Markers loaded;
    {
        Hold markers(mMarkersMutex);
        {
            Hold token(mTokenMutex);
            loaded = mMarkers;
        }
        load = LoadMarkersFile(GetDocumentsPath(kMarkersFile), loaded);
        {
            Hold token(mTokenMutex);
            mMarkers = loaded;
        }
    }
    if (load.result == -100) return -100;
    if (load.errorCode != 0) {
        ReportError(load.errorCode, 1, "%s", load.tag);
        if (load.errorCode == 57230) mResyncNeeded = true;
        return load.result;
    }
    Log(12, "[TM]Loaded markers: token(%lu), pM(%d), gt(%lu), l_Ro(%u), l_So(%u).",
        static_cast<unsigned long>(loaded.token), loaded.pM, static_cast<unsigned long>(loaded.gt),
        loaded.l_Ro, loaded.l_So);
    if (loaded.l_So != loaded.l_Ro) mResyncNeeded = true;
    return 0;
}

Markers TrackingManager::GetMarkers() {
    Hold markers(mMarkersMutex);
    Hold token(mTokenMutex);
    return mMarkers;
}

int TrackingManager::UpdateConnectivity() {
    Hold main(mMainMutex);
    return UpdateConnectivityLocked();
}

int TrackingManager::UpdateConnectivityLocked() {
    const TrackingHost& host = GetTrackingHost();
    bool fresh = true;
    const bool reachable = host.connectivity ? host.connectivity(fresh) : true;
    if (!fresh && !reachable) {
        mInternalTimer = 1000;
        return 0;
    }
    if (reachable) {
        if (mOffline) LogText(12, "[TM]OVOT is ONLINE.");
        mOffline = false;
        if (!mServerAddress.empty() || ConnectToServerLocked() == 0) return mServerRefused ? 0 : 1;
        return 0;
    }
    if (!mOffline) LogText(12, "[TM]OVOT is OFFLINE.");
    mOffline = true;
    return 0;
}

int TrackingManager::ConnectToServer() {
    Hold main(mMainMutex);
    return ConnectToServerLocked();
}

int TrackingManager::ConnectToServerLocked() {
    OnlineServices* online = GetTrackingHost().online;
    if (online == nullptr || !online->IsInitialized()) return 1;
    std::string anonymous;
    if (online->GetCredentialDetails(16, 2, anonymous) == 0) mAnonymousId = anonymous;
    std::string address;
    if (online->GetServiceUrl("ets", address) != 0) return 1;
    if (address.empty()) {
        LogText(12, "[TM]OVOT unable to get server info from ZEPHRA.");
        return 1;
    }
    mServerAddress = address;
    Log(12, "[TM]Connected to: %.128s", mServerAddress.c_str());
    if (SyncServerTime()) {
        Log(12, "[TM]Using AnonymousId=%.128s", mAnonymousId.c_str());
        return 0;
    }
    mServerAddress.clear();
    return -1;
}

bool TrackingManager::SyncServerTime() {
    mServerTimeMutex.Lock();
    switch (mServerTimeState) {
        case 0: {
            mPreviousServerTime = mClock.Values().lastServerTime;
            mServerTimeState = 1;
            mServerTimeMutex.Unlock();
            OnlineServices* online = GetTrackingHost().online;
            const int queued =
                online != nullptr
                    ? online->RequestServerTime([this](int operation, int result, std::int32_t time) {
                          OnServerTimeReceived(operation, result, time);
                      })
                    : -21;
            if (queued != 0) {
                Hold again(mServerTimeMutex);
                if (mServerTimeState == 1) mServerTimeState = 0;
            }
            return false;
        }
        case 2: {
            std::int32_t previous = mPreviousServerTime;
            const std::int32_t received = mReceivedServerTime;
            if (previous <= 0) {
                previous = 0;
                mPreviousServerTime = 0;
            }
            mServerTimeState = 3;
            mServerTimeMutex.Unlock();
            mClock.TakeServerTime(received, previous);
            Log(12, "[TM]ZEPHRA is ONLINE and returned sts=%ld (old_sts=%ld with diff=%ld).",
                static_cast<long>(received), static_cast<long>(previous),
                static_cast<long>(mClock.ClockCorrection()));
            return true;
        }
        case 3:
            mServerTimeMutex.Unlock();
            return true;
        default:
            mServerTimeMutex.Unlock();
            return false;
    }
}

bool TrackingManager::OnCrmTrackingEvent(void*, bool, const Json::Value& data) {
    // The event records (and Init) are not there yet: nothing is written.
    return data.isObject() && data.isMember("type") && data["type"].isInt();
}

bool TrackingManager::OnCrmLogEvent(void* manager, bool, const Json::Value& data) {
    auto* self = static_cast<TrackingManager*>(manager);
    const TrackingHost& host = GetTrackingHost();
    if (self == nullptr || !host.log) return true;
    static Json::OVOTWriter writer;
    Hold main(self->mMainMutex);
    host.log("CRM", 3, 10, "\"Data\":" + writer.write(data, 3));
    return true;
}

void TrackingManager::OnServerTimeReceived(int operation, int result, std::int32_t serverTime) {
    if (operation != kServerTimeOperation) return;
    {
        Hold hold(mServerTimeMutex);
        if (result != 0) {
            mServerTimeState = 0;
        } else {
            mReceivedServerTime = serverTime;
            mServerTimeState = 2;
        }
    }
    if (result != 0) {
        Log(12, "[TM]ZEPHRA failed to get the new sts with responseCode=%d.", result);
        return;
    }
    // The next update step acts at once.
    Hold main(mMainMutex);
    mInternalTimer = 0;
}

std::int32_t TrackingManager::GetLaunchType() const {
    Hold main(mMainMutex);
    return mClock.LaunchType();
}

std::uint32_t TrackingManager::GetSessionNumber() const {
    Hold main(mMainMutex);
    return mClock.SessionNumber();
}

std::int32_t TrackingManager::GetTimeBetweenSessions() const {
    Hold main(mMainMutex);
    return mClock.TimeBetweenSessions();
}

std::int32_t TrackingManager::GetTimeSpent() const {
    Hold main(mMainMutex);
    return mClock.TimeSpent();
}

std::int64_t TrackingManager::GetServerTime() const {
    return mClock.Values().lastServerTime;
}

std::string TrackingManager::GetServerAddress() const {
    Hold main(mMainMutex);
    return mServerAddress;
}

std::string TrackingManager::GetAnonymousId() const {
    Hold main(mMainMutex);
    return mAnonymousId;
}

void TrackingManager::Log(int type, const char* format, ...) {
    if (!GetTrackingHost().log) return;
    va_list args;
    va_start(args, format);
    std::string message = Format(format, args);
    va_end(args);
    LogText(type, std::move(message));
}

void TrackingManager::LogText(int type, std::string message) {
    const TrackingHost& host = GetTrackingHost();
    if (!host.log) return;
    if (type == 1) {
        std::string state = "\"OvotState\":" + std::to_string(mSendState) +
                            ",\"InternalTimer\":" + std::to_string(mInternalTimer.load());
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

void TrackingManager::ReportErrorText(int code, int severity, std::string text) {
    if (text.empty()) text = "-";
    const TrackingHost& host = GetTrackingHost();
    if (host.errors) host.errors(code, severity, text);
    if (severity == 0 || mInstantSend) mInternalTimer = -1;
}

void TrackingManager::WriteLogHeader() {
    std::string header =
        "\"GAME_VERSION\":" + QuoteJsonString(mGameVersion) + ",\"OGI\":" + std::to_string(mOgid) +
        ",\"OVOT_PROTOCOL_VERSION\":\"3\",\"OVOT_LOG_VERSION\":\"0.0.4\",\"IDFV\":" + QuoteJsonString(mIdfv);
    if (!mMac.empty()) header += ",\"MAC\":" + QuoteJsonString(mMac);
    header += ",\"UDID\":" + QuoteJsonString(mUdid) +
              ",\"OVOT_REVISION\":\"792\",\"CLIENT_ID\":" + QuoteJsonString(mClientId);
    const TrackingHost& host = GetTrackingHost();
    if (host.log) host.log(kLibraryTag, 2, 0, header);
}

}  // namespace ovot
