// The send cycle's answers from the server: the acknowledgement's position,
// which moves the read and sent offsets to what the server stored, and the
// server's codes for a refused package, which may suspend sending, stop or
// resume recording, or discard every stored event.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "lib/ovot/src/BatchStore.h"
#include "lib/ovot/src/DeviceHelpers.h"
#include "lib/ovot/src/ErrorEvents.h"
#include "lib/ovot/src/EventPackage.h"
#include "lib/ovot/src/OnlineServices.h"
#include "lib/ovot/src/OvotEventWrapper.h"
#include "lib/ovot/src/OvotWriter.h"
#include "lib/ovot/src/StateFiles.h"
#include "lib/ovot/src/TrackingConnection.h"
#include "lib/ovot/src/TrackingEvent.h"
#include "lib/ovot/src/TrackingManager.h"

namespace ovot {

namespace {

// The two numbers of "%u | %ld" as C's scanf reads them: how many were read.
int ReadPosition(const char* text, std::uint32_t& offset, long& fileTime) {
    // `offset` and `fileTime` are set only when their own number was read, so the caller's presets
    // stand otherwise. "1200 | 1700000000" sets both and gives 2, "1200" gives 1, "abc" gives 0.
    const char* at = text;
    while (*at == ' ' || (*at >= '\t' && *at <= '\r')) ++at;
    if (!(*at == '+' || *at == '-' || (*at >= '0' && *at <= '9'))) return 0;
    char* end = nullptr;
    errno = 0;
    const unsigned long first = std::strtoul(at, &end, 10);
    if (end == at) return 0;
    offset = static_cast<std::uint32_t>(first);
    at = end;
    while (*at == ' ' || (*at >= '\t' && *at <= '\r')) ++at;
    if (*at != '|') return 1;
    ++at;
    // strtol skips blanks itself, so none are skipped by hand after the bar.
    const long second = std::strtol(at, &end, 10);
    if (end == at) return 1;
    fileTime = second;
    return 2;
}

}  // namespace

// Tells an answer of the server from other text: an HTML page starts with "<" and an empty body
// with nothing, and both give false.
bool StartsWithServerCode(const std::string& body) {
    return !body.empty() && body[0] >= '0' && body[0] <= '9';
}

int ParseServerCode(const std::string& body) {
    // The decimal number the body starts with; 0 without one.
    int code = 0;
    // Stops at the first other character: "200|1200" gives 200.
    for (const char c : body) {
        if (c < '0' || c > '9') break;
        // Nine digits at most are taken, which fits an int: "12345678901" gives 123456789.
        if (code > 99999999) return code;  // no code is that long: keep what was read
        code = code * 10 + (c - '0');
    }
    return code;
}

void TrackingManager::SetPendingPackage(std::unique_ptr<EventPackage> package) {
    m_pendingPackage = std::move(package);
}

// Moves both offsets to one place, saves them and points the wrapper there. Clearing the two flags
// makes FillPackage read from the file again instead of going straight to the pending errors. It
// takes m_markersMutex itself.
void TrackingManager::ResetReadPosition(std::uint32_t offset) {
    {
        ovwebtools::MutexHold markers(m_markersMutex);
        m_markers.l_Ro = offset;
        m_markers.l_So = offset;
    }
    SaveMarkers();
    if (OvotEventWrapper* wrapper = m_eventWrapper.load()) {
        wrapper->SetReadOffset(static_cast<std::int32_t>(offset));
        wrapper->SetReadFailed(false);
        wrapper->SetReadFinished(false);
    }
}

// Compares the server's position with the stored offsets. Returns 3 when they agree or there is
// nothing to compare, -110 when they differed, and -111 when the answer gives no position to go on
// from. The caller waits a whole period after -111 and goes on at once otherwise.
int TrackingManager::ApplyLastSentPackageId(const std::string& position) {
    const std::int32_t readFileTime = m_readFileTime.load();
    Markers markers;
    {
        ovwebtools::MutexHold hold(m_markersMutex);
        // One copy, so all comparisons below see the same pair of offsets even if another thread
        // moves them.
        markers = m_markers;
    }
    std::uint32_t server = 0;
    long serverTime = 0;
    const int read = ReadPosition(position.c_str(), server, serverTime);
    // Known even without a read file: the next one must not take that second.
    if (read == 2) m_serverFileTime = serverTime;
    if (readFileTime == 0 && markers.l_Ro == 0 && markers.l_So == 0) return 3;
    if (read == 0) return -111;
    const auto describe = [&](long time) {
        char text[128];
        std::snprintf(text, sizeof text, "s(%u|%ld),l[%u(|%ld)/%u].", server, time, markers.l_So,
                      static_cast<long>(readFileTime), markers.l_Ro);
        return std::string(text);
    };
    if (read == 2) {
        // With l_So 500, l_Ro 900 and a server position of 900 for the same file, the package had
        // arrived and both offsets become 900. A position of 500 sets both back to 500, and the
        // events up to 900 are read again.
        if (server != markers.l_So || markers.l_Ro != markers.l_So) {
            const std::string text = describe(serverTime);
            LogText(13, text);
            std::uint32_t sent = markers.l_So;
            // A position of another read file says nothing about this one.
            if (serverTime == readFileTime)
                sent = server;
            else if (markers.l_So != 0)
                ReportError(57273, 1, "%s", text.c_str());
            ResetReadPosition(sent);
        }
        // Compares with the copy taken before the reset, so the result tells whether the offsets
        // had differed.
        return server == markers.l_So ? 3 : -110;
    }
    // From here the answer held an offset but no file time. Equal offsets mean no package is in
    // doubt.
    if (markers.l_Ro == markers.l_So) return -110;
    const std::string text = describe(0);
    LogText(13, text);
    if (server == 0) {
        ovwebtools::MutexHold hold(m_markersMutex);
        // The server names nothing as stored: reading goes back to the last offset known as sent.
        m_markers.l_Ro = m_markers.l_So;
        return -111;
    }
    if (server == markers.l_Ro) return 3;
    ReportError(57273, 1, "%s", text.c_str());
    {
        ovwebtools::MutexHold hold(m_markersMutex);
        m_markers.l_Ro = server;
        m_markers.l_So = server;
    }
    return -110;
}

// Releases the package, logs the failure and judges the answer. True means the package is settled
// and the caller counts it as sent, though it may have been refused; false means its fate is open
// and the caller asks the server for its position. A 404 in the body gives true, 413 or 503 false.
bool TrackingManager::HandleSendFailure(int httpCode, int serverCode, const std::string& body) {
    std::string line;
    if (m_pendingPackage != nullptr) {
        line = "\"EventCount\":" + std::to_string(m_pendingPackage->GetEventCount());
        m_pendingPackage.reset();
    } else {
        line = "\"ID\":\"unavailable\",\"EventCount\":\"unavailable\"";
    }
    if (httpCode == 200) {
        // The body is outside text and is quoted, so that it cannot break the log line's JSON.
        line += ",\"ServerErrorCode\":" + QuoteJsonString(body);
    } else {
        if (serverCode > 0) line += ",\"HTTPErrorCode\":" + QuoteJsonString(body);
        line += httpCode <= 0 ? ",\"HTTPErrorCode\":\"Connection Lost\""
                              : ",\"HTTPErrorCode\":\"" + std::to_string(httpCode) + "\"";
    }
    LogText(6, line);
    if (httpCode != 200) return false;
    // A page of a proxy or a cut answer is no verdict on the package.
    if (!StartsWithServerCode(body)) return false;

    const auto report = [&] { ReportError(57270, 1, "ServerError(%.128s)", body.c_str()); };
    // The codes that resume recording or discard events must open the body. "0701" also parses to
    // 701, but starts with 0 and ends up as an ordinary refusal at the bottom.
    const bool seven = !body.empty() && body[0] == '7';
    if (serverCode < 400) {
        report();
        return true;
    }
    if (serverCode < 500) {
        report();
        // These codes suspend sending and leave the events in place: false keeps the sent offset
        // where it is.
        if (serverCode == 408 || serverCode == 410 || serverCode == 411 ||
            (serverCode >= 413 && serverCode <= 417)) {
            m_serverRefused = true;
            return false;
        }
        if (serverCode == 412) {
            m_serverRefused = true;
            // 412 suspends sending like its neighbours and stops recording as well.
            m_recordingStopped = true;
            return false;
        }
        return true;
    }
    // A 5xx code speaks of the server's state, not of the package, so nothing is dropped and no
    // flag changes.
    if (serverCode < 600) return false;
    if (serverCode == 600) {
        m_serverRefused = true;
        return false;
    }
    if (serverCode == 701 && seven) {
        report();
        m_serverRefused = true;
        m_recordingStopped = false;
        return false;
    }
    if (serverCode == 702 && seven) {
        // After this both offsets are 0, so the caller's step of raising l_So to l_Ro changes
        // nothing.
        ResetTrackingData();
        report();
        m_serverRefused = true;
        m_recordingStopped = false;
        return true;
    }
    if (serverCode == 703 && seven) {
        // As 702, but recording stays stopped and no error is reported.
        ResetTrackingData();
        m_serverRefused = true;
        m_recordingStopped = true;
        return true;
    }
    report();
    return true;
}

// Discards stored events in all their places: read file, full and pending errors, write file and
// batches. The offsets return to 0 last, since they belonged to the deleted read file.
void TrackingManager::ResetTrackingData() {
    const std::string readPath = GetDocumentsPath(kReadEventsFile);
    m_readEventsFile.Close();
    if (!readPath.empty()) std::remove(readPath.c_str());
    if (ErrorEventsManager* errors = ErrorEventsManager::GetExisting()) {
        // The full errors file is moved onto the read path, free by now, and deleted there.
        if (!readPath.empty() && errors->MoveFullErrorsFile(readPath)) std::remove(readPath.c_str());
        errors->ClearPending();
    } else {
        // Without an errors manager there is nobody to ask, so its two files are deleted by name.
        for (const char* name : {kPendingErrorsFile, kOverflowErrorsFile}) {
            const std::string path = GetDocumentsPath(name);
            if (!path.empty()) std::remove(path.c_str());
        }
    }
    OpenEventFiles();
    {
        // Held across close, delete and reopen: a thread about to append waits and finds the new,
        // empty file.
        ovwebtools::MutexHold writer(m_writeEventsFile.WriterLock());
        m_writeEventsFile.Close();
        const std::string writePath = GetDocumentsPath(kWriteEventsFile);
        if (!writePath.empty()) std::remove(writePath.c_str());
        ReopenWriteFile(m_writeEventsFile);
    }
    {
        ovwebtools::MutexHold batching(m_batchingMutex);
        m_batched->entries.clear();
    }
    ResetReadPosition(0);
}

}  // namespace ovot

namespace ovot {

// Replaces a read file that was sent to its end by the full errors file or, failing that, by the
// write file. True means a new read file was put in place. False covers unsent bytes still in the
// old one, nothing to rotate, and failures; the next call starts over.
bool TrackingManager::RotateEventFiles() {
    ovwebtools::MutexHold rotation(m_rotationMutex);
    // The server's answer may still move the offsets back, so the read file must not be deleted
    // before it is in.
    if (m_resyncNeeded) return false;
    if (m_eventWrapper.load() == nullptr) m_eventWrapper = OvotEventWrapper::GetInstance();
    OvotEventWrapper* wrapper = m_eventWrapper.load();
    ErrorEventsManager* errors = ErrorEventsManager::GetInstance();
    if (wrapper == nullptr || errors == nullptr) return false;
    const std::string readPath = GetDocumentsPath(kReadEventsFile);
    const auto fileSize = [&readPath] {
        std::int32_t size = -1;
        std::int64_t modified = 0;
        return GetFileInfo(readPath, size, modified) ? size : -1;
    };
    std::int32_t size = m_readFileSize.load();
    // A negative size means unknown; the file system is asked.
    if (size < 0) size = fileSize();
    std::uint32_t sent = 0;
    {
        ovwebtools::MutexHold markers(m_markersMutex);
        sent = m_markers.l_So;
    }
    if (m_readEventsFile.IsOpen()) {
        if (size < 0) {
            const std::int64_t end = m_readEventsFile.Size();
            size = end >= 0 && end <= INT32_MAX ? static_cast<std::int32_t>(end) : fileSize();
        }
        m_readFileSize = size;
        // With 1200 bytes and l_So at 800 the file stays in use; at 1200 it is finished and makes
        // room.
        if (size == 0 || (size > 0 && sent >= static_cast<std::uint32_t>(size))) {
            m_readEventsFile.Close();
        } else {
            // A size that cannot be found closes the file, so the next call takes the branch for a
            // closed one.
            if (size < 0) m_readEventsFile.Close();
            return false;
        }
    } else {
        m_readFileSize = size;
        // Unsent bytes remain in a file that is not open: it is opened and continued.
        if (size > 0 && sent < static_cast<std::uint32_t>(size)) {
            OpenReadFile();
            return false;
        }
    }

    std::int32_t ignored = 0;
    std::int64_t modified = 0;
    if (GetFileInfo(readPath, ignored, modified)) {
        // A failed delete ends the rotation with the offsets untouched, still matching the file
        // that stayed.
        if (std::remove(readPath.c_str()) != 0) {
            Log(11, "[TM]Failed remove %.128s[%ld] (lastReadToken=%d).", readPath.c_str(),
                static_cast<long>(m_readFileTime.load()), wrapper->GetLastReadToken());
            return false;
        }
        TrackingStepDone("delete");
        ResetReadPosition(0);
        m_readFileSize = -1;
        Log(13, "[TM]Success remove %.128s[%ld] (lastReadToken=%d).", readPath.c_str(),
            static_cast<long>(m_readFileTime.load()), wrapper->GetLastReadToken());
    }
    // Whatever takes the read file's place starts at offset 0, saved before
    // it is there: a kill must not leave the old file's offsets on it.
    Markers markers = GetMarkers();
    if (markers.l_Ro != 0 || markers.l_So != 0) ResetReadPosition(0);

    // Full errors go first; when they take the place, the write file is left alone until a later
    // rotation.
    if (!errors->MoveFullErrorsFile(readPath)) {
        const std::string writePath = GetDocumentsPath(kWriteEventsFile);
        // Held until the write file is open again, so no record is appended between the rename and
        // the reopening.
        ovwebtools::MutexHold writer(m_writeEventsFile.WriterLock());
        const std::int64_t position = m_writeEventsFile.IsOpen() ? m_writeEventsFile.Size() : 0;
        std::int32_t writeSize = 0;
        std::int64_t writeTime = 0;
        // The modification second tells read files apart in the server's answers. Two files with
        // the same second could not be told apart, so this one waits until a later append gives it
        // another.
        if (position > 0 && GetFileInfo(writePath, writeSize, writeTime) &&
            (writeTime == m_readFileTime.load() || writeTime == m_serverFileTime.load())) {
            // Its packages would carry the positions of the file it replaces.
            Log(14, "[TM]Rotation waits: %.128s carries the second %ld of the last read file.",
                writePath.c_str(), static_cast<long>(writeTime));
            return false;
        }
        bool renamed = false;
        if (position > 0) {
            m_writeEventsFile.Close();
            renamed = std::rename(writePath.c_str(), readPath.c_str()) == 0;
            if (renamed) TrackingStepDone("rename");
            Log(renamed ? 14 : 11,
                renamed ? "[TM]Success rename( %.128s, %.128s )." : "[TM]Failed rename( %.128s, %.128s ).",
                writePath.c_str(), readPath.c_str());
        } else if (position < 0) {
            Log(14, "[TM]Error(%d) at tellp().", m_writeEventsFile.GetState());
        } else {
            Log(14, "%s", "[TM]Current write file is empty.");
        }
        // Reopened on all three ways, renamed or not, so that recording goes on.
        ReopenWriteFile(m_writeEventsFile);
        if (!renamed) return false;
    }
    OpenReadFile();
    return true;
}

// Moves one event into the package: from the read file while that yields any, then from the
// pending errors. Returns 0 when one was taken or skipped, 1 when none is left, 2 when the package
// is full and -109 without a wrapper or errors manager. Update keeps calling while the result is
// not positive.
int TrackingManager::FillPackage(EventPackage& package) {
    if (m_eventWrapper.load() == nullptr) m_eventWrapper = OvotEventWrapper::GetInstance();
    OvotEventWrapper* wrapper = m_eventWrapper.load();
    if (wrapper == nullptr) return -109;
    if (!wrapper->IsReadFailed() && !wrapper->IsReadFinished()) {
        TrackingEvent event;
        if (event.ReadNext(GetGameVersion(), m_readEventsFile) == 1) {
            // Taken before AddEvent, which may raise the count.
            const bool alone = package.GetEventCount() == 0;
            if (!package.AddEvent(&event)) {
                // l_Ro has not moved, so this event is read again for the next package.
                if (!alone) return 2;
                // No package can take it: left where it is, it would stop every upload.
                const Json::Value data = event.GetData();
                ReportError(kOversizeEventError, 1, "type(%d) size(%zu)", data["type"].asInt(),
                            CompactJson(data).size());
            }
            ovwebtools::MutexHold markers(m_markersMutex);
            // Moves only after the event was packed or given up as too large; the next read starts
            // behind it.
            m_markers.l_Ro = static_cast<std::uint32_t>(wrapper->GetReadOffset());
            return 0;
        }
        Markers markers = GetMarkers();
        // The failed read may have moved the wrapper, so it goes back to the last event taken.
        wrapper->SetReadOffset(static_cast<std::int32_t>(markers.l_Ro));
    }
    ErrorEventsManager* errors = ErrorEventsManager::GetInstance();
    if (errors == nullptr) return -109;
    TrackingErrorEvent* pending = errors->GetFirstPending();
    if (pending == nullptr) return 1;
    if (!package.AddEvent(pending)) return 2;
    // Removed only after it was added: a full package leaves it first in line for the next one.
    errors->RemoveFirstPending();
    return 0;
}

}  // namespace ovot

namespace ovot {

namespace {

// Five minutes between rounds; the client retry below is five seconds.
constexpr int kSendPeriodMs = 300000;
constexpr int kOnlineClientRetryMs = 5000;
constexpr int kAcknowledgementAttempts = 3;
// A round runs kIdle, kFilling, kSend, kWaitSent. Success leads back to kSend, which finds no
// package and starts the next, until filling finds no events and returns to kIdle. When a
// package's fate is unknown, kIdle takes the way over kAskAcknowledgement and kWaitAcknowledgement
// before packing again.
enum SendState {
    kIdle = 0,
    kFilling = 1,
    kAskAcknowledgement = 2,
    kWaitAcknowledgement = 3,
    kSend = 4,
    kWaitSent = 5
};

}  // namespace

void TrackingManager::ResetSendBackoff() {
    // A new object, so failures counted so far are forgotten.
    m_sendBackoff = ovwebtools::Backoff(kOnlineClientRetryMs, kSendPeriodMs, GetTrackingHost().jitter);
}

bool TrackingManager::MakePackage() {
    // The package gets the read file's time when it is made. That is why Update rotates the files
    // first.
    m_pendingPackage = std::make_unique<EventPackage>(static_cast<std::uint32_t>(m_ogid), m_udid, m_idfv,
                                                      m_mac, m_anonymousId, "3", m_readFileTime.load());
    return m_pendingPackage != nullptr;
}

// Advances the clock, drives the connection and performs at most one step of the send cycle, all
// under m_mainMutex. Returns the elapsed milliseconds, also before initialisation, when nothing
// else is done.
int TrackingManager::Update() {
    ovwebtools::MutexHold main(m_mainMutex);
    const TrackingHost& host = GetTrackingHost();
    if (ErrorEventsManager::GetExisting() != nullptr && host.flushLog) host.flushLog();
    std::int64_t elapsed = 0;
    {
        ovwebtools::MutexHold state(m_stateMutex);
        elapsed = m_clock.Tick(host.userFolder, GetUpTimeMs());
    }
    {
        ovwebtools::MutexHold markers(m_markersMutex);
        // Steps outside 1 to 3500 ms count as 50: 16 adds 16, while a jump of 60000 adds 50, so a
        // long gap does not inflate gt.
        m_markers.gt += static_cast<std::uint32_t>(elapsed >= 1 && elapsed <= 3500 ? elapsed : 50);
    }
    const int result = static_cast<int>(elapsed);
    if (!m_initialised) return result;
    if (m_connection != nullptr) m_connection->Pump();

    switch (m_sendState) {
        case kIdle: {
            // Capped before the cast, so a huge gap cannot overflow the timer. The timer fires
            // below 0: from 300000 a step of 300000 leaves 0 and waits for one more update.
            m_internalTimer -= static_cast<int>(std::min<std::int64_t>(elapsed, kSendPeriodMs));
            if (m_internalTimer >= 0) break;
            LogText(12, "[TM]Update has triggerd event sending.");
            if (UpdateConnectivityLocked() == 1) {
                // Asked before any new package is made, since the answer decides where reading
                // starts.
                if (m_resyncNeeded) {
                    m_resyncNeeded = false;
                    m_sendState = kAskAcknowledgement;
                    break;
                }
                RotateEventFiles();
                // A package whose sending failed to start is still here and is sent as it stands,
                // not filled again.
                if (m_pendingPackage != nullptr) {
                    m_sendState = kSend;
                } else if (MakePackage()) {
                    m_sendState = kFilling;
                } else {
                    ReportError(57244, -1, "%s", "");
                }
                m_internalTimer = kSendPeriodMs;
            } else {
                OnlineServices* online = host.online;
                // When the online client is merely not ready yet, five seconds are enough; a whole
                // period would delay the first upload.
                if (!m_offline && (online == nullptr || !online->IsInitialized()))
                    m_internalTimer = kOnlineClientRetryMs;
                else if (m_internalTimer <= 0)
                    m_internalTimer = kSendPeriodMs;
            }
            break;
        }
        case kFilling: {
            if (m_pendingPackage == nullptr) {
                m_sendState = kIdle;
                break;
            }
            if (m_eventWrapper.load() == nullptr) m_eventWrapper = OvotEventWrapper::GetInstance();
            OvotEventWrapper* wrapper = m_eventWrapper.load();
            if (wrapper == nullptr) {
                m_sendState = kIdle;
                break;
            }
            // Reading starts at l_Ro on each step, so an offset changed in between is taken up.
            wrapper->SetReadOffset(static_cast<std::int32_t>(GetMarkers().l_Ro));
            const int filled = FillPackage(*m_pendingPackage);
            // One event an update.
            if (filled <= 0) break;
            // Reached when the package is full or no events are left; a package with at least one
            // event is worth sending.
            if (m_pendingPackage->GetEventCount() > 0) {
                m_sendState = kSend;
                break;
            }
            m_pendingPackage.reset();
            {
                // Only skipped events up to the end: they count as sent.
                ovwebtools::MutexHold markers(m_markersMutex);
                const std::int32_t size = m_readFileSize.load();
                // With l_So 800 and both l_Ro and the size at 1000, l_So becomes 1000. Left at
                // 800, RotateEventFiles would take the file for unsent and never replace it.
                if (m_markers.l_Ro > m_markers.l_So && size > 0 &&
                    m_markers.l_Ro == static_cast<std::uint32_t>(size))
                    m_markers.l_So = m_markers.l_Ro;
            }
            m_internalTimer = kSendPeriodMs;
            m_sendState = kIdle;
            break;
        }
        case kAskAcknowledgement:
            if (RequestLastSentPackageId()) {
                m_sendState = kWaitAcknowledgement;
            } else {
                m_internalTimer = kSendPeriodMs;
                m_sendState = kIdle;
            }
            break;
        // Both states are left in OnUploadResponse; until then the connection is just driven on.
        case kWaitAcknowledgement:
        case kWaitSent:
            if (m_connection != nullptr) m_connection->Update();
            break;
        case kSend:
            if (m_pendingPackage != nullptr) {
                if (SendPackage()) {
                    TrackingStepDone("send");
                    // Stores l_Ro ahead of l_So, so after a kill the gap shows that a package was
                    // under way.
                    SaveMarkers();
                    m_sendState = kWaitSent;
                } else {
                    // The package is kept, and kIdle sends it again after the period.
                    m_internalTimer = kSendPeriodMs;
                    m_sendState = kIdle;
                }
            } else if (UpdateConnectivityLocked() == 1) {
                // The last package was accepted: the next is started without waiting, from a new
                // read file if the old one is finished.
                RotateEventFiles();
                if (MakePackage()) {
                    m_sendState = kFilling;
                } else {
                    ReportError(57244, -1, "%s", "");
                    m_sendState = kIdle;
                }
            } else {
                m_internalTimer = kSendPeriodMs;
                m_sendState = kIdle;
            }
            break;
        default:
            m_sendState = kIdle;
            break;
    }
    return result;
}

// Asks the server which position it stored last. The answer comes to OnUploadResponse in
// kWaitAcknowledgement; false means nothing was sent. Empty idfv and mac are left out, while udid
// is sent even when empty.
bool TrackingManager::RequestLastSentPackageId() {
    if (m_connection == nullptr) return false;
    std::string body = "{\"ogid\":" + std::to_string(m_ogid);
    if (!m_idfv.empty()) body += ",\"idfv\":" + QuoteJsonString(m_idfv);
    if (!m_mac.empty()) body += ",\"mac\":" + QuoteJsonString(m_mac);
    body += ",\"proto_ver\":\"3\",\"udid\":" + QuoteJsonString(m_udid) + "}";
    const bool sent = m_connection->Send(body, TrackingConnection::kAcknowledgement);
    LogText(3, std::string("\"Result\":") + (sent ? "1" : "0") + ",\"Data\":" + body);
    return sent;
}

bool TrackingManager::SendPackage() {
    if (m_pendingPackage == nullptr) return false;
    std::string text = m_pendingPackage->ToText();
    const bool sent = m_connection != nullptr && m_connection->Send(text, TrackingConnection::kPackage);
    // Trimmed for the log line only, after the text went out.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    LogText(2, std::string("\"Result\":") + (sent ? "1" : "0") + ",\"Data\":" + text);
    return sent;
}

// Takes the answer to a package or to a position request, told apart by m_sendState, and sets the
// next state and wait. Success needs both the HTTP status 200 and a body starting with 200.
void TrackingManager::OnUploadResponse(int httpStatus, const std::string& body) {
    const int serverCode = ParseServerCode(body);
    const bool ok = httpStatus == 200 && serverCode == 200;
    if (m_pendingPackage != nullptr) {
        std::string text = m_pendingPackage->ToText();
        if (!text.empty() && text.back() == '\n') text.pop_back();
        LogText(4, std::string("\"Result\":") + (ok ? "1" : "0") + ",\"Response\":" +
                       std::to_string(body.empty() ? httpStatus : serverCode) + ",\"Data\":" + text);
    }
    OvotEventWrapper* wrapper = m_eventWrapper.load();
    // Counts all that was read as sent and saves it, so a restart does not send it again.
    const auto takeSent = [this] {
        {
            ovwebtools::MutexHold markers(m_markersMutex);
            m_markers.l_So = m_markers.l_Ro;
        }
        SaveMarkers();
    };
    if (m_sendState == kWaitSent) {
        if (ok) {
            m_acknowledgementRetries = 0;
            m_sendBackoff.Succeeded();
            m_pendingPackage.reset();
            takeSent();
            // kSend without a package makes the next one, so stored events go out package after
            // package.
            m_sendState = kSend;
        } else if (HandleSendFailure(httpStatus, serverCode, body)) {
            // The server's verdict on the package: no fault to wait out.
            m_sendBackoff.Succeeded();
            // A refused package is passed over like a sent one; otherwise the same events would be
            // packed and refused again.
            takeSent();
            m_sendState = kIdle;
            m_internalTimer = kSendPeriodMs;
        } else {
            // What the server kept is unknown: ask before sending again,
            // once the wait after this failure is over.
            m_resyncNeeded = true;
            m_sendState = kIdle;
            m_internalTimer = m_sendBackoff.Failed();
            if (wrapper != nullptr) {
                // The next round must read from the file again, since the server may send the
                // offsets back.
                wrapper->SetReadFailed(false);
                wrapper->SetReadFinished(false);
            }
        }
        m_pendingPackage.reset();
        return;
    }
    if (m_sendState == kWaitAcknowledgement) {
        // "200|1200|1700000000" is cut at the first bar: 200 is the code, and "1200|1700000000"
        // goes on as the position.
        const std::size_t bar = body.find('|');
        if (ok && bar != std::string::npos) {
            LogText(4, "\"Result\":1,\"Response\":" + QuoteJsonString(body.substr(0, bar)) +
                           ",\"Data\":" + QuoteJsonString(body));
            const int applied = ApplyLastSentPackageId(body.substr(bar + 1));
            // -1 makes the timer fire at the next update, so packing resumes at once.
            m_internalTimer = applied == -111 ? kSendPeriodMs : -1;
            m_sendState = kIdle;
            m_acknowledgementRetries = 0;
            return;
        }
        const std::string value =
            ok ? QuoteJsonString(body) : std::to_string(body.empty() ? httpStatus : serverCode);
        LogText(4, std::string("\"Result\":") + (ok ? "1" : "0") + ",\"Response\":" + value +
                       ",\"Data\":" + QuoteJsonString(body));
        // Asked again after the failure's wait, at most three times in a
        // row before the period's wait.
        const int wait = m_sendBackoff.Failed();
        m_resyncNeeded = true;
        m_sendState = kIdle;
        // The first two failures in a row wait as the backoff says; the third waits the whole
        // period and starts the count anew.
        if (++m_acknowledgementRetries >= kAcknowledgementAttempts) {
            m_acknowledgementRetries = 0;
            m_internalTimer = kSendPeriodMs;
        } else {
            m_internalTimer = wait;
        }
        return;
    }
    // An answer in another state fits no request: the package is dropped, and the server is asked
    // for its position before the next one.
    m_sendState = kIdle;
    m_pendingPackage.reset();
    m_resyncNeeded = true;
}

}  // namespace ovot
