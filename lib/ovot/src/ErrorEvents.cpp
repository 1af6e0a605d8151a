/*
 * Takes each fault down a chain of stores, moving on to the next one when a store fails.
 * ReportError drives the chain through TrackErrorAsEvent, the wrapper's SerializeError and finally
 * AddPending, whose list SavePending mirrors to disk. When a manager is created, LoadPending feeds
 * that file back into the overflow file, and MoveFullErrorsFile hands the overflow file on under
 * another name. The batched and the direct way share m_errorCounter, so both use up the same
 * session allowance.
 */
#include "lib/ovot/src/ErrorEvents.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <new>
#include <vector>

#include "lib/ovot/src/DeviceHelpers.h"
#include "lib/ovot/src/FileBytes.h"
#include "lib/ovot/src/OvotEventWrapper.h"
#include "lib/ovot/src/StateFiles.h"
#include "lib/ovot/src/TrackingManager.h"

namespace ovot {

namespace {

// Four bytes of error id and four of time stamp.
constexpr std::size_t kRecordSize = 8;
// Room for the 4-byte count and 999 whole records: (8000 - 4) / 8, rounded down.
constexpr std::size_t kNewPendingFile = 8000;
constexpr unsigned kSessionLimit = 5;
constexpr std::int32_t kOnline = 100068;
constexpr std::uint8_t kZeroCount[4] = {};

ovwebtools::Mutex& CreationMutex() {
    // Never destroyed: errors may be reported during exit.
    static auto* mutex = new ovwebtools::Mutex();
    return *mutex;
}

// Atomic, so GetExisting can read it without the creation lock.
std::atomic<ErrorEventsManager*> g_manager{nullptr};

// The value every error event builds its upload form in, and its lock.
struct SharedForm {
    ovwebtools::Mutex lock;
    Json::Value value;
};

SharedForm& Shared() {
    static auto* shared = new SharedForm();
    return *shared;
}

// Reports made while this thread is already reporting one take the direct
// way: a batched store that fails reports again, and would otherwise start
// over without end.
thread_local int t_reportDepth = 0;

// Counts the depth down on every return path of ReportError, so an early return cannot leave the
// thread marked as reporting.
struct ReportDepth {
    ReportDepth() { ++t_reportDepth; }
    ~ReportDepth() { --t_reportDepth; }
};

bool Exists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

// The reason formatted into at most 255 bytes: a longer one is cut there on
// purpose, and a format error gives an empty reason.
std::string Formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Formatted(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (length < 0) return std::string();
    return text;
}

}  // namespace

bool CreatePendingErrorsFile(const std::string& path) {
    std::unique_ptr<std::uint8_t[]> zeros(new (std::nothrow) std::uint8_t[kNewPendingFile]());
    // Without memory for the large file the bare count is enough: LoadPending reads either form as
    // an empty list.
    if (zeros == nullptr) return ReplaceFile(path, kZeroCount, sizeof kZeroCount);
    return ReplaceFile(path, zeros.get(), kNewPendingFile);
}

Json::Value TrackingErrorEvent::GetData() {
    const TrackingManager* manager = TrackingManager::GetExisting();
    // Taken before the shared value's lock: that lock is always the last.
    const RecordContext context = manager != nullptr ? manager->GetRecordContext() : RecordContext{};
    SharedForm& shared = Shared();
    ovwebtools::MutexHold hold(shared.lock);
    Json::Value& form = shared.value;
    // Starts from an empty object, so nothing of the error built here before is carried over.
    form = Json::Value(Json::objectValue);
    Json::Value& data = form["data"];
    data["connectivity"] = kOnline;
    data["count"] = 1;
    data["count_sb"] = 1;
    data["error_tracker_id"] = m_errorId;
    data["reason"] = m_reason.empty() ? "-" : m_reason;
    if (manager != nullptr) {
        data["ovot_revision"] = kOvotRevision;
        data["sts"] = SessionStamp(context);
        data["gt"] = GameSeconds(context);
        data["ses_id"] = context.sessionNr;
        data["ses_t"] = SessionSeconds(context);
        data["ver"] = context.gameVersion.empty() ? "0.0.0" : context.gameVersion;
    } else {
        data["ovot_revision"] = "not set";
        data["sts"] = 0u;
        data["gt"] = 0u;
        data["ses_id"] = 0u;
        data["ses_t"] = 0u;
        data["ver"] = "0.0.0";
    }
    form["type"] = kErrorEventType;
    form["token"] = 0;
    form["ts"] = static_cast<std::uint32_t>(m_timeStamp);
    // The return value is copied from the shared form before `hold` releases the lock, so another
    // thread cannot change it halfway.
    return form;
}

// Both numbers are little-endian on any machine: id 57254 is stored as A6 DF 00 00. The reason is
// not part of the record, so an event read back has an empty one and uploads "-".
int TrackingErrorEvent::WriteTo(std::FILE* file) const {
    if (file == nullptr) return 0;
    std::uint8_t record[kRecordSize];
    PutLittleEndian(record, m_errorId);
    PutLittleEndian(record + 4, m_timeStamp);
    if (std::fwrite(record, 1, sizeof record, file) != sizeof record) return 0;
    return std::fflush(file) == 0 ? 1 : 0;
}

int TrackingErrorEvent::ReadFrom(std::FILE* file) {
    if (file == nullptr) return 0;
    // Reads one byte ahead and puts it back, which tells a clean end of file from a record that
    // follows.
    const int probe = std::fgetc(file);
    if (probe == EOF) return 0;
    if (std::ungetc(probe, file) == EOF) return 0;
    std::uint8_t word[4];
    if (std::fread(word, 1, sizeof word, file) != sizeof word) return 0;
    m_errorId = GetLittleEndian<std::int32_t>(word);
    if (std::fread(word, 1, sizeof word, file) != sizeof word) return 0;
    m_timeStamp = GetLittleEndian<std::int32_t>(word);
    return 1;
}

// The pointer is stored before LoadPending runs, so a fault reported during the load finds this
// manager instead of making a second one. Another thread may therefore get the manager while its
// list is still being filled.
ErrorEventsManager* ErrorEventsManager::GetInstance() {
    ErrorEventsManager* made = nullptr;
    {
        ovwebtools::MutexHold creation(CreationMutex());
        if (ErrorEventsManager* existing = g_manager.load()) return existing;
        made = new ErrorEventsManager();
        g_manager.store(made);
    }
    // Outside the creation lock: the load writes records, and their faults report here.
    made->LoadPending();
    return made;
}

ErrorEventsManager* ErrorEventsManager::GetExisting() {
    return g_manager.load();
}

// Pointers handed out earlier by GetInstance or GetExisting are invalid after this.
void ErrorEventsManager::ResetForTests() {
    ovwebtools::MutexHold creation(CreationMutex());
    delete g_manager.exchange(nullptr);
}

ErrorEventsManager::ErrorEventsManager()
    : m_wrapper(OvotEventWrapper::GetInstance()),
      m_pendingPath(GetDocumentsPath(kPendingErrorsFile)),
      m_overflowPath(GetDocumentsPath(kOverflowErrorsFile)) {
    if (!m_overflowPath.empty()) m_overflow.OpenForAppend(m_overflowPath);
}

ErrorEventsManager::~ErrorEventsManager() = default;

bool ErrorEventsManager::CounterBelow(unsigned limit) {
    ovwebtools::MutexHold state(m_stateLock);
    return m_errorCounter < limit;
}

void ErrorEventsManager::CountError() {
    ovwebtools::MutexHold state(m_stateLock);
    ++m_errorCounter;
}

unsigned ErrorEventsManager::GetErrorCounter() {
    ovwebtools::MutexHold state(m_stateLock);
    return m_errorCounter;
}

void ErrorEventsManager::ResetErrorCounter() {
    ovwebtools::MutexHold state(m_stateLock);
    m_errorCounter = 0;
}

// With the log on, only severity -1 tries the batched way and no limit applies. With it off, every
// severity tries it, and the counter decides whether a new aggregate may start: at 4 it may, at 5
// the error can only join an existing one. The direct way below is reached when batching failed or
// was not tried.
int ErrorEventsManager::ReportError(int errorId, int severity, const std::string& reason,
                                    RecordFile& target) {
    const ReportDepth depth;
    TrackingManager* manager = TrackingManager::GetExisting();
    const bool logOn = manager != nullptr && manager->IsLogOn();
    // Depth 1 is the outermost report on this thread; a nested one goes straight to the record
    // files.
    if (t_reportDepth == 1) {
        if (logOn) {
            if (severity == -1 && TrackErrorAsEvent(errorId, reason, true)) return 1;
        } else if (TrackErrorAsEvent(errorId, reason, CounterBelow(kSessionLimit))) {
            return 1;
        }
    }
    if (manager == nullptr || m_wrapper == nullptr) return 0;
    {
        ovwebtools::MutexHold state(m_stateLock);
        // The limit is checked and the count raised under one lock, so two threads reporting
        // directly cannot both take the fifth place.
        if (!logOn && m_errorCounter >= kSessionLimit) return 0;
        ++m_errorCounter;
    }
    {
        ovwebtools::MutexHold writer(target.WriterLock());
        if (!target.IsOpen()) manager->ReopenWriteFile(target);
    }
    // Time stamp 0 is passed for a fault reported now; LoadPending passes the stored time instead.
    if (m_wrapper->SerializeError(errorId, reason, target, 0)) return 1;
    {
        ovwebtools::MutexHold writer(m_overflow.WriterLock());
        if (!m_overflow.IsOpen() && !m_overflowPath.empty()) m_overflow.OpenForAppend(m_overflowPath);
    }
    if (m_wrapper->SerializeError(errorId, reason, m_overflow, 0)) return 1;
    // The last resort counts as taken even if the file cannot be saved, because the list in memory
    // holds the error.
    AddPending(errorId, reason);
    return 1;
}

bool ErrorEventsManager::TrackErrorAsEvent(int errorId, const std::string& reason, bool createNew) {
    TrackingManager* manager = TrackingManager::GetExisting();
    if (manager == nullptr) return false;
    const EventValue values[] = {EventValue(std::to_string(errorId)), EventValue(kOvotRevision),
                                 EventValue(reason.empty() ? std::string("-") : reason)};
    // Compared with the count after the call to see whether this error added an aggregate. Joining
    // an existing one leaves the number unchanged and uses up none of the session's allowance.
    const std::size_t before = manager->GetBatchedCount();
    const int result = manager->AddBatchedEvent(kErrorEventType, values, 3, createNew);
    if (result == 1) return true;
    if (result != 0) return false;
    if (manager->GetBatchedCount() > before) CountError();
    return true;
}

// The list lock is released before the file lock is taken, since SavePending takes the list lock
// inside the file lock. Holding both here would reverse that order and could deadlock.
void ErrorEventsManager::AddPending(int errorId, const std::string& reason) {
    {
        ovwebtools::MutexHold list(m_listLock);
        m_pending.push_back(std::make_unique<TrackingErrorEvent>(
            errorId, static_cast<std::int32_t>(GetCurrentTimeSec()), reason));
    }
    ovwebtools::MutexHold file(m_fileLock);
    SavePending();
}

// The pointer outlives the lock but holds only until the event is removed or the list cleared.
// Adding errors does not move it, because the list stores pointers to the events.
TrackingErrorEvent* ErrorEventsManager::GetFirstPending() {
    ovwebtools::MutexHold list(m_listLock);
    return m_pending.empty() ? nullptr : m_pending.front().get();
}

void ErrorEventsManager::RemoveFirstPending() {
    {
        ovwebtools::MutexHold list(m_listLock);
        // An empty list returns early and leaves the file untouched.
        if (m_pending.empty()) return;
        m_pending.pop_front();
    }
    ovwebtools::MutexHold file(m_fileLock);
    SavePending();
}

void ErrorEventsManager::ClearPending() {
    {
        ovwebtools::MutexHold list(m_listLock);
        if (m_pending.empty()) return;
        m_pending.clear();
    }
    ovwebtools::MutexHold file(m_fileLock);
    SavePending();
}

std::size_t ErrorEventsManager::GetPendingCount() {
    ovwebtools::MutexHold list(m_listLock);
    return m_pending.size();
}

// The caller holds m_fileLock, which also keeps two saves from sharing the temporary file, and
// must not hold m_listLock. Three pending events make a file of 4 + 3 * 8 = 28 bytes.
bool ErrorEventsManager::SavePending() {
    if (m_pendingPath.empty()) return false;
    const std::string temporary = m_pendingPath + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) return false;
    bool written = false;
    {
        ovwebtools::MutexHold list(m_listLock);
        std::uint8_t count[4];
        PutLittleEndian(count, static_cast<std::uint32_t>(m_pending.size()));
        written = std::fwrite(count, 1, sizeof count, file) == sizeof count;
        for (const auto& event : m_pending) written = written && event->WriteTo(file) == 1;
    }
    // Synced before the rename, so the new name does not come to stand for data that has not
    // reached the disk.
    written = written && std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
    // fclose stands first, so the file is closed even when an earlier write failed.
    written = std::fclose(file) == 0 && written;
    // Renamed over the old file: a kill leaves the old list or the new one.
    if (!written || std::rename(temporary.c_str(), m_pendingPath.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// Works in three stages: read the file under the file lock, turn the records into overflow records
// with that lock released, then save whatever stayed pending. The middle stage may report faults
// of its own, which can end in AddPending and need the same lock.
void ErrorEventsManager::LoadPending() {
    TrackingManager* manager = TrackingManager::GetExisting();
    if (manager != nullptr && GetTrackingHost().sendInstantly) manager->SetInstantSend(true);
    if (m_pendingPath.empty()) return;

    std::vector<TrackingErrorEvent> stored;
    {
        ovwebtools::MutexHold hold(m_fileLock);
        if (!Exists(m_pendingPath)) CreatePendingErrorsFile(m_pendingPath);
        std::FILE* file = std::fopen(m_pendingPath.c_str(), "rb");
        std::uint8_t word[4];
        if (file == nullptr || std::fread(word, 1, sizeof word, file) != sizeof word) {
            // An unreadable count: the file is taken as empty and emptied.
            if (file != nullptr) std::fclose(file);
            ReplaceFile(m_pendingPath, nullptr, 0);
            return;
        }
        std::uint32_t count = GetLittleEndian<std::uint32_t>(word);
        struct stat info {};
        if (::fstat(::fileno(file), &info) == 0 && info.st_size >= 4) {
            const auto present = static_cast<std::uint64_t>(info.st_size - 4) / kRecordSize;
            // The stored count is held to what the file has room for, before memory is reserved
            // for it: a count of 1000 in a file of 28 bytes becomes (28 - 4) / 8 = 3.
            if (count > present) count = static_cast<std::uint32_t>(present);
        }
        stored.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            TrackingErrorEvent event;
            if (event.ReadFrom(file) == 0) break;
            stored.push_back(std::move(event));
        }
        std::fclose(file);
    }
    // Each becomes a record of the overflow file when it can; the rest stay pending.
    bool convert = false;
    {
        ovwebtools::MutexHold writer(m_overflow.WriterLock());
        convert = m_wrapper != nullptr && m_overflow.IsOpen();
    }
    for (TrackingErrorEvent& event : stored) {
        // Keeps the time the fault happened; the reason is empty because the file never held one.
        if (convert && m_wrapper->SerializeError(event.GetErrorId(), "", m_overflow, event.GetTimeStamp()))
            continue;
        ovwebtools::MutexHold list(m_listLock);
        m_pending.push_back(std::make_unique<TrackingErrorEvent>(std::move(event)));
    }
    ovwebtools::MutexHold hold(m_fileLock);
    // If the save fails, the old file still lists records already copied to the overflow file, and
    // the next load would copy them again, so it is removed. When nothing could be converted it
    // stays, as the copy on disk.
    if (!SavePending() && convert) std::remove(m_pendingPath.c_str());
}

bool ErrorEventsManager::MoveFullErrorsFile(const std::string& targetPath) {
    // An existing target is refused because rename would replace it and lose its records.
    if (targetPath.empty() || Exists(targetPath)) return false;
    bool renamed = false;
    {
        ovwebtools::MutexHold writer(m_overflow.WriterLock());
        if (!m_overflow.IsOpen() || m_overflow.Size() <= 0) return false;
        // Closing, renaming and reopening happen under one hold of the writer lock, so others
        // taking it never meet the stream halfway. The reopen starts a new file after a successful
        // rename and goes on appending to the old one after a failed rename.
        m_overflow.Close();
        renamed = std::rename(m_overflowPath.c_str(), targetPath.c_str()) == 0;
        m_overflow.OpenForAppend(m_overflowPath);
    }
    if (renamed)
        Log("OVOT", 4, 14,
            Formatted("[EM]Success rename( %.128s, %.128s ).\n", m_overflowPath.c_str(), targetPath.c_str()));
    return renamed;
}

int ErrorEventsManager::Log(const std::string& tag, int level, int type, const std::string& text) {
    const TrackingHost& host = GetTrackingHost();
    if (!host.log) return 0;
    host.log(tag, level, type, text);
    return 1;
}

}  // namespace ovot
