// The send cycle's answers from the server: the acknowledgement's position,
// which moves the read and sent offsets to what the server stored, and the
// server's codes for a refused package, which may suspend sending, stop or
// resume recording, or discard every stored event.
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
#include "lib/ovot/src/OvotEventWrapper.h"
#include "lib/ovot/src/OvotWriter.h"
#include "lib/ovot/src/StateFiles.h"
#include "lib/ovot/src/TrackingEvent.h"
#include "lib/ovot/src/TrackingManager.h"

namespace ovot {

namespace {

// The two numbers of "%u | %ld" as C's scanf reads them: how many were read.
int ReadPosition(const char* text, std::uint32_t& offset, long& fileTime) {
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
    const long second = std::strtol(at, &end, 10);
    if (end == at) return 1;
    fileTime = second;
    return 2;
}

}  // namespace

int ParseServerCode(const std::string& body) {
    // The decimal number the body starts with; 0 without one.
    int code = 0;
    for (const char c : body) {
        if (c < '0' || c > '9') break;
        if (code > 99999999) return code;  // no code is that long: keep what was read
        code = code * 10 + (c - '0');
    }
    return code;
}

void TrackingManager::SetPendingPackage(std::unique_ptr<EventPackage> package) {
    m_pendingPackage = std::move(package);
}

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

int TrackingManager::ApplyLastSentPackageId(const std::string& position) {
    const std::int32_t readFileTime = m_readFileTime.load();
    Markers markers;
    {
        ovwebtools::MutexHold hold(m_markersMutex);
        markers = m_markers;
    }
    if (readFileTime == 0 && markers.l_Ro == 0 && markers.l_So == 0) return 3;
    std::uint32_t server = 0;
    long serverTime = 0;
    const int read = ReadPosition(position.c_str(), server, serverTime);
    if (read == 0) return -111;
    const auto describe = [&](long time) {
        char text[128];
        std::snprintf(text, sizeof text, "s(%u|%ld),l[%u(|%ld)/%u].", server, time, markers.l_So,
                      static_cast<long>(readFileTime), markers.l_Ro);
        return std::string(text);
    };
    if (read == 2) {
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
        return server == markers.l_So ? 3 : -110;
    }
    if (markers.l_Ro == markers.l_So) return -110;
    const std::string text = describe(0);
    LogText(13, text);
    if (server == 0) {
        ovwebtools::MutexHold hold(m_markersMutex);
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

bool TrackingManager::HandleSendFailure(int httpCode, int serverCode, const std::string& body) {
    std::string line;
    if (m_pendingPackage != nullptr) {
        line = "\"EventCount\":" + std::to_string(m_pendingPackage->GetEventCount());
        m_pendingPackage.reset();
    } else {
        line = "\"ID\":\"unavailable\",\"EventCount\":\"unavailable\"";
    }
    if (httpCode == 200) {
        line += ",\"ServerErrorCode\":" + QuoteJsonString(body);
    } else {
        if (serverCode > 0) line += ",\"HTTPErrorCode\":" + QuoteJsonString(body);
        line += httpCode <= 0 ? ",\"HTTPErrorCode\":\"Connection Lost\""
                              : ",\"HTTPErrorCode\":\"" + std::to_string(httpCode) + "\"";
    }
    LogText(6, line);
    if (httpCode != 200) return false;

    const auto report = [&] { ReportError(57270, 1, "ServerError(%.128s)", body.c_str()); };
    const bool seven = !body.empty() && body[0] == '7';
    if (serverCode < 400) {
        report();
        return true;
    }
    if (serverCode < 500) {
        report();
        if (serverCode == 408 || serverCode == 410 || serverCode == 411 ||
            (serverCode >= 413 && serverCode <= 417)) {
            m_serverRefused = true;
            return false;
        }
        if (serverCode == 412) {
            m_serverRefused = true;
            m_recordingStopped = true;
            return false;
        }
        return true;
    }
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
        ResetTrackingData();
        report();
        m_serverRefused = true;
        m_recordingStopped = false;
        return true;
    }
    if (serverCode == 703 && seven) {
        ResetTrackingData();
        m_serverRefused = true;
        m_recordingStopped = true;
        return true;
    }
    report();
    return true;
}

void TrackingManager::ResetTrackingData() {
    const std::string readPath = GetDocumentsPath(kReadEventsFile);
    m_readEventsFile.Close();
    if (!readPath.empty()) std::remove(readPath.c_str());
    if (ErrorEventsManager* errors = ErrorEventsManager::GetExisting()) {
        if (!readPath.empty() && errors->MoveFullErrorsFile(readPath)) std::remove(readPath.c_str());
        errors->ClearPending();
    } else {
        for (const char* name : {kPendingErrorsFile, kOverflowErrorsFile}) {
            const std::string path = GetDocumentsPath(name);
            if (!path.empty()) std::remove(path.c_str());
        }
    }
    OpenEventFiles();
    {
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

bool TrackingManager::RotateEventFiles() {
    ovwebtools::MutexHold rotation(m_rotationMutex);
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
        if (size == 0 || (size > 0 && sent >= static_cast<std::uint32_t>(size))) {
            m_readEventsFile.Close();
        } else {
            if (size < 0) m_readEventsFile.Close();
            return false;
        }
    } else {
        m_readFileSize = size;
        if (size > 0 && sent < static_cast<std::uint32_t>(size)) {
            OpenReadFile();
            return false;
        }
    }

    std::int32_t ignored = 0;
    std::int64_t modified = 0;
    if (GetFileInfo(readPath, ignored, modified)) {
        if (std::remove(readPath.c_str()) != 0) {
            Log(11, "[TM]Failed remove %.128s[%ld] (lastReadToken=%d).", readPath.c_str(),
                static_cast<long>(m_readFileTime.load()), wrapper->GetLastReadToken());
            return false;
        }
        ResetReadPosition(0);
        m_readFileSize = -1;
        Log(13, "[TM]Success remove %.128s[%ld] (lastReadToken=%d).", readPath.c_str(),
            static_cast<long>(m_readFileTime.load()), wrapper->GetLastReadToken());
    }
    // Whatever takes the read file's place starts at offset 0, saved before
    // it is there: a kill must not leave the old file's offsets on it.
    Markers markers = GetMarkers();
    if (markers.l_Ro != 0 || markers.l_So != 0) ResetReadPosition(0);

    if (!errors->MoveFullErrorsFile(readPath)) {
        const std::string writePath = GetDocumentsPath(kWriteEventsFile);
        ovwebtools::MutexHold writer(m_writeEventsFile.WriterLock());
        const std::int64_t position = m_writeEventsFile.IsOpen() ? m_writeEventsFile.Size() : 0;
        std::int32_t writeSize = 0;
        std::int64_t writeTime = 0;
        if (position > 0 && GetFileInfo(writePath, writeSize, writeTime) &&
            writeTime == m_readFileTime.load()) {
            // Its packages would carry the positions of the file it replaces.
            Log(14, "[TM]Rotation waits: %.128s carries the second %ld of the last read file.",
                writePath.c_str(), static_cast<long>(writeTime));
            return false;
        }
        bool renamed = false;
        if (position > 0) {
            m_writeEventsFile.Close();
            renamed = std::rename(writePath.c_str(), readPath.c_str()) == 0;
            Log(renamed ? 14 : 11,
                renamed ? "[TM]Success rename( %.128s, %.128s )." : "[TM]Failed rename( %.128s, %.128s ).",
                writePath.c_str(), readPath.c_str());
        } else if (position < 0) {
            Log(14, "[TM]Error(%d) at tellp().", m_writeEventsFile.GetState());
        } else {
            Log(14, "%s", "[TM]Current write file is empty.");
        }
        ReopenWriteFile(m_writeEventsFile);
        if (!renamed) return false;
    }
    OpenReadFile();
    return true;
}

int TrackingManager::FillPackage(EventPackage& package) {
    if (m_eventWrapper.load() == nullptr) m_eventWrapper = OvotEventWrapper::GetInstance();
    OvotEventWrapper* wrapper = m_eventWrapper.load();
    if (wrapper == nullptr) return -109;
    if (!wrapper->IsReadFailed() && !wrapper->IsReadFinished()) {
        TrackingEvent event;
        if (event.ReadNext(GetGameVersion(), m_readEventsFile) == 1) {
            const bool alone = package.GetEventCount() == 0;
            if (!package.AddEvent(&event)) {
                if (!alone) return 2;
                // No package can take it: left where it is, it would stop every upload.
                const Json::Value data = event.GetData();
                ReportError(kOversizeEventError, 1, "type(%d) size(%zu)", data["type"].asInt(),
                            CompactJson(data).size());
            }
            ovwebtools::MutexHold markers(m_markersMutex);
            m_markers.l_Ro = static_cast<std::uint32_t>(wrapper->GetReadOffset());
            return 0;
        }
        Markers markers = GetMarkers();
        wrapper->SetReadOffset(static_cast<std::int32_t>(markers.l_Ro));
    }
    ErrorEventsManager* errors = ErrorEventsManager::GetInstance();
    if (errors == nullptr) return -109;
    TrackingErrorEvent* pending = errors->GetFirstPending();
    if (pending == nullptr) return 1;
    if (!package.AddEvent(pending)) return 2;
    errors->RemoveFirstPending();
    return 0;
}

}  // namespace ovot
